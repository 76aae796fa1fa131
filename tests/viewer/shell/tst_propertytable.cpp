/*
 * Checks fillPropertyTable and showProperties against a two-column QTableWidget that init builds
 * afresh for each test, with a QAbstractItemModelTester on its model so that inconsistent model
 * changes fail the test through QtTest. ListedItem answers only category 1. The tests check row
 * texts, read-only flags, icons and backgrounds, that a refill replaces old rows while the
 * headings stay, and that a category without a list leaves the table untouched.
 */
#include "propertytable.h"

#include <QAbstractItemModelTester>
#include <QTableWidget>
#include <QTest>

#include <memory>

namespace {

const QString EventIcon = QStringLiteral(":/interface/resources/event_16.png");

// Answers category 1 with the rows it is given and no other category.
class ListedItem : public TracerItem
{
public:
    explicit ListedItem(PropertyList rows) : TracerItem(PROJECT), m_rows(std::move(rows)) {}

    std::optional<PropertyList> properties(int category, int, int) override
    {
        // nullopt means no list at all for the category, which is not the same as an empty list.
        if (category != 1)
            return std::nullopt;
        return m_rows;
    }

private:
    PropertyList m_rows;
};

}

class TestPropertyTable : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rowsBecomeItems();
    void listlessCategoryLeavesTheTable();

private:
    std::unique_ptr<QTableWidget> m_table;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void TestPropertyTable::init()
{
    m_table = std::make_unique<QTableWidget>(0, 2);
    m_table->setHorizontalHeaderLabels({QStringLiteral("Property"), QStringLiteral("Value")});
    // The tester watches the table's model from the start, so every change made by the tests is
    // checked.
    m_tester = std::make_unique<QAbstractItemModelTester>(m_table->model(),
                                                          QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void TestPropertyTable::cleanup()
{
    // The tester is dropped before the table, so it never outlives the model it watches.
    m_tester.reset();
    m_table.reset();
}

void TestPropertyTable::rowsBecomeItems()
{
    fillPropertyTable(*m_table, {{QStringLiteral("Category"), QStringLiteral("TASK_EVENT"), EventIcon, {}},
                                 {QStringLiteral("Argument 1"), QStringLiteral("255"), {}, QColor(0xFF5555)},
                                 {}});
    QCOMPARE(m_table->rowCount(), 3);
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const QTableWidgetItem *label = m_table->item(row, 0);
        // Every label is dark gray, and both cells are only enabled, so neither can be selected or
        // edited.
        QCOMPARE(label->foreground(), QBrush(Qt::darkGray, Qt::SolidPattern));
        QCOMPARE(label->flags(), Qt::ItemIsEnabled);
        QCOMPARE(m_table->item(row, 1)->flags(), Qt::ItemIsEnabled);
    }
    QCOMPARE(m_table->item(0, 0)->text(), QStringLiteral("Category"));
    QCOMPARE(m_table->item(0, 1)->text(), QStringLiteral("TASK_EVENT"));
    QVERIFY(!m_table->item(0, 1)->icon().isNull());
    QVERIFY(m_table->item(1, 1)->icon().isNull());
    // A row given a colour gets it as its value's background; a row without one keeps NoBrush.
    QCOMPARE(m_table->item(1, 1)->background().color(), QColor(0xFF5555));
    QCOMPARE(m_table->item(0, 1)->background().style(), Qt::NoBrush);
    // A blank row stays blank.
    QCOMPARE(m_table->item(2, 0)->text(), QString());
    QCOMPARE(m_table->item(2, 1)->text(), QString());

    // A shorter list leaves nothing of the longer one; the headings stay.
    fillPropertyTable(*m_table, {{QStringLiteral("Name"), QStringLiteral("Worker"), {}, {}}});
    QCOMPARE(m_table->rowCount(), 1);
    QCOMPARE(m_table->item(0, 1)->text(), QStringLiteral("Worker"));
    QCOMPARE(m_table->horizontalHeaderItem(0)->text(), QStringLiteral("Property"));
}

void TestPropertyTable::listlessCategoryLeavesTheTable()
{
    ListedItem item({{QStringLiteral("Category"), QStringLiteral("PROJECT"), {}, {}}});
    showProperties(m_table.get(), item, 1, 0, 0);
    QCOMPARE(m_table->rowCount(), 1);
    // Category 2 answers nullopt, so the PROJECT row from category 1 stays.
    showProperties(m_table.get(), item, 2, 0, 0);
    QCOMPARE(m_table->rowCount(), 1);
    QCOMPARE(m_table->item(0, 1)->text(), QStringLiteral("PROJECT"));
    // A null table is accepted; the call only has to return.
    showProperties(nullptr, item, 1, 0, 0);

    ListedItem empty({});
    // An empty list, unlike no list, clears the table to zero rows.
    showProperties(m_table.get(), empty, 1, 0, 0);
    QCOMPARE(m_table->rowCount(), 0);
}

QTEST_MAIN(TestPropertyTable)
#include "tst_propertytable.moc"
