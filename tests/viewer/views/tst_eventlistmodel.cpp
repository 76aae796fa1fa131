/*
 * Tests the event list model on a small node whose five events each exercise one kind of row. Each
 * test gets the node opened fresh in a new workspace, which is dropped afterwards. The tests read
 * cells, tooltips, icons and backgrounds by role, check the headers, apply an EventFilter and
 * watch the row count, append to a followed file and watch the inserted rows, and check the widths
 * from eventListColumnWidths. QAbstractItemModelTester watches the model in several tests.
 */
#include "eventlistcolumns.h"
#include "eventlistmodel.h"
#include "node.h"
#include "tracefiles.h"
#include "workspace.h"

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QFile>
#include <QFontMetrics>
#include <QPixmap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Node 1, each row one kind of event:
//   0 service request SEND_TO_HUB to hub 5 of node 2, by task 0
//   1 SYNC_PACKET_RECEIVING from task 3 of node 2, hop 1, sequence 42
//   2 user marker 7 with value 1234, set by task 3
//   3 type 9, which the catalog does not know
//   4 task switch to task 3
QByteArray eventKinds()
{
    using TraceFiles::eventLine;
    return TraceFiles::document(eventLine(1, 100, 0x108, 0x205) + eventLine(6, 200, 0x0203, 0x1002a)
                                + eventLine(16, 300, 0x30007, 1234) + eventLine(9, 400, 0x1, 0x12345)
                                + eventLine(0, 500, 1, 0x103));
}

// Row indices into eventKinds, in file order.
enum Row { Request, Packet, UserMarker, Unknown, Switch };

}

class TestEventListModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void modelConsistency();
    void headers();
    void display_data();
    void display();
    void toolTips_data();
    void toolTips();
    void icons();
    void backgrounds();
    void filteredRows();
    void lossRow();
    void followedNodeInsertsRows_data();
    void followedNodeInsertsRows();
    void columnsFitTheirLargestNumbers_data();
    void columnsFitTheirLargestNumbers();

private:
    QTemporaryDir m_dir;
    // Reset by cleanup, so each test starts from a fresh workspace; m_node belongs to it and is
    // valid only from init until then.
    std::unique_ptr<Workspace> m_workspace;
    Node *m_node = nullptr;
};

void TestEventListModel::init()
{
    m_workspace = std::make_unique<Workspace>();
    // The same file in m_dir is rewritten for each test; m_dir lives as long as the test object.
    m_node = m_workspace->openNode(TraceFiles::write(m_dir, QStringLiteral("n.trace"), eventKinds()),
                                Workspace::FROM_TRACER);
    QVERIFY(m_node);
}

void TestEventListModel::cleanup()
{
    m_workspace.reset();
}

void TestEventListModel::modelConsistency()
{
    EventListModel model(m_node);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(model.columnCount(), 6);
    // A flat list: items have no children and no valid parent.
    QCOMPARE(model.rowCount(model.index(0, 0)), 0);
    QVERIFY(!model.parent(model.index(2, 3)).isValid());
    QCOMPARE(model.flags(model.index(1, 1)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    // One past the last row gives an invalid index.
    QVERIFY(!model.index(5, 0).isValid());
}

void TestEventListModel::headers()
{
    EventListModel model(m_node);
    const char *const texts[] = {"#", "Ts (usec)", "Tp", "Arg1", "Arg2", "Tc"};
    for (int column = 0; column < 6; ++column)
        QCOMPARE(model.headerData(column, Qt::Horizontal).toString(), QString::fromLatin1(texts[column]));
    QCOMPARE(model.headerData(3, Qt::Horizontal, Qt::ToolTipRole).toString(),
             QStringLiteral("Argument 1 (ServiceID or NodeID)"));
    QCOMPARE(model.headerData(5, Qt::Horizontal, Qt::ToolTipRole).toString(),
             QStringLiteral("Event timecut (total task execution time at this moment)"));
    QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
    QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::DecorationRole).isValid());
}

void TestEventListModel::display_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("cells");

    // Cells in column order: #, Ts, Tp, Arg1, Arg2, Tc. The # column counts from 1 while row
    // indices count from 0.
    QTest::newRow("request to a hub of node 2") << int(Request) << QStringList{"1", "100", "", "", "5 [2]", "0"};
    // Arg1 shows task 3 of node 2 from param1 0x0203. Arg2 shows sequence 42 and hop 1 from param2
    // 0x1002a, whose upper half is 1 and lower half 0x2a = 42.
    QTest::newRow("packet received") << int(Packet) << QStringList{"2", "200", "", "3 [2]", "42 (1)", "100"};
    QTest::newRow("user marker") << int(UserMarker) << QStringList{"3", "300", "", "7", "1234", "200"};
    // An unknown type shows its number in Tp and its Arg2 in decimal: 0x12345 is 74565.
    QTest::newRow("unknown type") << int(Unknown) << QStringList{"4", "400", "9", "", "74565", "300"};
    QTest::newRow("task switch") << int(Switch) << QStringList{"5", "500", "", "", "3", "0"};
}

