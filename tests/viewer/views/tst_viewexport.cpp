/*
 * Tests ViewExport against a live NodeViewWindow. It checks the Trace Event JSON with the view's
 * per-node offsets, the CSV event list of the current node, and PNG and SVG images of the view's
 * widget, including failure on an unwritable path. For each test function, init builds a fresh
 * temporary directory, workspace and view from two copied fixture traces, and cleanup destroys
 * them in reverse order. The last test builds its own generated node pair, zooms far in, and
 * checks that the SVG holds only elements within the visible widget area. Two local helpers read
 * the JSON export and measure the SVG's drawing elements.
 */
#include "csvtext.h"
#include "node.h"
#include "nodeviewwindow.h"
#include "project.h"
#include "eventchart.h"
#include "traceeventrules.h"
#include "tracegen.h"
#include "tracefiles.h"
#include "viewexport.h"
#include "viewroot.h"
#include "workspace.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTransform>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <memory>

namespace {

// Writes into an in-memory buffer and returns the traceEvents array of the top-level object. A
// failed write aborts the whole run through qFatal, and JSON that does not parse yields an empty
// array.
QJsonArray traceEvents(const NodeViewWindow &view)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    if (!ViewExport::writeTraceEvents(view, out))
        qFatal("Trace Event export failed");
    return QJsonDocument::fromJson(out.data()).object().value(QStringLiteral("traceEvents")).toArray();
}

// The time of the run slice of process pid that holds its first event
// (a hub's requests may come from the other node, on that node's clock).
double firstSliceTime(const QJsonArray &events, int pid)
{
    // Only complete events (ph "X") of the given pid count; args.firstEvent picks the same slice
    // in two exports, so before and after a drag can be compared.
    for (const QJsonValue &value : events) {
        const QJsonObject event = value.toObject();
        if (event.value(QStringLiteral("ph")).toString() == QLatin1String("X")
            && event.value(QStringLiteral("pid")).toInt() == pid
            && event.value(QStringLiteral("args")).toObject().value(QStringLiteral("firstEvent")).toInt() == 1)
            return event.value(QStringLiteral("ts")).toDouble();
    }
    // Reached only when no such slice exists; qFatal ends the run, so a caller never gets a
    // made-up time.
    qFatal("no first slice");
}

// Every drawing element of an SVG document, as the bounding rectangle of its
// coordinates in the document's own units (after its groups' transforms).
QList<QRectF> drawnElements(const QByteArray &svg)
{
    // Matches signed decimals with an optional exponent and skips path letters and separators, so
    // a path's d attribute becomes a flat coordinate list. For example, "M10,20 L30.5,-4" gives
    // 10, 20, 30.5, -4.
    static const QRegularExpression number(QStringLiteral("-?[0-9.]+(?:e[-+]?[0-9]+)?"));
    const auto numbers = [](QStringView text) {
        QList<double> values;
        for (const QRegularExpressionMatch &match : number.globalMatch(text))
            values << match.captured().toDouble();
        return values;
    };
    QList<QRectF> elements;
    // A stack of combined transforms that starts at identity: each g pushes its matrix combined
    // with its parent's, and each closing g pops, so last() applies to the current element.
    QList<QTransform> transforms{QTransform()};
    QXmlStreamReader xml(svg);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == QLatin1String("g"))
            transforms.removeLast();
        if (!xml.isStartElement())
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.name() == QLatin1String("g")) {
            const QList<double> m = numbers(attributes.value(QStringLiteral("transform")));
            // Only a six-number matrix is read; any other transform form, or none, counts as
            // identity. In QTransform's row-vector convention, own * parent applies the group's
            // matrix first and then the enclosing ones.
            const QTransform own = m.size() == 6 ? QTransform(m[0], m[1], m[2], m[3], m[4], m[5]) : QTransform();
            transforms << own * transforms.last();
            continue;
        }
        QList<double> points;
        if (xml.name() == QLatin1String("rect") || xml.name() == QLatin1String("image")) {
            const double x = attributes.value(QStringLiteral("x")).toDouble();
            const double y = attributes.value(QStringLiteral("y")).toDouble();
            // A rect or image is reduced to its two opposite corners.
            points = {x, y, x + attributes.value(QStringLiteral("width")).toDouble(),
                      y + attributes.value(QStringLiteral("height")).toDouble()};
        } else if (xml.name() == QLatin1String("polyline") || xml.name() == QLatin1String("polygon")) {
            points = numbers(attributes.value(QStringLiteral("points")));
        } else if (xml.name() == QLatin1String("path")) {
            points = numbers(attributes.value(QStringLiteral("d")));
        } else {
            continue;
        }
        QPolygonF polygon;
        // Numbers are paired into points, and an odd trailing number is dropped; a curve's control
        // points count as points too, so its box can be wider than what is drawn.
        for (int i = 0; i + 1 < points.size(); i += 2)
            polygon << QPointF(points[i], points[i + 1]);
        elements << transforms.last().map(polygon).boundingRect();
    }
    return elements;
}

}

