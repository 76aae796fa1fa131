#include "csvtext.h"
#include "node.h"
#include "nodeviewwindow.h"
#include "project.h"
#include "traceeventrules.h"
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
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidgetItem>
#include <QXmlStreamReader>

#include <memory>

namespace {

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
    for (const QJsonValue &value : events) {
        const QJsonObject event = value.toObject();
        if (event.value(QStringLiteral("ph")).toString() == QLatin1String("X")
            && event.value(QStringLiteral("pid")).toInt() == pid
            && event.value(QStringLiteral("args")).toObject().value(QStringLiteral("firstEvent")).toInt() == 1)
            return event.value(QStringLiteral("ts")).toDouble();
    }
    qFatal("no first slice");
}

}

class TestViewExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();
    void cleanup();

    void traceEventsTakeTheViewsOffsets();
    void eventListOfTheCurrentNode();
    void images_data();
    void images();
    void unwritableImage_data();
    void unwritableImage();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QTreeWidgetItem> m_tree;
    std::unique_ptr<Workspace> m_workspace;
    std::unique_ptr<NodeViewWindow> m_view;
    Node *m_node0 = nullptr;
    Node *m_node1 = nullptr;
};

// The demo's two fixtures in one project, both in one view, node 1 current.
void TestViewExport::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_tree = std::make_unique<QTreeWidgetItem>();
    m_workspace = std::make_unique<Workspace>();
    for (const QString &name : {QStringLiteral("Fennic_Node0.trace"), QStringLiteral("Fennic_Node1.trace")})
        QVERIFY(QFile::copy(TraceFiles::fixture(name), m_dir->filePath(name)));
    m_node0 = m_workspace->openNode(m_dir->filePath(QStringLiteral("Fennic_Node0.trace")), m_tree.get(),
                                    Workspace::FROM_TRACER);
    m_node1 = m_workspace->openNode(m_dir->filePath(QStringLiteral("Fennic_Node1.trace")), m_tree.get(),
                                    Workspace::FROM_TRACER);
    QVERIFY(m_node0 && m_node1);
    QCOMPARE(m_node0->project(), m_node1->project());
    m_view = std::make_unique<NodeViewWindow>(m_node0->project(), 0);
    m_view->setAttribute(Qt::WA_DeleteOnClose, false);
    m_view->viewNode(m_node0);
    m_view->viewNode(m_node1);
    m_view->resize(800, 500);
}

void TestViewExport::cleanup()
{
    m_view.reset();
    m_workspace.reset();
    m_tree.reset();
    m_dir.reset();
}

// Both nodes side by side as the chart lines them up; a node the user drags
// further takes its new offset into the export.
void TestViewExport::traceEventsTakeTheViewsOffsets()
{
    const TraceEventExport::NodeGroup group = ViewExport::traceEventGroup(*m_view);
    QCOMPARE(group.size(), 2);
    QCOMPARE(group.at(0).node, m_node0);
    QCOMPARE(group.at(1).node, m_node1);
    ViewNode *row1 = m_view->root()->nodeOrder().at(1);
    QCOMPARE(group.at(1).offset, qint64(row1->offset));

    const QJsonArray before = traceEvents(*m_view);
    QCOMPARE(TraceEventRules::violations(before), QStringList());
    constexpr qint32 Dragged = 250;
    row1->offset += Dragged;
    const QJsonArray after = traceEvents(*m_view);
    QCOMPARE(TraceEventRules::violations(after), QStringList());
    // Node 0 keeps its place unless the shift moved the common zero.
    const double shiftOf0 = firstSliceTime(after, 0) - firstSliceTime(before, 0);
    QCOMPARE(firstSliceTime(after, 1) - firstSliceTime(before, 1) - shiftOf0, double(Dragged));
}

void TestViewExport::eventListOfTheCurrentNode()
{
    QCOMPARE(m_view->currentNode(), m_node1);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QVERIFY(ViewExport::writeEventList(*m_view, out));
    const CsvText::Table table = CsvText::parse(out.data());
    QCOMPARE(table.error, QString());
    QCOMPARE(table.rows.size(), 1 + m_view->eventList()->model()->rowCount());
    QCOMPARE(table.rows.at(0).first(), QStringLiteral("Node"));
    QCOMPARE(table.rows.at(1).first(), m_node1->title());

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
    m_view->show();
    QVERIFY(ViewExport::writeImage(*m_view->widget(), path));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    if (!svg) {
        const QImage image = QImage::fromData(content, "PNG");
        QCOMPARE(image.size() / image.devicePixelRatio(), m_view->widget()->size());
        return;
    }
    QXmlStreamReader xml(content);
    QVERIFY(xml.readNextStartElement());
    QCOMPARE(xml.name(), QStringLiteral("svg"));
    const QSize size = m_view->widget()->size();
    QCOMPARE(xml.attributes().value(QStringLiteral("viewBox")).toString(),
             QStringLiteral("0 0 %1 %2").arg(size.width()).arg(size.height()));
    // The chart's texts stay text.
    QVERIFY(content.contains("<text"));
}

void TestViewExport::unwritableImage_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("png") << "missing/view.png";
    QTest::newRow("svg") << "missing/view.svg";
}

void TestViewExport::unwritableImage()
{
    QFETCH(QString, name);
    QVERIFY(!ViewExport::writeImage(*m_view->widget(), m_dir->filePath(name)));
}

QTEST_MAIN(TestViewExport)
#include "tst_viewexport.moc"
