#pragma once

#include <QString>
#include <QStringList>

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
