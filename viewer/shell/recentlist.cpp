/*
 * Keeps a most-recent-first path list capped by a limit and mirrors it into a menu's actions.
 * RecentMenu asks its limit function before each load and add, so RecentList trims against the
 * current setting, and calls show afterwards to rename, add or delete actions.
 */
#include "recentlist.h"

#include <QAction>
#include <QMenu>
#include <QSettings>

#include <utility>

RecentList::RecentList(const QString &arrayKey, const QString &entryKey)
    : m_arrayKey(arrayKey), m_entryKey(entryKey)
{
}

void RecentList::add(const QString &entry)
{
    const qsizetype listed = m_entries.indexOf(entry);
    // A listed entry is only moved, never trimmed, even if the limit has shrunk since.
    if (listed >= 0) {
        m_entries.move(listed, 0);
        return;
    }
    if (m_limit <= 0) {
        m_entries.clear();
        return;
    }
    // Trims to limit - 1 before the prepend: with limit 3 and [a, b, c], adding d drops c and
    // gives [d, a, b].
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

RecentMenu::RecentMenu(const RecentList &list, const QString &limitId, std::function<int()> limit, const QIcon &icon,
                       QMenu *menu)
    : m_list(list), m_limitId(limitId), m_limit(std::move(limit)), m_icon(icon), m_menu(menu)
{
}

void RecentMenu::load()
{
    QSettings settings;
    m_list.setLimit(m_limit());
    m_list.load(settings);
    show();
}

void RecentMenu::save() const
{
    QSettings settings;
    m_list.save(settings);
}

void RecentMenu::add(const QString &entry)
{
    m_list.setLimit(m_limit());
    m_list.add(entry);
    show();
}

void RecentMenu::settingChanged(const QString &id)
{
    if (id != m_limitId)
        return;
    // Saving first puts the whole old list in the store; load then reads back only as many entries
    // as the new limit allows.
    save();
    load();
}

// The entries are renamed in place, so that an entry being chosen lives on.
void RecentMenu::show()
{
    // Every action in the menu is taken as an entry, so the menu must hold nothing else.
    QList<QAction *> entries = m_menu->actions();
    while (entries.size() > m_list.entries().size())
        delete entries.takeLast();
    for (qsizetype i = 0; i < m_list.entries().size(); ++i) {
        if (i == entries.size()) {
            entries.append(new QAction(m_icon, QString(), m_menu->parent()));
            m_menu->addAction(entries.last());
        }
        entries.at(i)->setText(m_list.entries().at(i));
    }
}
