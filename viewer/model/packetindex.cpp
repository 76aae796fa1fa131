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

void PacketIndex::sort()
{
    // Entries arrive in event order, so event index breaks ties as a stable
    // sort would. Only the new ones are sorted and merged in, and only with
    // the sorted entries above the smallest new key: a followed file's index
    // costs what it grows by while its keys mostly rise.
    const auto before = [](const value_type &a, const value_type &b) {
        return a.first != b.first ? a.first < b.first : a.second.eventIndex < b.second.eventIndex;
    };
    const auto appended = m_entries.begin() + std::ptrdiff_t(m_sorted);
    if (appended == m_entries.end())
        return;
    std::sort(appended, m_entries.end(), before);
    for (auto entry = appended; entry != m_entries.end(); ++entry)
        m_keys.insert(entry->first);
    const auto above = std::upper_bound(m_entries.begin(), appended, *appended, before);
    std::inplace_merge(above, appended, m_entries.end(), before);
    m_sorted = m_entries.size();
}
