/*
 * Checks RecentList on its own. The list holds strings with the most recent first, up to a limit.
 * add() is driven from a table of limit, starting list, new entry and expected list. load() and
 * save() are run against INI files in a temporary directory. The tests expect the limit to bound
 * add() and load(), while save() writes whatever entries the list already holds.
 */
#include "recentlist.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class TestRecentList : public QObject
{
    Q_OBJECT

private slots:
    void add_data();
    void add();
    void loadStopsAtTheLimit();
    void saveWritesEveryEntry();

private:
    // Every store is a file inside m_dir, so it is removed along with the test object; the name
    // only keeps the tests' files apart.
    QString storePath(const QString &name) const { return m_dir.filePath(name + QStringLiteral(".ini")); }

    QTemporaryDir m_dir;
};

void TestRecentList::add_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QStringList>("after");

    // Each row gives the limit in force for the single add(), the list before it, the added text
    // and the exact list expected after it.
    QTest::newRow("new entry on top") << 5 << QStringList{"b", "a"} << "c" << QStringList{"c", "b", "a"};
    QTest::newRow("full list drops the oldest") << 3 << QStringList{"c", "b", "a"} << "d" << QStringList{"d", "c", "b"};
    QTest::newRow("listed entry moves up, nothing dropped")
        << 3 << QStringList{"c", "b", "a"} << "a" << QStringList{"a", "c", "b"};
    QTest::newRow("top entry stays") << 3 << QStringList{"c", "b"} << "c" << QStringList{"c", "b"};
    // The list holds three entries but the limit is two, so after adding "d" only "c" survives
    // below it: d, c.
    QTest::newRow("lowered limit cuts before adding") << 2 << QStringList{"c", "b", "a"} << "d" << QStringList{"d", "c"};
    QTest::newRow("limit 0 keeps the list empty") << 0 << QStringList{"b", "a"} << "c" << QStringList{};
    // Paths differing only in letter case count as two entries, so the new one goes on top and the
    // old one stays.
    QTest::newRow("same text only") << 5 << QStringList{"/p/a.trace"} << "/p/A.trace"
                                    << QStringList{"/p/A.trace", "/p/a.trace"};
}

void TestRecentList::add()
{
    QFETCH(int, limit);
    QFETCH(QStringList, before);
    QFETCH(QString, entry);
    QFETCH(QStringList, after);

    RecentList list(QStringLiteral("recent"), QStringLiteral("path"));
    // The limit equals the starting size so filling never drops anything. Entries are added from
    // last to first because add() puts each on top: for {"b", "a"} adding "a" then "b" yields b,
    // a.
    list.setLimit(before.size());
    for (auto it = before.crbegin(); it != before.crend(); ++it)
        list.add(*it);
    // Guards the setup, so a failure in the second comparison reflects the single add() and not
    // the filling.
    QCOMPARE(list.entries(), before);

    list.setLimit(limit);
    list.add(entry);
    QCOMPARE(list.entries(), after);
}

void TestRecentList::loadStopsAtTheLimit()
{
    QSettings store(storePath(QStringLiteral("load")), QSettings::IniFormat);
    // Writes a four-entry array n0..n3 under the same array name and entry key the list is built
    // with below.
    store.beginWriteArray(QStringLiteral("application/recent_nodes"));
    for (int i = 0; i < 4; ++i) {
        store.setArrayIndex(i);
        store.setValue(QStringLiteral("node"), QStringLiteral("n%1").arg(i));
    }
    store.endArray();

    RecentList list(QStringLiteral("application/recent_nodes"), QStringLiteral("node"));
    list.setLimit(2);
    // With limit 2 only indices 0 and 1 are read, so the front of the stored array is the most
    // recent end.
    list.load(store);
    QCOMPARE(list.entries(), (QStringList{"n0", "n1"}));
    list.setLimit(10);
    // Loading again with limit 10 yields four entries, not six, so load() replaces the list rather
    // than appending to it.
    list.load(store);
    QCOMPARE(list.entries(), (QStringList{"n0", "n1", "n2", "n3"}));

    // Another array name finds nothing in the same file, so each list reads only its own array.
    RecentList other(QStringLiteral("application/recent_projects"), QStringLiteral("project"));
    other.setLimit(10);
    other.load(store);
    QVERIFY(other.entries().isEmpty());
}

void TestRecentList::saveWritesEveryEntry()
{
    RecentList list(QStringLiteral("application/recent_projects"), QStringLiteral("project"));
    list.setLimit(3);
    for (const char *path : {"/a", "/b", "/c"})
        list.add(QString::fromLatin1(path));
    // Lowering the limit to 1 before save() still writes all three entries, so setLimit() alone
    // does not cut the list.
    list.setLimit(1);
    QSettings store(storePath(QStringLiteral("save")), QSettings::IniFormat);
    list.save(store);

    // Index 0 holds "/c", the last added, and index 2 holds "/a", matching the order load() reads
    // back.
    QCOMPARE(store.beginReadArray(QStringLiteral("application/recent_projects")), 3);
    store.setArrayIndex(0);
    QCOMPARE(store.value(QStringLiteral("project")).toString(), QStringLiteral("/c"));
    store.setArrayIndex(2);
    QCOMPARE(store.value(QStringLiteral("project")).toString(), QStringLiteral("/a"));
    store.endArray();
}

QTEST_MAIN(TestRecentList)
#include "tst_recentlist.moc"
