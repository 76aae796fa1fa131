/*
 * Implements the exports of a node view: trace events from the chart's row order and offsets, the
 * current node's event list as CSV, and the view as a PNG or SVG image. Each save function hands
 * its write function to AtomicFile::write, so the writers only see a QIODevice and never the file
 * path.
 */
#include "viewexport.h"

#include "atomicfile.h"
#include "eventlistcsv.h"
#include "node.h"
#include "nodeviewwindow.h"
#include "viewroot.h"

#include <QApplication>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QSvgGenerator>
#include <QTableView>

namespace ViewExport {

TraceEventExport::NodeGroup traceEventGroup(const NodeViewWindow &view)
{
    TraceEventExport::NodeGroup group;
    for (const ViewNode *row : view.root()->nodeOrder())
        group.append({row->node, row->offset});
    return group;
}

bool writeTraceEvents(const NodeViewWindow &view, QIODevice &out)
{
    return TraceEventExport::write(out, {traceEventGroup(view)});
}

namespace {

// An export that fails half-way leaves what was there before.
bool writeWhole(const QString &path, const std::function<bool(QIODevice &)> &write)
{
    // The wait cursor covers only the write and is restored whatever the write returned.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool written = AtomicFile::write(path, write).written;
    QApplication::restoreOverrideCursor();
    return written;
}

}

bool saveTraceEvents(const NodeViewWindow &view, const QString &path)
{
    return writeWhole(path, [&view](QIODevice &out) { return writeTraceEvents(view, out); });
}

bool writeEventList(const NodeViewWindow &view, QIODevice &out)
{
    const QAbstractItemModel *list = view.eventList()->model();
    if (!view.currentNode() || !list)
        return false;
    return EventListCsv::write(out, *list, view.currentNode()->title());
}

bool saveEventList(const NodeViewWindow &view, const QString &path)
{
    return writeWhole(path, [&view](QIODevice &out) { return writeEventList(view, out); });
}

ImageFormat imageFormatFor(const QString &path)
{
    // Only the suffix after the last dot counts: "chart.SVG" gives Svg, while "chart.svg.png" and
    // a name without a dot give Png.
    return QFileInfo(path).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0 ? ImageFormat::Svg
                                                                                            : ImageFormat::Png;
}

namespace {

bool writeSvg(QWidget &widget, QIODevice &out)
{
    QSvgGenerator svg;
    svg.setOutputDevice(&out);
    svg.setSize(widget.size());
    svg.setViewBox(widget.rect());
    svg.setTitle(widget.windowTitle());
    svg.setDescription(QStringLiteral("Tessary node view"));
    QPainter painter;
    // A painter that cannot begin on the generator fails the write instead of writing an empty
    // drawing.
    if (!painter.begin(&svg))
        return false;
    widget.render(&painter);
    return painter.end();
}

}

bool writeImage(QWidget &widget, const QString &path)
{
    const bool svg = imageFormatFor(path) == ImageFormat::Svg;
    return AtomicFile::write(path, [&widget, svg](QIODevice &out) {
               // PNG comes from grab(), a pixel copy of the widget, while SVG comes from render()
               // on the generator; svg is decided once, before the write starts.
               return svg ? writeSvg(widget, out) : widget.grab().save(&out, "PNG");
           })
        .written;
}

bool saveImage(NodeViewWindow &view, const QString &path)
{
    // A view without a content widget writes nothing and returns false.
    return view.widget() && writeImage(*view.widget(), path);
}

}
