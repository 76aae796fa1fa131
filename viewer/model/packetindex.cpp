#include "packetindex.h"

#include <algorithm>

std::pair<PacketIndex::const_iterator, PacketIndex::const_iterator> PacketIndex::equal_range(quint32 key) const
{
    return {std::lower_bound(begin(), end(), key, [](const value_type &entry, quint32 k) { return entry.first < k; }),
            std::upper_bound(begin(), end(), key, [](quint32 k, const value_type &entry) { return k < entry.first; })};
}

PacketIndex::const_iterator PacketIndex::find(quint32 key) const
{
    const auto [first, last] = equal_range(key);
    return first != last ? first : end();
}

std::size_t PacketIndex::count(quint32 key) const
{
    const auto [first, last] = equal_range(key);
    return std::size_t(last - first);
}

std::set<quint32> PacketIndex::sort()
{
    // Entries arrive in event order, so event index breaks ties as a stable
    // sort would.
    std::sort(m_entries.begin(), m_entries.end(), [](const value_type &a, const value_type &b) {
        return a.first != b.first ? a.first < b.first : a.second.eventIndex < b.second.eventIndex;
    });
    m_entries.shrink_to_fit();
    std::set<quint32> keys;
    for (const value_type &entry : m_entries) {
        if (keys.empty() || *keys.rbegin() != entry.first)
            keys.insert(keys.end(), entry.first);
    }
    return keys;
}
