/*
 * Tests the CSV export of the event list by writing it to an in-memory buffer, parsing it back
 * with CsvText and comparing the cells. The cases check the header and cells of a fixture node,
 * that a title with a comma and quotes survives quoting, and that an export through a filter proxy
 * keeps only the rows the filter passes.
 */
#include "csvtext.h"
#include "eventlistcsv.h"
#include "eventlistmodel.h"
#include "node.h"
#include "tracefiles.h"
#include "workspace.h"

#include <QBuffer>
#include <QSortFilterProxyModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Stops the whole test run if the writer reports failure. Otherwise it returns the parsed table,
// parse error included, for the caller to check.
CsvText::Table exportList(const QAbstractItemModel &list, const QString &title)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    if (!EventListCsv::write(out, list, title))
        qFatal("CSV not written");
    return CsvText::parse(out.data());
}

}

class TestEventListCsv : public QObject
{
    Q_OBJECT

private slots:
    // Test mode keeps whatever the workspace stores out of the user's own standard locations.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void cellsAsTheListShowsThem();
    void titleWithCommaAndQuotes();
    void followsAFilterInFrontOfTheList();
};

// Station2's fixture: the type and the service, which the list shows as
// icons, by their names.
void TestEventListCsv::cellsAsTheListShowsThem()
{
    Workspace workspace;
    Node node(TraceFiles::fixture(QStringLiteral("Fennic_Node1.trace")), nullptr, Workspace::FROM_CMDLINE,
              workspace.loadContext());
    const EventListModel list(&node);
    const CsvText::Table table = exportList(list, node.title());
    QCOMPARE(table.error, QString());
    // One header row plus one row per event of the fixture.
    QCOMPARE(table.rows.size(), 1 + 18);
    QCOMPARE(table.rows.at(0), (QStringList{"Node", "#", "Ts (usec)", "Tp", "Arg1", "Arg2", "Tc"}));
    QCOMPARE(table.rows.at(1), (QStringList{"[1] Station2", "1", "100", "L1_TASK_SWITCH", "", "2", "0"}));
    QCOMPARE(table.rows.at(2),
             (QStringList{"[1] Station2", "2", "150", "L1_SERVICE_REQUEST", "L1_SID_RECEIVE_FROM_HUB", "3 [0]", "50"}));
    QCOMPARE(table.rows.at(4), (QStringList{"[1] Station2", "4", "250", "SYNC_PACKET_SENDING", "2 [1]", "5 (0)", "50"}));
    QCOMPARE(table.rows.at(16), (QStringList{"[1] Station2", "16", "990", "USER_MARKER", "7", "42", "160"}));
}

void TestEventListCsv::titleWithCommaAndQuotes()
{
    QTemporaryDir dir;
    // The reader decodes the &quot; entities, so the title holds real quotes and a comma, which
    // the CSV writer must quote.
    const QString path = TraceFiles::write(
        dir, QStringLiteral("t.trace"),
        TraceFiles::document(TraceFiles::eventLine(0, 100, 1, 0x102),
                             TraceFiles::standardEntities(1, "A &quot;quoted&quot;, node")));
    Workspace workspace;
    Node node(path, nullptr, Workspace::FROM_CMDLINE, workspace.loadContext());
    QCOMPARE(node.title(), QStringLiteral("[1] A \"quoted\", node"));
    const CsvText::Table table = exportList(EventListModel(&node), node.title());
    QCOMPARE(table.error, QString());
    QCOMPARE(table.rows.at(1).first(), node.title());
    // Seven cells show that the comma in the title did not split the row.
    QCOMPARE(table.rows.at(1).size(), 7);
}

// The export shows what the list shows: with a filter in front of the
// list's model, its rows only, numbered as in the whole list.
void TestEventListCsv::followsAFilterInFrontOfTheList()
{
    Workspace workspace;
    Node node(TraceFiles::fixture(QStringLiteral("Fennic_Node1.trace")), nullptr, Workspace::FROM_CMDLINE,
              workspace.loadContext());
    EventListModel list(&node);
    QSortFilterProxyModel filter;
    filter.setSourceModel(&list);
    // Column 4 of the list model is Arg2, which shows "sequence (hop)" values. The expression
    // keeps rows whose Arg2 begins with 5 followed by a parenthesis.
    filter.setFilterKeyColumn(4);
    filter.setFilterRegularExpression(QStringLiteral("^5 \\("));
    const CsvText::Table table = exportList(filter, node.title());
    QCOMPARE(table.error, QString());
    QStringList numbers;
    for (const QStringList &row : table.rows.mid(1))
        numbers << row.at(1);
    // The rows keep the numbers they have in the whole list; they are not renumbered 1 and 2.
    QCOMPARE(numbers, (QStringList{"4", "8"}));
}

QTEST_MAIN(TestEventListCsv)
#include "tst_eventlistcsv.moc"
