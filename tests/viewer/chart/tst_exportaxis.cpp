/*
 * Runs the JSON document export over fixture traces and checks the alignment fields that the chart
 * axis function adds: each node's offset and computed offset, and the project's end time and end
 * log position. exportFixtures resolves fixture names, runs JsonDocumentExport::run into in-memory
 * buffers and parses the output. nodeWithId picks a node out of the exported array by its id.
 * Passing an empty axis function shows that those fields are then left out.
 */
#include "exportaxis.h"
#include "jsondocumentexport.h"
#include "tracefiles.h"
#include "workspace.h"

#include <QBuffer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

QJsonObject exportFixtures(const QStringList &names, const Exports::AxisFunction &axis)
{
    QStringList traces;
    for (const QString &name : names)
        traces.append(TraceFiles::fixture(name));
    Workspace workspace;
    QBuffer out;
    QBuffer errors;
    out.open(QIODevice::WriteOnly);
    errors.open(QIODevice::WriteOnly);
    // A failed export only logs the error buffer. The empty or unparsable output then becomes an
    // empty object, so the checks in the test fail instead of this helper.
    if (!JsonDocumentExport::run(workspace, traces, out, errors, axis))
        qWarning("export failed: %s", errors.data().constData());
    return QJsonDocument::fromJson(out.data()).object();
}

QJsonObject nodeWithId(const QJsonArray &nodes, int id)
{
    for (const QJsonValue &node : nodes) {
        if (node.toObject().value(QStringLiteral("id")).toInt() == id)
            return node.toObject();
    }
    // When no node carries the id, an empty object is returned and its fields read as defaults.
    return {};
}

}

class TestExportAxis : public QObject
{
    Q_OBJECT

private slots:
    void alignmentInTheDocument_data();
    void alignmentInTheDocument();
    void withoutTheChartNoAlignment();
};

void TestExportAxis::alignmentInTheDocument_data()
{
    QTest::addColumn<QStringList>("order");
    // Both load orders must give the same offsets, so the alignment follows node ids and not the
    // order in which files are opened.
    QTest::newRow("node 0 first") << QStringList{"Fennic_Node0.trace", "Fennic_Node1.trace"};
    QTest::newRow("node 1 first") << QStringList{"Fennic_Node1.trace", "Fennic_Node0.trace"};
}

void TestExportAxis::alignmentInTheDocument()
{
    QFETCH(QStringList, order);
    const QJsonObject document = exportFixtures(order, &chartAxisForExport);
    const QJsonObject project = document.value(QStringLiteral("projects")).toArray().at(0).toObject();
    const QJsonArray nodes = project.value(QStringLiteral("nodes")).toArray();

    // Node 0 received at relTime 350 what node 1 sent at 150, and answered
    // 20 us later; node 1 waited 660 us: node 0 runs 120 us behind.
    const QJsonObject node0 = nodeWithId(nodes, 0);
    const QJsonObject node1 = nodeWithId(nodes, 1);
    QCOMPARE(node0.value(QStringLiteral("offset")).toInt(), 120);
    QCOMPARE(node0.value(QStringLiteral("computedOffset")).toInt(), 120);
    // Node 1 is the reference the other node is shifted against, so both of its offsets are 0.
    QCOMPARE(node1.value(QStringLiteral("offset")).toInt(), 0);
    QCOMPARE(node1.value(QStringLiteral("computedOffset")).toInt(), 0);

    // Node 1's last event, at relTime 910, ends both axes.
    QCOMPARE(project.value(QStringLiteral("endTime")).toInt(), 910);
    // Events are exported as arrays: element 1 is the relTime, and element 2 is compared with
    // endLogPos after truncating to int.
    const QJsonArray lastEvent = node1.value(QStringLiteral("events")).toArray().last().toArray();
    QCOMPARE(lastEvent.at(1).toInt(), 910);
    QCOMPARE(project.value(QStringLiteral("endLogPos")).toInt(), int(lastEvent.at(2).toDouble()));
}

void TestExportAxis::withoutTheChartNoAlignment()
{
    // An empty axis function means no chart alignment, so neither the end time nor any node offset
    // is written.
    const QJsonObject document = exportFixtures({QStringLiteral("Fennic_Node0.trace")}, {});
    const QJsonObject project = document.value(QStringLiteral("projects")).toArray().at(0).toObject();
    QVERIFY(!project.contains(QStringLiteral("endTime")));
    QVERIFY(!project.value(QStringLiteral("nodes")).toArray().at(0).toObject().contains(QStringLiteral("offset")));
}

QTEST_MAIN(TestExportAxis)
#include "tst_exportaxis.moc"
