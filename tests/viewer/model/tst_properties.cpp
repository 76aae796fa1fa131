/*
 * Tests the property lists that projects, nodes, tasks and hubs return for a category and an event
 * index range, by comparing each row as "label=value" text, along with row icons and highlight
 * colours. init() opens a Station2 node from fixed events and entities through a Workspace whose
 * message sink fails the running test on any message, so every fixture must load without
 * complaint. Some tests also open Station3 as node 2 in the same directory, to show how references
 * to another loaded node are named and how they read when that node is absent. rows() flattens an
 * optional list so that a missing list and an empty one compare alike; tests that must tell these
 * apart check the optional directly.
 */
#include "node.h"
#include "project.h"
#include "tracefiles.h"
#include "workspace.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using TraceFiles::eventLine;

namespace {

// Three tasks, one of them with id -1. The node's "Tasks=3" row counts that task too, and its own
// ID row reads "?".
const QByteArray station2Entities = "<node id=\"1\" name=\"Station2\">\n"
                                    "<tasks><task id=\"0\" name=\"Kernel Task\"/><task id=\"2\" name=\"Worker\"/>"
                                    "<task id=\"-1\" name=\"Odd\"/></tasks>\n"
                                    "<hubs><hub id=\"3\" name=\"Sema2\"/></hubs>\n";

// Node 2's task 5 and hub 3 are what Station2's events 2 and 4 refer to, so their names appear
// only while this node is loaded.
const QByteArray station3Entities = "<node id=\"2\" name=\"Station3\">\n"
                                    "<tasks><task id=\"5\" name=\"Sender\"/></tasks>\n"
                                    "<hubs><hub id=\"3\" name=\"Port3\"/></hubs>\n";

// Events 0 to 7 of Station2, one of each kind the event list tells apart.
const QByteArray station2Events = eventLine(0, 100, 1, 0x102)          // 0 switch to Worker
                                  + eventLine(1, 110, 0x208, 0x103)    // 1 send to own hub 3
                                  + eventLine(1, 120, 0x208, 0x203)    // 2 send to hub 3 of node 2
                                  + eventLine(0, 130, 1, 0x100)        // 3 switch to the kernel task
                                  + eventLine(6, 140, 0x205, 0x10009)  // 4 packet from task 5 of node 2
                                  + eventLine(16, 150, 0x2002a, 7)     // 5 user marker 42 by task 2
                                  + eventLine(8, 160, 0x1ff, 5)        // 6 type without catalog entry
                                  + eventLine(-1, 170, 0x208, 0x103);  // 7 completion

// label=value per row; a blank row reads "=".
QStringList rows(const std::optional<PropertyList> &list)
{
    QStringList result;
    // value_or(PropertyList()) turns a missing list into no rows. A blank row, with empty label
    // and empty value, comes out as "=".
    for (const PropertyRow &row : list.value_or(PropertyList()))
        result.append(row.label + QLatin1Char('=') + row.value);
    return result;
}

}

class TestProperties : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();
    void cleanup();

    void itemLists();
    void rowForm();
    void eventList_data();
    void eventList();
    void peerNotLoaded();
    void eventRange_data();
    void eventRange();
    void categoriesWithoutList();
    void losses();

private:
    Node *open(const QString &name, const QByteArray &content);

    // One temporary directory serves the whole test object, so every node opened goes into the
    // same directory and therefore the same project. Each init() rewrites Fennic_Node1.trace.
    QTemporaryDir m_dir;
    std::unique_ptr<Workspace> m_workspace;
    // Latest list under test. cleanup() clears it before the workspace is destroyed.
    std::optional<PropertyList> m_rows;
    Node *m_station2 = nullptr;
};

void TestProperties::init()
{
    m_workspace = std::make_unique<Workspace>();
    // Any message from loading counts as a failure of the running test.
    m_workspace->setMessageSink([](const QString &message) { QFAIL(qPrintable(message)); });
    m_station2 = open(QStringLiteral("Fennic_Node1.trace"), TraceFiles::document(station2Events, station2Entities));
}

void TestProperties::cleanup()
{
    m_rows.reset();
    m_workspace.reset();
}

Node *TestProperties::open(const QString &name, const QByteArray &content)
{
    // FROM_RECEIVER is the source that the node's own list reports as "Source=FROM_RECEIVER".
    return m_workspace->openNode(TraceFiles::write(m_dir, name, content), Workspace::FROM_RECEIVER);
}

