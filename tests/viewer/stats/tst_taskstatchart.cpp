/*
 * Tests the task share chart by painting it into an image filled with magenta first, so any pixel
 * still magenta was left unpainted. Each test gets a fresh Workspace and chart; traces are written
 * to a temporary directory and opened as nodes through the workspace. The chart takes its node
 * from the current-item and current-node slots and draws one bar per task in the task's colour,
 * with a length set by the task's share. It must drop a node once that node or its project is
 * removed.
 */
#include "node.h"
#include "nodeitem.h"
#include "project.h"
#include "taskstatchart.h"
#include "tracefiles.h"
#include "workspace.h"

#include <QImage>
#include <QStyle>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using TraceFiles::eventLine;

class TestTaskStatChart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();
    void cleanup();

    void paintsNothingWithoutANode();
    void followsNodesNotTheirItems();
    void barsInProportionToTheShares();
    void barsStartRightOfTheLongestLabel();
    void forgetsARemovedNode_data();
    void forgetsARemovedNode();

private:
    Node *open(const QString &name, int nodeId);
    QImage render(int width);

    std::unique_ptr<Workspace> m_workspace;
    std::unique_ptr<TaskStatChart> m_chart;
    QTemporaryDir m_dir;
};

void TestTaskStatChart::init()
{
    m_workspace = std::make_unique<Workspace>();
    m_chart = std::make_unique<TaskStatChart>();
}

void TestTaskStatChart::cleanup()
{
    // The chart goes first, while the nodes it may point at still belong to a live workspace.
    m_chart.reset();
    m_workspace.reset();
}

// Task 2 runs 100 us, task 3 runs 300 us: shares 25 and 75.
Node *TestTaskStatChart::open(const QString &name, int nodeId)
{
    // The node number sits above the low byte, which carries the task, so node 1's task 2 is
    // 0x102; the last event, with a low byte of 0, switches to task 0 at 400.
    const quint32 node = quint32(nodeId) << 8;
    const QString path = TraceFiles::write(
        m_dir, name,
        TraceFiles::document(eventLine(0, 0, 1, node | 2) + eventLine(0, 100, 1, node | 3) + eventLine(0, 400, 1, node),
                             TraceFiles::standardEntities(nodeId)));
    return m_workspace->openNode(path, Workspace::FROM_TRACER);
}

