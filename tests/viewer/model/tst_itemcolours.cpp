/*
 * Checks that the colours given to tasks and hubs are light and opaque, that neighbouring ids
 * differ in hue by at least a quarter turn, and that a colour changes with the kind, the node id
 * and the name. A trace is also loaded alone, after another node, and again after removal, and its
 * colours must match each time.
 */
#include "itemcolours.h"
#include "node.h"
#include "project.h"
#include "tracefiles.h"
#include "workspace.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using TraceFiles::eventLine;

namespace {

// Far enough apart on the colour wheel to tell two rows apart at a glance.
constexpr double DistinctHues = 0.25;

// Light means every channel is at least 191 and the colour is fully opaque.
bool isLight(const QColor &colour)
{
    return colour.red() >= 191 && colour.green() >= 191 && colour.blue() >= 191 && colour.alpha() == 255;
}

// Colours of a node's tasks and hubs by id, tasks first.
QList<QColor> coloursOf(const Node &node)
{
    // Each map is walked in id order, tasks before hubs, so lists from separate loads can be
    // compared entry by entry.
    QList<QColor> colours;
    for (const auto &task : node.tasks())
        colours.append(task->colour());
    for (const auto &hub : node.hubs())
        colours.append(hub->colour());
    return colours;
}

}

class TestItemColours : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void lightAndDistinctForNeighbours_data();
    void lightAndDistinctForNeighbours();
    void dependsOnNodeIdAndName();
    void traceLooksTheSameWhateverWasOpenedBefore();
};

void TestItemColours::lightAndDistinctForNeighbours_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint32>("nodeId");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("secondName");

    QTest::newRow("tasks, same names") << int(ItemKind::Task) << 0 << "[unknown]" << "[unknown]";
    QTest::newRow("tasks, other names") << int(ItemKind::Task) << 1 << "Worker" << "Logger";
    QTest::newRow("hubs, empty names") << int(ItemKind::Hub) << 1 << "" << "";
    QTest::newRow("hubs, node 200") << int(ItemKind::Hub) << 200 << "Sema1" << "Sema2";
}

// Rows of neighbouring ids sit next to each other in the chart.
void TestItemColours::lightAndDistinctForNeighbours()
{
    QFETCH(int, kind);
    QFETCH(qint32, nodeId);
    QFETCH(QString, firstName);
    QFETCH(QString, secondName);

    // Starts at -1 so that a negative id is covered. Each pair uses two names, so neighbours must
    // differ whatever their names are.
    for (qint32 id = -1; id < 300; ++id) {
        const QColor a = itemColour(ItemKind(kind), nodeId, id, firstName);
        const QColor b = itemColour(ItemKind(kind), nodeId, id + 1, secondName);
        QVERIFY2(isLight(a), qPrintable(a.name()));
        QVERIFY2(hueDistance(a, b) >= DistinctHues,
                 qPrintable(QStringLiteral("ids %1 and %2: %3 and %4").arg(id).arg(id + 1).arg(a.name(), b.name())));
    }
}

void TestItemColours::dependsOnNodeIdAndName()
{
    const QColor worker = itemColour(ItemKind::Task, 1, 2, QStringLiteral("Worker"));
    QCOMPARE(itemColour(ItemKind::Task, 1, 2, QStringLiteral("Worker")), worker);
    QVERIFY(itemColour(ItemKind::Task, 0, 2, QStringLiteral("Worker")) != worker);
    QVERIFY(itemColour(ItemKind::Task, 1, 2, QStringLiteral("Logger")) != worker);
    // Same node, id and name, but a hub, must differ from the task.
    QVERIFY(itemColour(ItemKind::Hub, 1, 2, QStringLiteral("Worker")) != worker);
}

// Station1 opened first, and the same file reopened, change nothing; the
// kernel task stays white.
void TestItemColours::traceLooksTheSameWhateverWasOpenedBefore()
{
    QTemporaryDir dir;
    const QByteArray events = eventLine(0, 100, 1, 0x102) + eventLine(1, 150, 7, 0x103) + eventLine(0, 200, 1, 0x104);
    const QString station1
        = TraceFiles::write(dir, QStringLiteral("Fennic_Node0.trace"),
                            TraceFiles::document(events, TraceFiles::standardEntities(0, "Station1")));
    const QString station2 = TraceFiles::write(dir, QStringLiteral("Fennic_Node1.trace"), TraceFiles::document(events));

    QList<QColor> alone;
    {
        Workspace workspace;
        const Node *node = workspace.openNode(station2, Workspace::FROM_TRACER);
        QVERIFY(node);
        alone = coloursOf(*node);
        QCOMPARE(node->tasks().value(0)->colour(), QColor(Qt::white));
        QVERIFY(node->tasks().value(4));   // the undeclared task of the last switch
        // Starts at 1 because the first entry is task 0, which is white.
        for (qsizetype i = 1; i < alone.size(); ++i)
            QVERIFY2(isLight(alone.at(i)), qPrintable(alone.at(i).name()));
    }
    Workspace workspace;
    // Another node opened first must not change the second node's colours.
    QVERIFY(workspace.openNode(station1, Workspace::FROM_TRACER));
    Node *second = workspace.openNode(station2, Workspace::FROM_TRACER);
    QVERIFY(second);
    QCOMPARE(coloursOf(*second), alone);

    Project *project = second->project();
    // Removed and opened again: the colours come out the same a second time.
    project->removeNode(second);
    const Node *reopened = workspace.openNode(station2, Workspace::FROM_TRACER);
    QVERIFY(reopened);
    QCOMPARE(coloursOf(*reopened), alone);
}

QTEST_MAIN(TestItemColours)
#include "tst_itemcolours.moc"