void TestProperties::itemLists()
{
    // Station3 has entities but no events.
    Node *station3 = open(QStringLiteral("Fennic_Node2.trace"), TraceFiles::document(QByteArray(), station3Entities));
    Project *project = m_station2->project();

    m_rows = project->properties(TracerItem::PROJECT, 0, 0);
    // Nodes=2 because both trace files share m_dir and so one project.
    QCOMPARE(rows(m_rows), (QStringList{"Category=PROJECT", "Path=" + project->path(), "Nodes=2"}));

    m_rows = m_station2->properties(TracerItem::NODE, 0, 0);
    // Events=8 counts the eight event lines. The single sync marker shows 9 at both ends of its
    // range, the sequence number the packet event carries.
    QCOMPARE(rows(m_rows), (QStringList{"Category=NODE", "Trace File=Fennic_Node1.trace", "Source=FROM_RECEIVER",
                                          "Name=Station2", "ID=1", "Tasks=3", "Hubs=1", "Events=8",
                                          "SyncMarkes=1 [9 - 9]", "Events Lost=0"}));
    // With no losses, the "Events Lost" row has no highlight. The losses test shows it turning
    // red.
    QVERIFY(!m_rows->last().background.isValid());
    m_rows = station3->properties(TracerItem::NODE, 0, 0);
    // With no events there are no markers and the range reads "[0 - 0]". mid(8) skips the eight
    // rows that come before.
    QCOMPARE(rows(m_rows).mid(8), (QStringList{"SyncMarkes=0 [0 - 0]", "Events Lost=0"}));

    m_rows = m_station2->properties(TracerItem::TASKS, 0, 0);
    QCOMPARE(rows(m_rows), (QStringList{"Category=TASKS", "Tasks=3"}));
    m_rows = m_station2->properties(TracerItem::HUBS, 0, 0);
    QCOMPARE(rows(m_rows), (QStringList{"Category=HUBS", "Hubs=1"}));

    m_rows = m_station2->tasks().value(2)->properties(TracerItem::TASK, 0, 0);
    QCOMPARE(rows(m_rows), (QStringList{"Category=TASK", "Name=Worker", "ID=2", "Task Role=USER_TASK"}));
    m_rows = m_station2->tasks().value(-1)->properties(TracerItem::TASK, 0, 0);
    QCOMPARE(rows(m_rows).at(2), QStringLiteral("ID=?"));
    m_rows = m_station2->tasks().value(0)->properties(TracerItem::TASK, 0, 0);
    // Task 0 reports role KERNEL, while Worker reports USER_TASK.
    QCOMPARE(rows(m_rows).at(3), QStringLiteral("Task Role=KERNEL"));

    m_rows = m_station2->hubs().value(3)->properties(TracerItem::HUB, 0, 0);
    QCOMPARE(rows(m_rows), (QStringList{"Category=HUB", "Name=Sema2", "ID=3"}));
}

void TestProperties::rowForm()
{
    // Event 6 is asked through task 0 because the kernel has been current since the switch of
    // event 3. Rows 3 and 4 are its two undecoded "Argument" rows, and row 5 is the current task.
    const PropertyList undecoded = *m_station2->tasks().value(0)->properties(TracerItem::TASK_EVENT, 6, 6);
    QCOMPARE(undecoded.at(0).iconPath, QStringLiteral(":/interface/resources/event_16.png"));
    // Undecoded arguments stand out.
    QCOMPARE(undecoded.at(3).background, QColor(0xFF5555));
    QCOMPARE(undecoded.at(4).background, QColor(0xFF5555));
    QVERIFY(!undecoded.at(5).background.isValid());

    // The category, the event type and the service each show their icon.
    const PropertyList request = *m_station2->tasks().value(2)->properties(TracerItem::TASK_EVENT, 1, 1);
    for (int row : {0, 3, 4}) {
        QVERIFY2(QFile::exists(request.at(row).iconPath), qPrintable(request.at(row).label));
        QVERIFY(!request.at(row).background.isValid());
    }
    QVERIFY(request.at(1).iconPath.isEmpty());
}

