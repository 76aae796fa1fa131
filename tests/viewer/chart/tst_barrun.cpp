/*
 * Checks that a BarRun, which collects bars and draws them in one go, paints exactly the pixels of
 * drawing each bar alone: its connector, a fill with barBrush and a black outline. It also checks
 * that fits refuses a bar overlapping the last one added, and that after draw a bar to the left of
 * that one fits again.
 */
#include "barrun.h"

#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

struct Bar
{
    QRect rect;
    int colourClass;
    std::optional<QLine> connector;
};

// Bars along one row (top 20, bottom 35) from widths and gaps; every third
// bar is a task switch with a connector up or down to another row.
std::vector<Bar> barsOf(const QList<int> &widths, const QList<int> &gaps)
{
    std::vector<Bar> bars;
    // Starting at -2 puts the first bar partly off the image's left edge, so clipped bars are
    // compared too.
    int x = -2;
    for (int i = 0; i < widths.size(); ++i) {
        // The corner form is inclusive, so a width w ends at x + w - 1 and a width 0 gives an
        // empty rectangle.
        const QRect rect(QPoint(x, 20), QPoint(x + widths[i] - 1, 35));
        std::optional<QLine> connector;
        if (i % 3 == 0)
            connector = QLine(x, 20, x, i % 2 ? 2 : 55);
        // Switches use colour class 0; the others use 1 or 2 by the parity of their index.
        bars.push_back({rect, i % 3 == 0 ? 0 : 1 + i % 2, connector});
        // Gaps are taken in turn, repeating the list.
        x += widths[i] + gaps[i % gaps.size()];
    }
    return bars;
}

QImage blank()
{
    // A grey background, so both the black outlines and the brush fills differ from it.
    QImage image(240, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xc0, 0xc0, 0xc0));
    return image;
}

}

class TestBarRun : public QObject
{
    Q_OBJECT

private slots:
    void sameAsOneByOne_data();
    void sameAsOneByOne();
    void overlappingBarDoesNotFit();
};

void TestBarRun::sameAsOneByOne_data()
{
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<QList<int>>("gaps");
    QTest::addColumn<bool>("gradient");

    const QList<int> mixed{1, 2, 0, 5, 3, 0, 1, 8, 2, 1, 0, 13, 4, 1, 1, 6, 0, 2, 9, 3};
    QTest::newRow("touching, flat") << mixed << QList<int>{0} << false;
    QTest::newRow("touching, gradient") << mixed << QList<int>{0} << true;
    QTest::newRow("gaps, flat") << mixed << QList<int>{1, 0, 3} << false;
    QTest::newRow("gaps, gradient") << mixed << QList<int>{2, 0} << true;
    QTest::newRow("zero widths") << QList<int>{0, 0, 1, 0, 0, 0, 2, 0} << QList<int>{1} << false;
}

void TestBarRun::sameAsOneByOne()
{
    QFETCH(QList<int>, widths);
    QFETCH(QList<int>, gaps);
    QFETCH(bool, gradient);
    const std::vector<Bar> bars = barsOf(widths, gaps);

    QImage oneByOne = blank();
    {
        QPainter painter(&oneByOne);
        for (const Bar &bar : bars) {
            painter.setPen(Qt::black);
            if (bar.connector)
                painter.drawLine(*bar.connector);
            painter.fillRect(bar.rect, barBrush(bar.colourClass, gradient, bar.rect));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(bar.rect);
        }
    }
    QImage together = blank();
    {
        QPainter painter(&together);
        BarRun run;
        for (const Bar &bar : bars) {
            // Each bar starts at or after the previous one's right edge plus one, so none overlaps
            // and each must fit.
            QVERIFY(run.fits(bar.rect));
            run.add(bar.rect, bar.colourClass, bar.connector);
        }
        run.draw(painter, gradient);
    }
    QCOMPARE(together, oneByOne);
}

void TestBarRun::overlappingBarDoesNotFit()
{
    BarRun run;
    run.add(QRect(QPoint(10, 0), QPoint(19, 15)), 1, std::nullopt);
    QVERIFY(run.fits(QRect(QPoint(20, 0), QPoint(25, 15))));
    // Left 20 is just past the earlier bar's right edge, 19, and fits; left 19 shares a column
    // with it.
    QVERIFY(!run.fits(QRect(QPoint(19, 0), QPoint(25, 15))));
    QImage image = blank();
    QPainter painter(&image);
    run.draw(painter, false);
    QVERIFY(run.fits(QRect(QPoint(0, 0), QPoint(5, 15))));
}

QTEST_MAIN(TestBarRun)
#include "tst_barrun.moc"
