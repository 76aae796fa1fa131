/*
 * Keeps the chart's node rows in three structures: an owning vector, an order vector and an id
 * map, which addNode and removeNode change together before renumbering all rows. For each pair of
 * nodes with events, estimateOffset compares the times both recorded for the same packets.
 * computeNodeOffsets picks a reference node and stores every node's offset from it as both the
 * working and the computed value. computeEnds then takes the latest shifted last event, whose time
 * and log position end the two axes. Appended events update rows and ends but leave offsets alone.
 */
#include "viewroot.h"

#include "catalog.h"
#include "node.h"

#include <algorithm>

namespace {

// A node's packet-index entries under one key, reduced to what the offset
// estimate needs: the earliest entry of each sign.
struct PacketPair
{
    const PacketRef *main = nullptr;
    const PacketRef *note = nullptr;
};

bool packetPair(const Node &node, quint32 key, PacketPair &pair)
{
    // Entries are kept in index order. A key with a sync marker entry is rejected outright, and
    // the result is true only when both a positive and a negative type were found.
    const auto range = node.packetIndex().equal_range(key);
    for (auto it = range.first; it != range.second; ++it) {
        const PacketRef &ref = it->second;
        if (ref.type == EventType::SyncMarker)
            return false;
        if (ref.type > 0 && !pair.main)
            pair.main = &ref;
        else if (ref.type < 0 && !pair.note)
            pair.note = &ref;
    }
    return pair.main && pair.note;
}

qint32 relTime(const Node &node, const PacketRef *ref)
{
    return qint32(node.events()[std::size_t(ref->eventIndex)].relTime);
}

bool hasEvents(const ViewNode *row)
{
    return row->node && !row->node->events().empty();
}

}

ViewRoot::ViewRoot() : ViewItem(ROOT, 0, nullptr) {}

ViewRoot::~ViewRoot() = default;

ViewItem *ViewRoot::child(int index)
{
    return index >= 0 && std::size_t(index) < m_nodes.size() ? m_nodes[std::size_t(index)].data() : nullptr;
}

ViewItem *ViewRoot::childById(int id)
{
    return m_nodesById.value(id, nullptr);
}

int ViewRoot::nodePosition(const ViewItem *nodeRow) const
{
    const auto it = std::find(m_nodeOrder.begin(), m_nodeOrder.end(), nodeRow);
    return it == m_nodeOrder.end() ? -1 : int(it - m_nodeOrder.begin());
}

void ViewRoot::addNode(Node *node)
{
    // Every add recomputes all offsets, so offsets changed by hand are replaced with computed
    // ones.
    if (!node)
        return;
    auto row = QSharedPointer<ViewNode>::create(node->id(), node, this);
    row->index = int(m_nodes.size());
    m_nodes.push_back(row);
    m_nodeOrder.push_back(row.data());
    m_nodesById.insert(node->id(), row.data());
    computeNodeOffsets();
    numberRows(this, 0);
    // The lambda captures node; removeNode's disconnect drops this connection.
    connect(node, &Node::eventsAppended, this, [this, node] { on_eventsAppended(node); });
}

// The offsets stay as they were: a followed node's rows must not jump.
void ViewRoot::on_eventsAppended(Node *node)
{
    auto *row = static_cast<ViewNode *>(childById(node->id()));
    if (!row || row->node != node)
        return;
    row->nodeGrew();
    computeEnds();
    numberRows(this, 0);
    emit nodeGrew(node);
}

void ViewRoot::removeNode(Node *node)
{
    if (!node)
        return;
    const auto it = std::find_if(m_nodes.begin(), m_nodes.end(), [node](const QSharedPointer<ViewNode> &row) {
        // Only rows that carry a node match.
        return row->id == node->id() && row->node;
    });
    if (it != m_nodes.end()) {
        const std::size_t position = std::size_t(it - m_nodes.begin());
        disconnect(node, nullptr, this, nullptr);
        m_nodesById.remove((*it)->id);
        m_nodeOrder.erase(m_nodeOrder.begin() + std::ptrdiff_t(position));
        m_nodes.erase(it);
        for (std::size_t i = 0; i < m_nodes.size(); ++i)
            m_nodes[i]->index = int(i);
    }
    // Offsets and numbering are recomputed even when the node was not found.
    computeNodeOffsets();
    numberRows(this, 0);
}