void TestProperties::eventList_data()
{
    QTest::addColumn<int>("index");
    // The task whose properties() are asked. Each row uses the task current at that event, which
    // matches its "Current Task" row.
    QTest::addColumn<int>("shownOnTask");
    QTest::addColumn<QStringList>("expected");

    const QString worker = QStringLiteral("Current Task=[2] Worker");
    const QString kernel = QStringLiteral("Current Task=[0] Kernel Task");
    // Duration is the time to the next event: 110 - 100 = 10 µs.
    QTest::newRow("task switch") << 0 << 2
        << QStringList{"Category=TASK_EVENT", "Timestamp=100 usec", "Duration=10 usec", "Type=L1_TASK_SWITCH",
                       "Task/Hub ID=[2] Worker", worker};
    QTest::newRow("request to a hub of this node") << 1 << 2
        << QStringList{"Category=TASK_EVENT", "Timestamp=110 usec", "Duration=10 usec", "Type=L1_SERVICE_REQUEST",
                       "Service=L1_SID_SEND_TO_HUB", "Task/Hub ID=[3] Sema2", worker};
    // Target 0x203 is hub 3 of node 2. Because eventList() loads Station3, the hub's name Port3
    // appears along with a node suffix.
    QTest::newRow("request to a hub of a loaded node") << 2 << 2
        << QStringList{"Category=TASK_EVENT", "Timestamp=120 usec", "Duration=10 usec", "Type=L1_SERVICE_REQUEST",
                       "Service=L1_SID_SEND_TO_HUB", "Task/Hub ID=[3] Port3   (Node: [2] Station3 )", worker};
    // Markers do not end a duration. Event 3 at 130 runs until event 6 at 160, which is 30 µs, and
    // the two markers between them last 0 µs.
    QTest::newRow("switch to the kernel task, markers follow") << 3 << 0
        << QStringList{"Category=TASK_EVENT", "Timestamp=130 usec", "Duration=30 usec", "Type=L1_TASK_SWITCH",
                       "Task/Hub ID=[0] Kernel Task", kernel};
    QTest::newRow("packet") << 4 << 0
        << QStringList{"Category=SYNC_MARKER", "Timestamp=140 usec", "Duration=0 usec", "Type=SYNC_PACKET_RECEIVING",
                       "Sender Task=[5] Sender   (Node: [2] Station3 )", "Sequence Number=9 (1)", kernel};
    // The marker's argument holds task 2 in its upper 16 bits and 42 in its lower bits. Its
    // current task is Worker, although the kernel is running at 150, and a blank row closes the
    // list.
    QTest::newRow("user marker") << 5 << 2
        << QStringList{"Category=USER_MARKER", "Timestamp=150 usec", "Duration=0 usec", "User Defined Value 1=42",
                       "User Defined Value 2=7", worker, "="};
    QTest::newRow("not decoded") << 6 << 0
        << QStringList{"Category=TASK_EVENT", "Timestamp=160 usec", "Duration=10 usec", "Argument 1=255",
                       "Argument 2=5", kernel, "="};
    // As the last event it has no successor, so its duration is 0.
    QTest::newRow("completion, last event") << 7 << 0
        << QStringList{"Category=TASK_EVENT", "Timestamp=170 usec", "Duration=0 usec", "Type=L1_SERVICE_COMPLETED",
                       "Service=L1_SID_SEND_TO_HUB", "Task/Hub ID=[3] Sema2", kernel};
}

void TestProperties::eventList()
{
    QFETCH(int, index);
    QFETCH(int, shownOnTask);
    QFETCH(QStringList, expected);

    open(QStringLiteral("Fennic_Node2.trace"), TraceFiles::document(QByteArray(), station3Entities));
    // Equal first and last indices select a single event.
    m_rows = m_station2->tasks().value(shownOnTask)->properties(TracerItem::TASK_EVENT, index, index);
    QCOMPARE(rows(m_rows), expected);
}

// Only Station2 is open here, so references to node 2 keep their ids but show blank names.
void TestProperties::peerNotLoaded()
{
    Task &worker = *m_station2->tasks().value(2);
    m_rows = worker.properties(TracerItem::TASK_EVENT, 2, 2);
    QCOMPARE(rows(m_rows).at(5), QStringLiteral("Task/Hub ID=[3]    (Node: [2] )"));
    m_rows = worker.properties(TracerItem::TASK_EVENT, 4, 4);
    QCOMPARE(rows(m_rows).at(4), QStringLiteral("Sender Task=[5]    (Node: [2] )"));
}

