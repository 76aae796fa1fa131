#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

#include <functional>

class QMenu;
class QSettings;

// Recently opened paths, most recent first, kept in the settings store as an
// array: arrayKey with one entryKey value per entry. The list holds at most
// limit entries: loading reads no more, and adding drops the oldest.
class RecentList
{
public:
    RecentList(const QString &arrayKey, const QString &entryKey);

    const QStringList &entries() const { return m_entries; }
    int limit() const { return m_limit; }
    // Takes effect at the next add or load.
    void setLimit(int limit) { m_limit = limit; }

    // Moves a listed entry to the top; otherwise puts it on top and drops
    // the oldest entries beyond the limit. A limit of 0 keeps the list empty.
    void add(const QString &entry);

    // Replaces the entries with the first stored ones, at most limit.
    void load(QSettings &settings);
    // Writes every entry, whatever the limit.
    void save(QSettings &settings) const;

private:
    QString m_arrayKey;
    QString m_entryKey;
    int m_limit = 0;
    QStringList m_entries;
};

// A recent list shown in a menu: one entry per path with the list's icon,
// most recent first. The limit is asked for at each load and add, so a
// changed setting applies from then on; the list lives in the application's
// settings store.
class RecentMenu
{
public:
    // limitId names the setting that holds the limit; the menu's entries
    // belong to the menu's parent, as the menu does.
    RecentMenu(const RecentList &list, const QString &limitId, std::function<int()> limit, const QIcon &icon,
               QMenu *menu);

    QMenu *menu() const { return m_menu; }
    const QStringList &entries() const { return m_list.entries(); }

    void load();
    void save() const;
    void add(const QString &entry);
    // A changed limit cuts the menu at once; the store keeps what was listed
    // until the lists are saved again. Other settings change nothing.
    void settingChanged(const QString &id);

private:
    void show();

    RecentList m_list;
    QString m_limitId;
    std::function<int()> m_limit;
    QIcon m_icon;
    QMenu *m_menu;
};
