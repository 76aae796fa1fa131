#include "recentlist.h"

#include <QSettings>

RecentList::RecentList(const QString &arrayKey, const QString &entryKey)
    : m_arrayKey(arrayKey), m_entryKey(entryKey)
{
}

void RecentList::add(const QString &entry)
{
    const qsizetype listed = m_entries.indexOf(entry);
    if (listed >= 0) {
        m_entries.move(listed, 0);
        return;
    }
    if (m_limit <= 0) {
        m_entries.clear();
        return;
    }
    while (m_entries.size() >= m_limit)
        m_entries.removeLast();
    m_entries.prepend(entry);
}

void RecentList::load(QSettings &settings)
{
    m_entries.clear();
    const int stored = settings.beginReadArray(m_arrayKey);
    for (int i = 0; i < qMin(stored, m_limit); ++i) {
        settings.setArrayIndex(i);
        m_entries.append(settings.value(m_entryKey).toString());
    }
    settings.endArray();
}

void RecentList::save(QSettings &settings) const
{
    settings.beginWriteArray(m_arrayKey, int(m_entries.size()));
    for (int i = 0; i < m_entries.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(m_entryKey, m_entries.at(i));
    }
    settings.endArray();
}