void TestEventListModel::display()
{
    QFETCH(int, row);
    QFETCH(QStringList, cells);
    EventListModel model(m_node);
    for (int column = 0; column < 6; ++column)
        QCOMPARE(model.data(model.index(row, column)).toString(), cells.at(column));
}

void TestEventListModel::toolTips_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("tips");

    QTest::newRow("request") << int(Request) << QStringList{"L1_SERVICE_REQUEST", "L1_SID_SEND_TO_HUB", ""};
    QTest::newRow("packet") << int(Packet)
                            << QStringList{"SYNC_PACKET_RECEIVING", "TaskID[NodeID]", "Packet Sequence Number"};
    // Although the type is unknown, its param1 of 1 is still named as service 0x1,
    // L1_SID_SUSPEND_TASK in the standard services.
    QTest::newRow("unknown type") << int(Unknown) << QStringList{"", "L1_SID_SUSPEND_TASK", ""};
    QTest::newRow("task switch") << int(Switch) << QStringList{"L1_TASK_SWITCH", "", "TaskID to switch"};
}

void TestEventListModel::toolTips()
{
    QFETCH(int, row);
    QFETCH(QStringList, tips);
    EventListModel model(m_node);
    for (int column = 2; column <= 4; ++column)
        QCOMPARE(model.data(model.index(row, column), Qt::ToolTipRole).toString(), tips.at(column - 2));
    // Column 0 has no tooltip at all.
    QVERIFY(!model.data(model.index(row, 0), Qt::ToolTipRole).isValid());
}

void TestEventListModel::icons()
{
    EventListModel model(m_node);
    const auto icon = [&model](int row, int column) {
        return model.data(model.index(row, column), Qt::DecorationRole).value<QPixmap>().toImage();
    };
    QCOMPARE(icon(Switch, 2), m_workspace->catalog().sysEventInfo(0).icon.toImage());
    QCOMPARE(icon(Packet, 2), m_workspace->catalog().sysEventInfo(6).icon.toImage());
    // Service 8 of the standard services is L1_SID_SEND_TO_HUB, the service the request row shows.
    QCOMPARE(icon(Request, 3), m_node->serviceInfo(8).icon.toImage());
    QVERIFY(!icon(Request, 3).isNull());
    // Each QPoint here is a (row, column) pair.
    for (const QPoint &none : {QPoint(Switch, 3), QPoint(Packet, 3), QPoint(Unknown, 2), QPoint(Unknown, 3)})
        QVERIFY(!model.data(model.index(none.x(), none.y()), Qt::DecorationRole).isValid());
}

void TestEventListModel::backgrounds()
{
    EventListModel model(m_node);
    const auto background = [&model](int row, int column) {
        return model.data(model.index(row, column), Qt::BackgroundRole).value<QBrush>();
    };
    // Cells take the colour of the task involved: task 3, the switch's target, and task 3 again
    // for the marker, which it set.
    QCOMPARE(background(Switch, 0).color(), m_node->tasks().value(3)->colour());
    QCOMPARE(background(Switch, 5).color(), m_node->tasks().value(3)->colour());
    QCOMPARE(background(UserMarker, 1).color(), m_node->tasks().value(3)->colour());
    QCOMPARE(background(Request, 2).color(), m_node->tasks().value(0)->colour());
    // The unknown event's Arg1 cell gets this fixed red, not a task colour.
    QCOMPARE(background(Unknown, 3).color(), QColor(0xff, 0x55, 0x55));
    QCOMPARE(background(Unknown, 3).style(), Qt::SolidPattern);
}

// Rows under a filter keep their events' own numbers and data; the model
// stays consistent through the reset.
void TestEventListModel::filteredRows()
{
    EventListModel model(m_node);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    EventFilter filter;
    filter.hiddenTasks = {3};
    model.setFilter(filter);
    // Task 3 set the marker and runs after the switch.
    QCOMPARE(model.rowCount(), 3);
    // The rows left are events 1, 2 and 4; the last one still shows its own number 4 and type 9.
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("1"));
    QCOMPARE(model.index(2, 0).data().toString(), QStringLiteral("4"));
    QCOMPARE(model.index(2, 2).data().toString(), QStringLiteral("9"));
    // An empty filter shows every event again.
    model.setFilter({});
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(model.index(4, 0).data().toString(), QStringLiteral("5"));
}

