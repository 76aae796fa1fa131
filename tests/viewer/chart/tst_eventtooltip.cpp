/*
 * Checks the HTML that eventToolTip builds for one event of a loaded node. The table opens with a
 * header row numbered one above the event index, then has label and value rows for timestamp,
 * duration and type, and, for service requests, the service and the targeted task or hub. Each
 * test opens fixture traces through LoadedTraces, calls eventToolTip with a zero-based index and
 * checks the string whole or by substrings. The task/hub cell is built from the nodes that are
 * loaded, so opening a second trace changes it.
 */
#include "chartsetup.h"
#include "eventtooltip.h"
#include "node.h"

class TestEventToolTip : public QObject
{
    Q_OBJECT

private slots:
    void wholeText();
    void taskHubColumn_data();
    void taskHubColumn();
    void packetEvent();
    void taskSwitch();
};

void TestEventToolTip::wholeText()
{
    LoadedTraces traces;
    Node *node = traces.open(QStringLiteral("n.trace"), chartNode());
    // Compared whole, so a change in row order, colspans, icon paths or the leading space in each
    // value cell fails here. Event 1 is a service request, so every row kind appears, and it is
    // headed #2.
    QCOMPARE(eventToolTip(*node, 1),
             QStringLiteral("<table>"
                            "<tr><td colspan='3'>#2</td></tr>"
                            "<tr><td colspan='2'><b>Timestamp:</b></td><td> 100 usec</td></tr>"
                            "<tr><td colspan='2'><b>Duration:</b></td><td> 100 usec</td></tr>"
                            "<tr><td><b>Type:</b></td><td><img src=':/sysevents/resources/sys_service_request.png'>"
                            "</td><td> L1_SERVICE_REQUEST</td></tr>"
                            "<tr><td><b>Service:</b></td><td><img src=':/services/resources/SRV_SEND_TO_HUB.png'>"
                            "</td><td> L1_SID_SEND_TO_HUB</td></tr>"
                            "<tr><td colspan='2'><b>Task/Hub ID:</b></td><td> [3]Sema2</td></tr>"
                            "</table>"));
}

void TestEventToolTip::taskHubColumn_data()
{
    QTest::addColumn<bool>("otherNodeLoaded");
    QTest::addColumn<int>("event");
    QTest::addColumn<QString>("cell");

    // Event 1 targets hub 3 of node 1 itself. Event 2 targets hub 3 on node 2, so its cell adds
    // the node, and the hub and node names are filled in only when that node's trace is open.
    QTest::newRow("own node") << false << 1 << "<td> [3]Sema2</td>";
    // Node 2's hub 3 is called Sema2 too (the standard entities).
    QTest::newRow("other node loaded") << true << 2 << "<td> [3]Sema2   (Node: [2] Station2 )</td>";
    QTest::newRow("other node not loaded") << false << 2 << "<td> [3]   (Node: [2] )</td>";
}

void TestEventToolTip::taskHubColumn()
{
    QFETCH(bool, otherNodeLoaded);
    QFETCH(int, event);
    QFETCH(QString, cell);
    LoadedTraces traces;
    Node *node = traces.open(QStringLiteral("n.trace"), chartNode());
    // Opening node 2's trace, even with a single event, is what lets the lookup name its hub and
    // station.
    if (otherNodeLoaded)
        traces.open(QStringLiteral("m.trace"), nodeFile(2, ev(0, 0, 1, 0x201)));
    const QString text = eventToolTip(*node, event);
    // The label cell is matched together with the value cell, so the value is tied to the Task/Hub
    // row. On failure the whole text is printed.
    QVERIFY2(text.contains(QStringLiteral("<b>Task/Hub ID:</b></td>") + cell), qPrintable(text));
}

void TestEventToolTip::packetEvent()
{
    LoadedTraces traces;
    // The expected rows show the packet value 0x0203 read as port 3 on node 2, and the sequence
    // 0x1002a printed whole as 65578.
    Node *node = traces.open(QStringLiteral("n.trace"),
                             nodeFile(1, ev(0, 0, 1, 0x100) + ev(6, 50, 0x0203, 0x1002a) + ev(1, 60, 0x108, 0x103)));
    const QString text = eventToolTip(*node, 1);
    QVERIFY(text.contains(QStringLiteral("<tr><td colspan='2'><b>Port ID [Node ID]:</b></td><td>3 [2]</td></tr>"
                                         "<tr><td colspan='2'><b>Sequence Number:</b></td><td> 65578</td></tr>")));
    QVERIFY(text.contains(QStringLiteral("SYNC_PACKET_RECEIVING")));
    // A packet event gets port and sequence rows instead of a service row.
    QVERIFY(!text.contains(QStringLiteral("Service:")));
}

void TestEventToolTip::taskSwitch()
{
    LoadedTraces traces;
    Node *node = traces.open(QStringLiteral("n.trace"), chartNode());
    const QString text = eventToolTip(*node, 0);
    // Event 0 is a task switch, so its table ends right after the type row, with no service or
    // task/hub rows.
    QVERIFY(text.contains(QStringLiteral("L1_TASK_SWITCH</td></tr></table>")));
    QVERIFY(text.startsWith(QStringLiteral("<table><tr><td colspan='3'>#1</td></tr>")));
}

QTEST_MAIN(TestEventToolTip)
#include "tst_eventtooltip.moc"
