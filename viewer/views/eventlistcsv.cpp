/*
 * Writes event lists as CSV through one StreamWriter and CsvWriter: a single header row, then each
 * list's rows. Success is the stream's final flush result.
 */
#include "eventlistcsv.h"

#include "csvexport.h"
#include "eventlistmodel.h"
#include "node.h"
#include "openedtraces.h"
#include "streamwriter.h"

namespace {

const QStringList NodeHeader{QStringLiteral("Node")};

}

namespace EventListCsv {

bool write(QIODevice &out, const QAbstractItemModel &list, const QString &nodeTitle)
{
    StreamWriter stream(out);
    CsvWriter csv(stream);
    CsvExport::writeHeader(csv, list, NodeHeader);
    CsvExport::writeRows(csv, stream, list, {nodeTitle});
    return stream.flush();
}

bool writeNodes(QIODevice &out, const QList<Node *> &nodes)
{
    StreamWriter stream(out);
    CsvWriter csv(stream);
    // The header comes from an empty model with no node, so the column titles are written even
    // when there are no nodes.
    CsvExport::writeHeader(csv, EventListModel(nullptr), NodeHeader);
    for (Node *node : nodes) {
        // Once one node's rows fail to write, later nodes are skipped.
        if (!CsvExport::writeRows(csv, stream, EventListModel(node), {node->title()}))
            break;
    }
    return stream.flush();
}

Exports::Outcome run(Workspace &workspace, const QStringList &traces, QIODevice &out, QIODevice &errorOutput,
                     const Exports::AxisFunction &)
{
    const OpenedTraces opened(workspace, traces, errorOutput);
    // The outcome pairs whether every trace opened with whether the CSV was written.
    return {opened.allOpened(), writeNodes(out, opened.nodes())};
}

}