QImage TestTaskStatChart::render(int width)
{
    m_chart->resize(width, 120);
    QImage image(m_chart->size(), QImage::Format_RGB32);
    // Magenta marks every pixel the chart does not paint.
    image.fill(Qt::magenta);
    m_chart->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

void TestTaskStatChart::paintsNothingWithoutANode()
{
    const QImage image = render(300);
    for (const QPoint &point : {QPoint(0, 0), QPoint(150, 10), QPoint(299, 119)})
        QCOMPARE(image.pixelColor(point), QColor(Qt::magenta));
}

void TestTaskStatChart::followsNodesNotTheirItems()
{
    Node *a = open(QStringLiteral("a.trace"), 1);
    Node *b = open(QStringLiteral("b.trace"), 2);
    QVERIFY(a && b);

    // Only a NODE item sets the node; the task, hub and empty items that follow leave a in place.
    m_chart->on_curTracerItem_Changed(a, TracerItem::NODE, 0, 0);
    QCOMPARE(m_chart->node(), a);
    m_chart->on_curTracerItem_Changed(a->tasks().value(2).data(), TracerItem::TASK, 0, 0);
    m_chart->on_curTracerItem_Changed(b->hubs().first().data(), TracerItem::HUB, 0, 0);
    m_chart->on_curTracerItem_Changed(nullptr, TracerItem::NO_ITEM, -1, -1);
    QCOMPARE(m_chart->node(), a);

    m_chart->on_curNode_Changed(b, nullptr);
    QCOMPARE(m_chart->node(), b);
    // A null current node does not clear the chart either.
    m_chart->on_curNode_Changed(nullptr, nullptr);
    QCOMPARE(m_chart->node(), b);
}

void TestTaskStatChart::barsInProportionToTheShares()
{
    Node *node = open(QStringLiteral("a.trace"), 1);
    QCOMPARE(node->tasks().value(2)->share(), 25.0f);
    m_chart->on_curTracerItem_Changed(node, TracerItem::NODE, 0, 0);

    // 508 pixels wide: a scale of 400, so 25 % is a bar of 100 pixels.
    const QImage image = render(508);
    const QColor background = m_chart->style()->standardPalette().color(QPalette::Window);
    // Once it has a node, the chart paints its own background in the style's window colour.
    QCOMPARE(image.pixelColor(2, 2), background);
    // Rows are 18 pixels tall from y 6; adding 8 samples inside the third row, at y 50.
    const int rowOfTask2 = 6 + 18 * 2 + 8;   // tasks 0, 1, 2, ...
    const QColor colour = node->tasks().value(2)->colour();
    QCOMPARE(image.pixelColor(150, rowOfTask2), colour);
    QCOMPARE(image.pixelColor(199, rowOfTask2), colour);
    // With 199 still in the colour and 202 not, the 100-pixel bar ends there, with a pixel of
    // slack for rounding.
    QVERIFY(image.pixelColor(202, rowOfTask2) != colour);
    // Task 3: 75 %, 300 pixels.
    const int rowOfTask3 = rowOfTask2 + 18;
    QCOMPARE(image.pixelColor(398, rowOfTask3), node->tasks().value(3)->colour());
    QVERIFY(image.pixelColor(402, rowOfTask3) != node->tasks().value(3)->colour());
}

// A long task name is shown whole: the bars move right of it instead of
// cutting it off ("[3] StdioHostSe").
void TestTaskStatChart::barsStartRightOfTheLongestLabel()
{
    const QByteArray longName = "StdioHostServiceOfTheSecondStation";
    QByteArray entities = TraceFiles::standardEntities(1);
    // Task 3 is named Logger in the standard entities; swapping in the long name makes its label
    // the widest.
    entities.replace("\"Logger\"", "\"" + longName + "\"");
    const quint32 node = 1u << 8;
    const QString path = TraceFiles::write(
        m_dir, QStringLiteral("long.trace"),
        TraceFiles::document(eventLine(0, 0, 1, node | 2) + eventLine(0, 100, 1, node | 3) + eventLine(0, 400, 1, node),
                             entities));
    Node *opened = m_workspace->openNode(path, Workspace::FROM_TRACER);
    QVERIFY(opened);
    m_chart->on_curTracerItem_Changed(opened, TracerItem::NODE, 0, 0);

    const QImage image = render(700);
    const int label = m_chart->fontMetrics().horizontalAdvance(QStringLiteral("[3] ") + QString::fromLatin1(longName));
    const int rowOfTask3 = 6 + 18 * 3 + 8;
    const QColor colour = opened->tasks().value(3)->colour();
    int barStart = -1;
    // The first pixel in task 3's colour along its row is where the bar begins.
    for (int x = 0; x < image.width() && barStart < 0; ++x) {
        if (image.pixelColor(x, rowOfTask3) == colour)
            barStart = x;
    }
    QVERIFY(barStart > 5 + label);
    // The bar still has room: 75 % of what is left of the width.
    QVERIFY(image.pixelColor(image.width() - 20, rowOfTask3) != colour);
    // Ten pixels in, the bar is still drawn, so it was not squeezed to nothing.
    QCOMPARE(image.pixelColor(barStart + 10, rowOfTask3), colour);
}

void TestTaskStatChart::forgetsARemovedNode_data()
{
    QTest::addColumn<bool>("wholeProject");

    QTest::newRow("node closed") << false;
    QTest::newRow("project closed") << true;
}

void TestTaskStatChart::forgetsARemovedNode()
{
    QFETCH(bool, wholeProject);

    Node *a = open(QStringLiteral("a.trace"), 1);
    Node *b = open(QStringLiteral("b.trace"), 2);
    m_chart->on_curTracerItem_Changed(a, TracerItem::NODE, 0, 0);
    Project *project = a->project();

    // Another node going leaves the chart alone.
    project->removeNode(b);
    QCOMPARE(m_chart->node(), a);

    // Both kinds of removal must clear the node, after which the chart paints nothing again.
    if (wholeProject)
        m_workspace->removeProject(project);
    else
        project->removeNode(a);
    QVERIFY(!m_chart->node());
    const QImage image = render(300);
    QCOMPARE(image.pixelColor(150, 10), QColor(Qt::magenta));
}

QTEST_MAIN(TestTaskStatChart)
#include "tst_taskstatchart.moc"
