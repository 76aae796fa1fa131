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

TraceExport::Outcome run(Workspace &workspace, const QStringList &traces, QIODevice &out, QIODevice &errorOutput,
                         const TraceExport::AxisFunction &)
{
    const OpenedTraces opened(workspace, traces, errorOutput);
    StreamWriter stream(out);
    CsvWriter csv(stream);
    CsvExport::writeHeader(csv, EventListModel(nullptr), NodeHeader);
    for (Node *node : opened.nodes()) {
        if (!CsvExport::writeRows(csv, stream, EventListModel(node), {node->title()}))
            break;
    }
    return {opened.allOpened(), stream.flush()};
}

}