qint32 ViewRoot::estimateOffset(const Node &a, const Node &b) const
{
    // Counts the chart's rows, not the two arguments: with fewer than two rows, no estimate is
    // made.
    if (m_nodes.size() < 2)
        return 0;
    qint32 estimate = 0;
    bool first = true;
    qint32 sigma1 = 1;
    qint32 sigma2 = 1;
    for (quint32 key : a.packetKeys()) {
        PacketPair pa;
        PacketPair pb;
        if (!packetPair(a, key, pa) || !packetPair(b, key, pb))
            continue;
        // X received the packet (or routed it), Y sent it.
        const bool xIsB = pb.main->type > pa.main->type;
        const Node &x = xIsB ? b : a;
        const Node &y = xIsB ? a : b;
        const PacketPair &px = xIsB ? pb : pa;
        const PacketPair &py = xIsB ? pa : pb;
        const qint32 xMain = relTime(x, px.main);
        const qint32 yMain = relTime(y, py.main);
        const qint32 dX = relTime(x, px.note) - xMain;
        const qint32 dY = relTime(y, py.note) - yMain;
        if (first) {
            // Example: xMain 1000, yMain 400, dX 10, dY 50 gives 600 - 40/2 = 580. The division
            // truncates toward zero. The two signs fix the direction later pairs and the result
            // are turned by.
            estimate = (xMain - yMain) - (dY - dX) / 2;
            sigma1 = xMain - yMain >= 0 ? 1 : -1;
            sigma2 = relTime(a, pa.main) - relTime(b, pb.main) >= 0 ? 1 : -1;
            first = false;
            continue;
        }
        const qint32 s = xIsB ? -sigma1 * sigma2 : sigma1 * sigma2;
        // Each later pair can only raise the estimate: first by a negative transit time, then by
        // how far dX plus transit exceeds dY.
        const qint32 transit = xMain - s * estimate - yMain;
        if (transit < 0)
            estimate -= transit;
        if (dX + transit > dY)
            estimate += dX + transit - dY;
    }
    return estimate * sigma1 * sigma2;
}

void ViewRoot::computeNodeOffsets()
{
    const std::size_t n = m_nodes.size();
    if (n == 0)
        return;
    // Nodes without events take no part: their estimates are 0.
    std::vector<std::vector<qint32>> m(n, std::vector<qint32>(n, 0));
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            if (hasEvents(m_nodes[i].data()) && hasEvents(m_nodes[j].data()))
                m[i][j] = estimateOffset(*m_nodes[i]->node, *m_nodes[j]->node);
            m[j][i] = -m[i][j];
        }
    }
    // The reference is the node whose timeline runs furthest ahead.
    std::size_t reference = 0;
    // The search starts at 0, so with no positive entry the reference stays node 0. The strict >
    // keeps the first of equal maxima. Example: m[0][1]=5, m[2][1]=9, m[2][0]=4 picks node 2 and
    // gives offsets 4, 9, 0.
    qint32 greatest = m[0][0];
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            if (m[i][j] > greatest) {
                greatest = m[i][j];
                reference = i;
            }
        }
    }
    for (std::size_t j = 0; j < n; ++j) {
        const qint32 offset = hasEvents(m_nodes[j].data()) ? m[reference][j] : 0;
        m_nodes[j]->offset = offset;
        m_nodes[j]->computedOffset = offset;
    }
    computeEnds();
}

void ViewRoot::normalizeNodeOffsets()
{
    if (m_nodes.empty())
        return;
    // Shifts all offsets so the smallest becomes 0, for example 4, -3, 0 become 7, 0, 3.
    // computedOffset is untouched, so resetNodeOffsets brings back the computed values.
    qint32 smallest = m_nodes.front()->offset;
    for (const QSharedPointer<ViewNode> &row : m_nodes)
        smallest = std::min(smallest, row->offset);
    for (const QSharedPointer<ViewNode> &row : m_nodes)
        row->offset -= smallest;
    computeEnds();
}

void ViewRoot::resetNodeOffsets()
{
    for (const QSharedPointer<ViewNode> &row : m_nodes)
        row->offset = row->computedOffset;
}

void ViewRoot::computeEnds()
{
    const ViewNode *endNode = nullptr;
    qint32 endTime = 0;
    for (const QSharedPointer<ViewNode> &row : m_nodes) {
        if (!hasEvents(row.data()))
            continue;
        const qint32 end = qint32(row->node->events().back().relTime) + row->offset;
        // Ties keep the earlier node. With no node holding events, both ends are 0.
        if (!endNode || end > endTime) {
            endNode = row.data();
            endTime = end;
        }
    }
    m_endTime = endTime;
    m_endLogPos = endNode ? qint32(double(endNode->node->events().back().logPos) + endNode->offset) : 0;
}

void ViewRoot::setCurrentNode(Node *node)
{
    // The signal fires only on an actual change.
    if (node == m_currentNode)
        return;
    m_currentNode = node;
    emit currentNodeWasChanged(node);
}