void TestProperties::eventRange_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QStringList>("expected");

    // Selected=3 and the total of 30 µs matches 140 - 110: from event 1 to event 4, the event
    // after the range.
    QTest::newRow("three events") << 1 << 3
        << QStringList{"Category=TASK_EVENT_RANGE", "Selected=3", "Total duration=30 usec"};
    QTest::newRow("last event alone") << 7 << 7
        << QStringList{"Category=TASK_EVENT_RANGE", "Selected=1", "Total duration=0 usec"};
    QTest::newRow("reversed") << 3 << 1
        << QStringList{"Category=TASK_EVENT_RANGE", "Selected=3", "Total duration=10 usec"};
    // Index 8 is past the last event, 7, so no rows come back. The same happens for -1, which
    // selects nothing.
    QTest::newRow("outside the events") << 6 << 8 << QStringList{};
    QTest::newRow("none selected") << -1 << -1 << QStringList{};
}

void TestProperties::eventRange()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QStringList, expected);

    // Ranges are asked of the node, not of a task.
    m_rows = m_station2->properties(TracerItem::TASK_EVENT_RANGE, first, last);
    QCOMPARE(rows(m_rows), expected);
}

void TestProperties::categoriesWithoutList()
{
    // A node has no list for TASK or TASK_EVENT, and a task has none for HUB. These calls return
    // no optional at all.
    QVERIFY(!m_station2->properties(TracerItem::TASK, 0, 0));
    QVERIFY(!m_station2->properties(TracerItem::TASK_EVENT, 0, 0));
    QVERIFY(!m_station2->tasks().value(2)->properties(TracerItem::HUB, 0, 0));
    // An event outside the node has a list, an empty one.
    const std::optional<PropertyList> outside = m_station2->tasks().value(2)->properties(TracerItem::TASK_EVENT, 99, 99);
    QVERIFY(outside && outside->isEmpty());
}

// Loss events: the node adds up what they report, each tells its count and
// how long before it the losses began, and none ends a task's interval.
void TestProperties::losses()
{
    // Type 7 lines are loss events: the first argument is the count and the second is the time the
    // losses began.
    const QByteArray events = eventLine(0, 100, 1, 0x102)      // 0 switch to Worker
                              + eventLine(7, 150, 25, 120)     // 1 25 lost since 120 µs
                              + eventLine(7, 180, 0xFFFFFFFF, 180) // 2 4294967295 lost, at once
                              + eventLine(0, 200, 1, 0x100)    // 3 switch to the kernel task
                              + eventLine(7, 210, 1, 211);     // 4 first loss after it: a wrap ago
    const QByteArray entities = "<node id=\"3\" name=\"Station4\">\n<tasks><task id=\"2\" name=\"Worker\"/></tasks>\n";
    Node *node = open(QStringLiteral("Fennic_Node3.trace"), TraceFiles::document(events, entities));
    QVERIFY(node);

    m_rows = node->properties(TracerItem::NODE, 0, 0);
    // 25 + 4294967295 + 1 = 4294967321. The total is kept wider than 32 bits, and the row turns
    // red once there are any losses.
    QCOMPARE(rows(m_rows).last(), QStringLiteral("Events Lost=4294967321"));
    QCOMPARE(m_rows->last().background, QColor(0xFF5555));

    m_rows = node->tasks().value(2)->properties(TracerItem::TASK_EVENT, 1, 1);
    // Lost Since is the event time minus the start of the losses: 150 - 120 = 30 µs.
    QCOMPARE(rows(m_rows), (QStringList{"Category=EVENTS_LOST", "Timestamp=150 usec", "Duration=0 usec",
                                         "Type=L1_TRACE_EVENTS_LOST", "Events Lost=25", "Lost Since=30 usec before",
                                         "Current Task=[2] Worker"}));
    QVERIFY(QFile::exists(m_rows->at(0).iconPath));
    m_rows = node->tasks().value(2)->properties(TracerItem::TASK_EVENT, 2, 2);
    QCOMPARE(rows(m_rows).mid(4, 2), (QStringList{"Events Lost=4294967295", "Lost Since=0 usec before"}));

    // 2^32 - 1 µs back, cut where the argument ends.
    m_rows = node->tasks().value(0)->properties(TracerItem::TASK_EVENT, 4, 4);
    // Asked through task 0 because the kernel is current after the switch at 200.
    QCOMPARE(rows(m_rows).at(5), QStringLiteral("Lost Since=2147483647 usec before"));

    // The loss events at 150 and 180 do not split Worker's interval, which runs from 100 to 200,
    // so both the event's duration and the task's total are 100.
    QCOMPARE(node->events().at(0).duration, 100u);
    QCOMPARE(node->tasks().value(2)->total(), 100u);
}

QTEST_MAIN(TestProperties)
#include "tst_properties.moc"