// A loss shows its count and the length of the lost interval, with the
// type's icon and no service.
void TestEventListModel::lossRow()
{
    using TraceFiles::eventLine;
    // A subdirectory keeps this file apart from n.trace, the node opened in init.
    Node *node = m_workspace->openNode(
        TraceFiles::write(m_dir, QStringLiteral("loss/n.trace"),
                          TraceFiles::document(eventLine(0, 100, 1, 0x102) + eventLine(7, 250, 1500, 130))),
        Workspace::FROM_TRACER);
    QVERIFY(node);
    EventListModel model(node);
    const QStringList cells{"2", "250", "", "1500", "120", "150"};
    for (int column = 0; column < 6; ++column)
        QCOMPARE(model.index(1, column).data().toString(), cells.at(column));
    QCOMPARE(model.index(1, 2).data(Qt::ToolTipRole).toString(), QStringLiteral("L1_TRACE_EVENTS_LOST"));
    QVERIFY(model.index(1, 2).data(Qt::DecorationRole).isValid());
    QVERIFY(!model.index(1, 3).data(Qt::DecorationRole).isValid());
    QCOMPARE(model.index(1, 3).data(Qt::ToolTipRole).toString(), QStringLiteral("Events lost"));
}

void TestEventListModel::followedNodeInsertsRows_data()
{
    QTest::addColumn<QList<int>>("hiddenTasks");
    QTest::addColumn<int>("rowsBefore");
    QTest::addColumn<int>("rowsAfter");

    // The file holds two events at first; the last three arrive by appending.
    QTest::newRow("every event") << QList<int>{} << 2 << 5;
    // Task 3 set the marker and runs after the switch.
    QTest::newRow("filtered") << QList<int>{3} << 2 << 3;
}

// Events a followed node gains come as inserted rows at the end, through
// the list's filter; rows already there stay as they were.
void TestEventListModel::followedNodeInsertsRows()
{
    QFETCH(QList<int>, hiddenTasks);
    QFETCH(int, rowsBefore);
    QFETCH(int, rowsAfter);

    const QByteArray content = eventKinds();
    // third is the offset of the third "<event". Each search starts one byte past the previous
    // find.
    const qsizetype third = content.indexOf("<event", content.indexOf("<event", content.indexOf("<event") + 1) + 1);
    // Only the first two events are written, so the node opens on part of the file.
    const QString path = TraceFiles::write(m_dir, QStringLiteral("followed/n.trace"), content.left(third));
    Node *node = m_workspace->openNode(path, Workspace::FROM_TRACER, Node::Reading::Following);
    QVERIFY(node);
    EventListModel model(node);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    EventFilter filter;
    for (int task : hiddenTasks)
        filter.hiddenTasks.insert(task);
    model.setFilter(filter);
    QCOMPARE(model.rowCount(), rowsBefore);

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    file.write(content.mid(third));
    file.close();
    // content.size() is the file's length after the append.
    node->readAppended(content.size());

    QCOMPARE(model.rowCount(), rowsAfter);
    QCOMPARE(reset.size(), 0);
    QCOMPARE(inserted.size(), 1);
    // rowsInserted carries parent, first and last: one batch from the old row count to the new
    // last row.
    QCOMPARE(inserted.at(0).at(1).toInt(), rowsBefore);
    QCOMPARE(inserted.at(0).at(2).toInt(), rowsAfter - 1);
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("1"));
    // With task 3 hidden, the last visible row is event 4, the unknown type.
    QCOMPARE(model.index(rowsAfter - 1, 0).data().toString(), hiddenTasks.isEmpty() ? QStringLiteral("5")
                                                                                      : QStringLiteral("4"));
}

void TestEventListModel::columnsFitTheirLargestNumbers_data()
{
    QTest::addColumn<int>("eventCount");
    QTest::addColumn<quint32>("maxTimestamp");
    QTest::addColumn<quint32>("maxTimecut");

    QTest::newRow("small node") << 5 << quint32(500) << quint32(100);
    // Extremes: a million rows and the largest 32-bit timestamp.
    QTest::newRow("a million events") << 1000000 << quint32(4294967295u) << quint32(4000000000u);
}

void TestEventListModel::columnsFitTheirLargestNumbers()
{
    QFETCH(int, eventCount);
    QFETCH(quint32, maxTimestamp);
    QFETCH(quint32, maxTimecut);

    const QFontMetrics metrics{QFont()};
    const QList<int> widths = eventListColumnWidths({eventCount, maxTimestamp, maxTimecut}, metrics);
    // Each width must be at least its starting width here.
    const QList<int> start = {50, 80, 25, 35, 55, 50};
    QCOMPARE(widths.size(), start.size());
    for (int column = 0; column < start.size(); ++column)
        QVERIFY(widths.at(column) >= start.at(column));
    // Arg1 and Arg2 are checked against their widest forms, 8-bit ids and 16-bit numbers, whatever
    // the node holds.
    const QList<QPair<int, QString>> cells = {{0, QString::number(eventCount)},
                                              {1, QString::number(maxTimestamp)},
                                              {3, QStringLiteral("255 [255]")},
                                              {4, QStringLiteral("65535 (65535)")},
                                              {5, QString::number(maxTimecut)}};
    for (const auto &[column, text] : cells)
        QVERIFY2(widths.at(column) > metrics.horizontalAdvance(text) + 8, qPrintable(text));
}

QTEST_MAIN(TestEventListModel)
#include "tst_eventlistmodel.moc"