class TestViewExport : public QObject
{
    Q_OBJECT

private slots:
    // Switches standard paths to their test locations, so the workspace does not use the user's
    // real data folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();
    void cleanup();

    void traceEventsTakeTheViewsOffsets();
    void eventListOfTheCurrentNode();
    void images_data();
    void images();
    void unwritableImage_data();
    void unwritableImage();
    void svgOfAZoomedInViewHoldsWhatItShows();

private:
    // Held by unique_ptr so that init can rebuild them for every test function and cleanup can
    // destroy them in a set order.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Workspace> m_workspace;
    std::unique_ptr<NodeViewWindow> m_view;
    // Both nodes come from m_workspace; eventListOfTheCurrentNode relies on node 1, viewed last,
    // being the current node.
    Node *m_node0 = nullptr;
    Node *m_node1 = nullptr;
};

// The demo's two fixtures in one project, both in one view, node 1 current.
void TestViewExport::init()
{
    // The workspace works on copies in the test's own directory rather than on the shared fixture
    // files.
    m_dir = std::make_unique<QTemporaryDir>();
    m_workspace = std::make_unique<Workspace>();
    for (const QString &name : {QStringLiteral("Fennic_Node0.trace"), QStringLiteral("Fennic_Node1.trace")})
        QVERIFY(QFile::copy(TraceFiles::fixture(name), m_dir->filePath(name)));
    m_node0 = m_workspace->openNode(m_dir->filePath(QStringLiteral("Fennic_Node0.trace")),
                                    Workspace::FROM_TRACER);
    m_node1 = m_workspace->openNode(m_dir->filePath(QStringLiteral("Fennic_Node1.trace")),
                                    Workspace::FROM_TRACER);
    QVERIFY(m_node0 && m_node1);
    // Both files sit in one directory, so they must share one project, and the view is built on
    // that project.
    QCOMPARE(m_node0->project(), m_node1->project());
    m_view = std::make_unique<NodeViewWindow>(m_node0->project(), 0);
    // m_view owns the window, so closing it must not delete it as well.
    m_view->setAttribute(Qt::WA_DeleteOnClose, false);
    m_view->viewNode(m_node0);
    m_view->viewNode(m_node1);
    m_view->resize(800, 500);
}

void TestViewExport::cleanup()
{
    // Reverse of construction: the view goes before the workspace its nodes came from, and the
    // workspace before the directory that holds their files.
    m_view.reset();
    m_workspace.reset();
    m_dir.reset();
}

// Both nodes side by side as the chart lines them up; a node the user drags
// further takes its new offset into the export.
void TestViewExport::traceEventsTakeTheViewsOffsets()
{
    // The group lists nodes in view order, each carrying its row's offset as qint64;
    // nodeOrder().at(1) is node 1's row.
    const TraceEventExport::NodeGroup group = ViewExport::traceEventGroup(*m_view);
    QCOMPARE(group.size(), 2);
    QCOMPARE(group.at(0).node, m_node0);
    QCOMPARE(group.at(1).node, m_node1);
    ViewNode *row1 = m_view->root()->nodeOrder().at(1);
    QCOMPARE(group.at(1).offset, qint64(row1->offset));

    const QJsonArray before = traceEvents(*m_view);
    // violations returns an empty list for an export that keeps the format's rules, checked both
    // before and after the drag.
    QCOMPARE(TraceEventRules::violations(before), QStringList());
    constexpr qint32 Dragged = 250;
    row1->offset += Dragged;
    const QJsonArray after = traceEvents(*m_view);
    QCOMPARE(TraceEventRules::violations(after), QStringList());
    // Node 0 keeps its place unless the shift moved the common zero.
    const double shiftOf0 = firstSliceTime(after, 0) - firstSliceTime(before, 0);
    // Example: if the drag rezeroes time so that node 0 moves by -50, node 1 moves by 200, and 200
    // - (-50) gives the 250 dragged.
    QCOMPARE(firstSliceTime(after, 1) - firstSliceTime(before, 1) - shiftOf0, double(Dragged));
}

void TestViewExport::eventListOfTheCurrentNode()
{
    // The first data row of the CSV must name node 1, the node viewed last in init.
    QCOMPARE(m_view->currentNode(), m_node1);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QVERIFY(ViewExport::writeEventList(*m_view, out));
    const CsvText::Table table = CsvText::parse(out.data());
    QCOMPARE(table.error, QString());
    // One header row plus exactly one row per row of the view's event list model.
    QCOMPARE(table.rows.size(), 1 + m_view->eventList()->model()->rowCount());
    QCOMPARE(table.rows.at(0).first(), QStringLiteral("Node"));
    QCOMPARE(table.rows.at(1).first(), m_node1->title());

    // A second view of the same project with no node viewed: writeEventList must return false.
    NodeViewWindow empty(m_node0->project(), 1);
    empty.setAttribute(Qt::WA_DeleteOnClose, false);
    QBuffer nothing;
    nothing.open(QIODevice::WriteOnly);
    QVERIFY(!ViewExport::writeEventList(empty, nothing));
}

