/*
 * Tests ViewNumbering, which keeps the numbers of one project's views: a lone view has 0, meaning
 * no number, and two or more views are numbered from 1. openApart returns the new view's number
 * and may renumber the others, so opening a second view beside {0} gives 2 and turns the 0 into 1.
 * The list given to the constructor in the close rows already lacks the closed number; close()
 * then closes the gap, so {2, 3} after closing 1 becomes {1, 2}, and {2} after closing 1 becomes
 * the lone view {0}.
 */
#include "viewnumbering.h"

#include <QTest>

class TestViewNumbering : public QObject
{
    Q_OBJECT

private slots:
    void openApart_data();
    void openApart();
    void close_data();
    void close();
};

void TestViewNumbering::openApart_data()
{
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<int>("newView");
    QTest::addColumn<QList<int>>("after");

    QTest::newRow("first view of the project") << QList<int>{} << 0 << QList<int>{};
    QTest::newRow("second view numbers both") << QList<int>{0} << 2 << QList<int>{1};
    QTest::newRow("third view") << QList<int>{1, 2} << 3 << QList<int>{1, 2};
}

void TestViewNumbering::openApart()
{
    QFETCH(QList<int>, before);
    QFETCH(int, newView);
    QFETCH(QList<int>, after);

    ViewNumbering numbering(before);
    QCOMPARE(numbering.openApart(), newView);
    QCOMPARE(numbering.numbers(), after);
}

void TestViewNumbering::close_data()
{
    QTest::addColumn<QList<int>>("left");
    QTest::addColumn<int>("closed");
    QTest::addColumn<QList<int>>("after");

    QTest::newRow("first of three") << QList<int>{2, 3} << 1 << QList<int>{1, 2};
    QTest::newRow("middle of three") << QList<int>{1, 3} << 2 << QList<int>{1, 2};
    QTest::newRow("last of three") << QList<int>{1, 2} << 3 << QList<int>{1, 2};
    QTest::newRow("one of two leaves a lone view") << QList<int>{2} << 1 << QList<int>{0};
    QTest::newRow("the lone view") << QList<int>{} << 0 << QList<int>{};
}

void TestViewNumbering::close()
{
    QFETCH(QList<int>, left);
    QFETCH(int, closed);
    QFETCH(QList<int>, after);

    ViewNumbering numbering(left);
    numbering.close(closed);
    QCOMPARE(numbering.numbers(), after);
}

QTEST_MAIN(TestViewNumbering)
#include "tst_viewnumbering.moc"
