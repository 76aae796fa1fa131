/*
 * Checks ItemTree's event handling on a shown tree holding a parent with one child and a second
 * top-level item, watched by QAbstractItemModelTester. Context menu events, double clicks and key
 * presses are handed to the itemTree_* signals: a double click must neither toggle expansion nor
 * emit itemDoubleClicked, while a key press is signalled before the tree's own handling moves the
 * cursor.
 */
#include "itemtree.h"

#include <QAbstractItemModelTester>
#include <QContextMenuEvent>
#include <QSignalSpy>
#include <QTest>

class TestItemTree : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void contextMenuGoesToTheSignalOnly();
    void doubleClickNeitherExpandsNorCollapses();
    void keysReachTheSignalBeforeTheTree();

private:
    std::unique_ptr<ItemTree> m_tree;
    // Reports any inconsistency in the tree's model as a test failure; cleanup() resets it before
    // the tree whose model it watches.
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    QTreeWidgetItem *m_parent = nullptr;
    QTreeWidgetItem *m_child = nullptr;
};

void TestItemTree::init()
{
    m_tree = std::make_unique<ItemTree>();
    m_tester = std::make_unique<QAbstractItemModelTester>(m_tree->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    m_parent = new QTreeWidgetItem(m_tree.get(), QStringList(QStringLiteral("parent")));
    m_child = new QTreeWidgetItem(m_parent, QStringList(QStringLiteral("child")));
    // The second top-level item is where Down from the parent lands, since the parent starts
    // collapsed.
    new QTreeWidgetItem(m_tree.get(), QStringList(QStringLiteral("below")));
    m_tree->resize(300, 200);
    m_tree->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_tree.get()));
}

void TestItemTree::cleanup()
{
    m_tester.reset();
    m_tree.reset();
}

void TestItemTree::contextMenuGoesToTheSignalOnly()
{
    QList<QContextMenuEvent *> received;
    connect(m_tree.get(), &ItemTree::itemTree_contextMenu, this, [&received](QContextMenuEvent *event) { received.append(event); });
    const QPoint where = m_tree->visualItemRect(m_parent).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, where, m_tree->viewport()->mapToGlobal(where));
    QCoreApplication::sendEvent(m_tree->viewport(), &event);
    // The signal must carry the very event sent, exactly once.
    QCOMPARE(received, QList<QContextMenuEvent *>{&event});
}

void TestItemTree::doubleClickNeitherExpandsNorCollapses()
{
    QList<Qt::KeyboardModifiers> received;
    connect(m_tree.get(), &ItemTree::itemTree_doubleClicked, this, [&received](QMouseEvent *event) { received.append(event->modifiers()); });
    QSignalSpy activated(m_tree.get(), &QTreeWidget::itemDoubleClicked);
    const QPoint where = m_tree->visualItemRect(m_parent).center();

    // A double click on the collapsed parent with Control held leaves it collapsed; once expanded,
    // a plain double click leaves it expanded.
    QTest::mouseDClick(m_tree->viewport(), Qt::LeftButton, Qt::ControlModifier, where);
    QVERIFY(!m_parent->isExpanded());
    m_parent->setExpanded(true);
    QTest::mouseDClick(m_tree->viewport(), Qt::LeftButton, Qt::NoModifier, where);
    QVERIFY(m_parent->isExpanded());

    QCOMPARE(received, (QList<Qt::KeyboardModifiers>{Qt::ControlModifier, Qt::NoModifier}));
    // Both double clicks reach the custom signal with their modifiers, and neither emits
    // itemDoubleClicked.
    QCOMPARE(activated.size(), 0);
}

void TestItemTree::keysReachTheSignalBeforeTheTree()
{
    m_tree->setCurrentItem(m_parent);
    QTreeWidgetItem *currentWhenSignalled = nullptr;
    int key = 0;
    connect(m_tree.get(), &ItemTree::itemTree_keyPressed, this, [&](QKeyEvent *event) {
        currentWhenSignalled = m_tree->currentItem();
        key = event->key();
    });

    // The tree's own handling still runs: Down moves the cursor afterwards.
    QTest::keyClick(m_tree.get(), Qt::Key_Down);
    QCOMPARE(key, int(Qt::Key_Down));
    // The parent was still current when the signal fired, so the signal comes before the tree's
    // own key handling.
    QCOMPARE(currentWhenSignalled, m_parent);
    QCOMPARE(m_tree->currentItem(), m_tree->topLevelItem(1));
}

QTEST_MAIN(TestItemTree)
#include "tst_itemtree.moc"