void TestViewExport::images_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("svg");
    // The format follows the suffix, with svg matched regardless of case, and a name with no
    // suffix falls back to PNG.
    QTest::newRow("png") << "view.png" << false;
    QTest::newRow("svg") << "view.svg" << true;
    QTest::newRow("svg, upper case") << "VIEW.SVG" << true;
    QTest::newRow("no suffix: png") << "view" << false;
}

// The image shows the view at its size: a PNG of its pixels, or an SVG
// document of the same size.
void TestViewExport::images()
{
    QFETCH(QString, name);
    QFETCH(bool, svg);
    const QString path = m_dir->filePath(name);
    QCOMPARE(ViewExport::imageFormatFor(path) == ViewExport::ImageFormat::Svg, svg);
    // The widget is shown before the export, as it is on screen.
    m_view->show();
    QVERIFY(ViewExport::writeImage(*m_view->widget(), path));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    if (!svg) {
        const QImage image = QImage::fromData(content, "PNG");
        // Dividing by devicePixelRatio compares in device-independent pixels, so a render at twice
        // the pixels on a high-density screen still matches.
        QCOMPARE(image.size() / image.devicePixelRatio(), m_view->widget()->size());
        return;
    }
    QXmlStreamReader xml(content);
    QVERIFY(xml.readNextStartElement());
    QCOMPARE(xml.name(), QStringLiteral("svg"));
    const QSize size = m_view->widget()->size();
    // The root svg element's viewBox must be "0 0 W H" in the widget's own pixels. For example, an
    // 800x460 widget gives "0 0 800 460".
    QCOMPARE(xml.attributes().value(QStringLiteral("viewBox")).toString(),
             QStringLiteral("0 0 %1 %2").arg(size.width()).arg(size.height()));
    // The chart's texts stay text.
    QVERIFY(content.contains("<text"));
}

void TestViewExport::unwritableImage_data()
{
    QTest::addColumn<QString>("name");
    // The missing subdirectory is not created by the test, so both formats must fail rather than
    // create it.
    QTest::newRow("png") << "missing/view.png";
    QTest::newRow("svg") << "missing/view.svg";
}

void TestViewExport::unwritableImage()
{
    QFETCH(QString, name);
    QVERIFY(!ViewExport::writeImage(*m_view->widget(), m_dir->filePath(name)));
}

// A generated node pair zoomed in to a few hundred microseconds of its
// trace: the SVG draws what the view shows, as the PNG does, and nothing
// of the trace out of sight (which made such a file hundreds of megabytes).
void TestViewExport::svgOfAZoomedInViewHoldsWhatItShows()
{
    // With 20000 events per node the full trace is far wider than the window, so any out-of-sight
    // event drawn into the SVG would show up outside the widget area.
    constexpr long EventsPerNode = 20000;
    QTemporaryDir generated;
    QCOMPARE(QString::fromStdString(TraceGen::writeNodePair(generated.path().toStdString(), EventsPerNode).error),
             QString());
    Workspace workspace;
    Node *node0 = workspace.openNode(generated.filePath(QStringLiteral("Fennic_Node0.trace")),
                                     Workspace::FROM_TRACER);
    Node *node1 = workspace.openNode(generated.filePath(QStringLiteral("Fennic_Node1.trace")),
                                     Workspace::FROM_TRACER);
    QVERIFY(node0 && node1);
    NodeViewWindow view(node0->project(), 0);
    view.setAttribute(Qt::WA_DeleteOnClose, false);
    view.viewNode(node0);
    view.viewNode(node1);
    view.resize(900, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    // Two pixels a microsecond, from the middle of the trace.
    EventChart &chart = *view.chart();
    AxisFrame frame = chart.axisFrame();
    frame.scale = 2.0;
    frame.scroll = frame.end;
    chart.showFrame(frame);
    // Confirms the zoom took effect: the visible span must be under a hundredth of the whole
    // trace, or the check below would prove nothing.
    QVERIFY(chart.axisFrame().visibleTo() - chart.axisFrame().visibleFrom() < frame.end / 100);

    const QString path = m_dir->filePath(QStringLiteral("zoomed.svg"));
    QVERIFY(ViewExport::writeImage(*view.widget(), path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QRectF> elements = drawnElements(file.readAll());
    // An empty list would let the loop below pass with nothing checked.
    QVERIFY(!elements.isEmpty());
    // A pixel of slack for outlines and antialiasing.
    const QRectF shown = QRectF(view.widget()->rect()).adjusted(-1, -1, 1, 1);
    for (const QRectF &element : elements) {
        // A box of zero width or height, such as a straight line's, never intersects anything as a
        // QRectF, so it is widened by half a pixel each way first.
        const QRectF touched = element.isEmpty() ? element.adjusted(-0.5, -0.5, 0.5, 0.5) : element;
        QVERIFY2(touched.intersects(shown), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                           .arg(element.x())
                                                           .arg(element.y())
                                                           .arg(element.width())
                                                           .arg(element.height())));
    }
}

QTEST_MAIN(TestViewExport)
#include "tst_viewexport.moc"
