#pragma once

#include <QtGlobal>

#include <cstddef>
#include <set>
#include <utility>
#include <vector>

// One packet event in a node's packet index.
struct PacketRef
{
    qint32 eventIndex;
    quint16 hopCount;
    qint32 type;
};

// A node's packet events by key ((source node << 16) | sequence number): in
// key order and, under one key, in event order. Looked up like a multimap;
// held as one sorted array, which the loader fills in event order and sorts
// once the events read so far are in.
class PacketIndex
{
public:
    using value_type = std::pair<quint32, PacketRef>;
    using const_iterator = std::vector<value_type>::const_iterator;
    using iterator = const_iterator;

    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }
    std::pair<const_iterator, const_iterator> equal_range(quint32 key) const;
    // The first entry under the key, or end().
    const_iterator find(quint32 key) const;
    std::size_t count(quint32 key) const;

    void append(quint32 key, const PacketRef &ref) { m_entries.emplace_back(key, ref); }
    // Orders the entries appended (in event order) since the last call among
    // the others.
    void sort();
    // The distinct keys of the entries sorted so far.
    const std::set<quint32> &keys() const { return m_keys; }
    // Gives back unused room once no more entries come.
    void shrink() { m_entries.shrink_to_fit(); }

private:
    std::vector<value_type> m_entries;
    std::size_t m_sorted = 0;   // entries in order, at the front
    std::set<quint32> m_keys;
};
