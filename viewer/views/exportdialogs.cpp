/*
 * Each export asks for a path through askPath, hands it to the matching ViewExport save function
 * and reports a failed write through report. An empty path from a cancelled dialog skips both.
 */
#include "exportdialogs.h"

#include "node.h"
#include "nodeviewwindow.h"
#include "project.h"
#include "viewexport.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace ExportDialogs {

namespace {

// Filters: "Name (*.ext)" entries separated by ";;". Empty when the user
// cancels.
QString askPath(QWidget *parent, const NodeViewWindow *view, const QString &title, const QString &fileName,
                const QString &filters)
{
    // The proposed file name is joined to the starting folder, so the dialog opens there with the
    // name filled in.
    const QString folder = view ? view->project()->path() : QDir::homePath();
    return QFileDialog::getSaveFileName(parent, title, QDir(folder).filePath(fileName), filters);
}

void report(QWidget *parent, bool written, const QString &path)
{
    if (!written)
        QMessageBox::warning(parent, QStringLiteral("Tessary"), QStringLiteral("Can't write '%1'.").arg(path));
}

}

void exportTraceEvents(QWidget *parent, const NodeViewWindow *view)
{
    const QString path = askPath(parent, view, QStringLiteral("Export Trace Event JSON"),
                                 QStringLiteral("trace_events.json"), QStringLiteral("Trace Event JSON (*.json)"));
    // Without a view the write counts as failed, so the chosen path still gets a warning.
    if (!path.isEmpty())
        report(parent, view && ViewExport::saveTraceEvents(*view, path), path);
}

void exportEventList(QWidget *parent, const NodeViewWindow *view)
{
    const Node *node = view ? view->currentNode() : nullptr;
    // Without a view or a current node, no dialog is shown at all.
    if (!node)
        return;
    const QString path = askPath(parent, view, QStringLiteral("Export Event List CSV"),
                                 QFileInfo(node->fileName()).completeBaseName() + QStringLiteral(".csv"),
                                 QStringLiteral("CSV files (*.csv)"));
    // A view is known to exist here, since the node came from it.
    if (!path.isEmpty())
        report(parent, ViewExport::saveEventList(*view, path), path);
}

void exportImage(QWidget *parent, NodeViewWindow *view)
{
    const QString path = askPath(parent, view, QStringLiteral("Export Image"), QStringLiteral("view.png"),
                                 QStringLiteral("PNG image (*.png);;SVG image (*.svg)"));
    // Both PNG and SVG are offered; which one gets written is up to saveImage and the chosen path.
    if (!path.isEmpty())
        report(parent, view && ViewExport::saveImage(*view, path), path);
}

}
