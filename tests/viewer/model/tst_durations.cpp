/*
 * Checks the duration statistics and the histogram over timed items. summarizeDurations is checked
 * for its count, total, extremes, lower-middle median, nearest-rank 95th percentile and average,
 * and for the item behind each value. niceWidthAtLeast is checked for how it rounds a bin width
 * up, and makeHistogram for its edges, members, fullest bin and largest item. Each _data slot
 * fills the columns that the slot of the same name fetches row by row. Expected items are
 * positions in the lengths list, and describe turns a histogram into strings so that one
 * comparison covers every bin.
 */
#include "durationsummary.h"
#include "histogram.h"

#include <QTest>

#include <numeric>

namespace {

// Items numbered by their position, as a caller's slice indices would be.
std::vector<TimedItem> itemsOf(const QList<qint64> &lengths)
{
    std::vector<TimedItem> items;
    // The item number is the index, so {40, 10} becomes the items (40, 0) and (10, 1).
    for (qint32 i = 0; i < lengths.size(); ++i)
        items.push_back({lengths[i], i});
    return items;
}

// Each bin as "lower-upper:items", items separated by commas.
QStringList describe(const Histogram &histogram)
{
    QStringList bins;
    for (int bin = 0; bin < histogram.bins(); ++bin) {
        QStringList items;
        // binBegin has one more entry than there are bins: the items of bin b are
        // members[binBegin[b]] up to, but not including, members[binBegin[b + 1]].
        for (qint32 i = histogram.binBegin[std::size_t(bin)]; i < histogram.binBegin[std::size_t(bin) + 1]; ++i)
            items << QString::number(histogram.members[std::size_t(i)]);
        // Lower edges are inclusive and upper edges exclusive. An empty bin prints nothing after
        // the colon, as in "20-30:".
        bins << QStringLiteral("%1-%2:%3")
                    .arg(histogram.lowerEdge(bin))
                    .arg(histogram.upperEdge(bin))
                    .arg(items.join(QLatin1Char(',')));
    }
    return bins;
}

}

class TestDurations : public QObject
{
    Q_OBJECT

private slots:
    void summary_data();
    void summary();
    void emptySummary();
    void niceWidths_data();
    void niceWidths();
    void histogram_data();
    void histogram();
    void histogramBinOf();
};

void TestDurations::summary_data()
{
    QTest::addColumn<QList<qint64>>("lengths");
    QTest::addColumn<qint64>("min");
    QTest::addColumn<qint64>("median");
    QTest::addColumn<qint64>("p95");
    QTest::addColumn<qint64>("max");
    QTest::addColumn<double>("average");
    QTest::addColumn<QList<qint32>>("items");   // min, median, p95, max

    QTest::newRow("one") << QList<qint64>{7} << 7ll << 7ll << 7ll << 7ll << 7.0 << QList<qint32>{0, 0, 0, 0};
    // Sorted, the lengths are 10, 20, 30, 40. The lower middle is 20, at position 3. The 95th
    // percentile's rank, 3.8, rounds up to 4, which is 40, at position 0.
    QTest::newRow("even count takes the lower middle")
        << QList<qint64>{40, 10, 30, 20} << 10ll << 20ll << 40ll << 40ll << 25.0 << QList<qint32>{1, 3, 0, 0};
    // Sorted, the lengths are 1, 3, 5, 7, 9. The median 5 is at position 0, and rank 5 of 5 (4.75
    // rounded up) gives 9, at position 2.
    QTest::newRow("odd count") << QList<qint64>{5, 1, 9, 3, 7} << 1ll << 5ll << 9ll << 9ll << 5.0
                               << QList<qint32>{1, 0, 2, 2};
    // Nearest rank: the 95th percentile of 20 values is the 19th smallest.
    QList<qint64> twenty;
    // The values run from 200 down to 10, so the value v * 10 sits at position 20 - v. The median
    // 100 (10th smallest) is at position 10, the 95th percentile 190 at position 1, and the
    // minimum 10 at position 19.
    for (qint64 v = 20; v >= 1; --v)
        twenty << v * 10;
    QTest::newRow("twenty") << twenty << 10ll << 100ll << 190ll << 200ll << 105.0 << QList<qint32>{19, 10, 1, 0};
    // Of equal extremes the earliest item is named.
    QTest::newRow("ties") << QList<qint64>{3, 8, 3, 8} << 3ll << 3ll << 8ll << 8ll << 5.5
                          << QList<qint32>{0, -1, -1, 1};
}

void TestDurations::summary()
{
    QFETCH(QList<qint64>, lengths);
    QFETCH(QList<qint32>, items);
    std::vector<TimedItem> input = itemsOf(lengths);
    const DurationSummary s = summarizeDurations(input);

    QCOMPARE(s.count, qint64(lengths.size()));
    QTEST(s.min, "min");
    QTEST(s.median, "median");
    QTEST(s.p95, "p95");
    QTEST(s.max, "max");
    QTEST(s.average, "average");
    QCOMPARE(s.total, std::accumulate(lengths.begin(), lengths.end(), qint64(0)));
    QCOMPARE(s.minItem, items[0]);
    QCOMPARE(s.maxItem, items[3]);
    // A percentile's item is one whose length it is (ties leave the choice open).
    QCOMPARE(lengths[s.medianItem], s.median);
    QCOMPARE(lengths[s.p95Item], s.p95);
    // A -1 in the expected items leaves that percentile's item open, as in the ties row, where 3
    // and 8 each occur twice. For such a row only the length checks above apply.
    if (items[1] >= 0)
        QCOMPARE(s.medianItem, items[1]);
    if (items[2] >= 0)
        QCOMPARE(s.p95Item, items[2]);
}

void TestDurations::emptySummary()
{
    std::vector<TimedItem> none;
    // An empty input is a case of its own: there is no count to divide by, yet the average must
    // come out as 0.0, and the items are -1 because there is none to name.
    const DurationSummary s = summarizeDurations(none);
    QCOMPARE(s.count, 0);
    QCOMPARE(s.total, 0);
    QCOMPARE(s.average, 0.0);
    QCOMPARE(s.maxItem, -1);
    QCOMPARE(s.medianItem, -1);
}

void TestDurations::niceWidths_data()
{
    QTest::addColumn<qint64>("width");
    QTest::addColumn<qint64>("nice");

    // Widths go up through 1, 2 and 5 times powers of ten. A width already on that scale stays, as
    // 50 does, and zero rounds up to 1.
    QTest::newRow("none") << 0ll << 1ll;
    QTest::newRow("one") << 1ll << 1ll;
    QTest::newRow("three") << 3ll << 5ll;
    QTest::newRow("six") << 6ll << 10ll;
    QTest::newRow("eleven") << 11ll << 20ll;
    QTest::newRow("exact 50") << 50ll << 50ll;
    QTest::newRow("just above 500") << 501ll << 1000ll;
    QTest::newRow("billions") << 3000000001ll << 5000000000ll;
}

void TestDurations::niceWidths()
{
    QFETCH(qint64, width);
    QTEST(niceWidthAtLeast(width), "nice");
}

void TestDurations::histogram_data()
{
    QTest::addColumn<QList<qint64>>("lengths");
    QTest::addColumn<int>("maxBins");
    QTest::addColumn<QStringList>("bins");
    QTest::addColumn<qint32>("fullestBin");
    QTest::addColumn<qint32>("largestItem");

    QTest::newRow("no items") << QList<qint64>{} << 10 << QStringList{} << -1 << -1;
    QTest::newRow("all equal") << QList<qint64>{7, 7, 7} << 10 << QStringList{"7-8:0,1,2"} << 0 << 0;
    // Range 14 into 5 bins needs width 3, which is not nice: 5 it is, from 0.
    QTest::newRow("edges at multiples of the width")
        << QList<qint64>{17, 3, 9, 10, 4} << 5 << QStringList{"0-5:1,4", "5-10:2", "10-15:3", "15-20:0"} << 0 << 0;
    // 0..99 fit ten bins of 10 exactly.
    QTest::newRow("exact fit") << QList<qint64>{0, 99, 10, 19, 55} << 10
                               << QStringList{"0-10:0", "10-20:2,3", "20-30:", "30-40:", "40-50:", "50-60:4", "60-70:",
                                              "70-80:", "80-90:", "90-100:1"}
                               << 1 << 1;
    // Width 2 would start at 8 and need 3 bins to reach 12: the next nice width.
    QTest::newRow("range straddles an edge") << QList<qint64>{9, 12} << 2 << QStringList{"5-10:0", "10-15:1"} << 0 << 1;
    // 9 and 10 in one bin: widths 2, 5 and 10 all put an edge between them.
    QTest::newRow("one bin") << QList<qint64>{9, 10} << 1 << QStringList{"0-20:0,1"} << 0 << 1;
    // A maxBins of 0 counts as 1. To hold 1 to 4 in one bin from 0, the width must be 5.
    QTest::newRow("no bins asked reads as one") << QList<qint64>{1, 4} << 0 << QStringList{"0-5:0,1"} << 0 << 1;
    // For 4 bins the width needed is above 250000000. A width of 200000000 would take six bins
    // from 0 to reach 1000000000, so 500000000 is used and gives three bins. Bin 2 holds both
    // maxima, and item 1, the first of them, is named largest.
    QTest::newRow("equal largest names the first")
        << QList<qint64>{30, 1000000000, 1000000000} << 4
        << QStringList{"0-500000000:0", "500000000-1000000000:", "1000000000-1500000000:1,2"} << 2 << 1;
}

void TestDurations::histogram()
{
    QFETCH(QList<qint64>, lengths);
    QFETCH(int, maxBins);
    const Histogram h = makeHistogram(itemsOf(lengths), maxBins);

    QTEST(describe(h), "bins");
    QTEST(h.fullestBin, "fullestBin");
    QTEST(h.largestItem, "largestItem");
    QVERIFY(h.bins() <= std::max(maxBins, 1));
}

void TestDurations::histogramBinOf()
{
    const Histogram h = makeHistogram(itemsOf({12, 37}), 3);   // width 10: 10-20, 20-30, 30-40
    QCOMPARE(h.binWidth, 10);
    // binOf gives -1 below the first lower edge and from the last upper edge on. Each bin includes
    // its lower edge, so 10 and 39 fall in the first and last bins.
    QCOMPARE(h.binOf(9), -1);
    QCOMPARE(h.binOf(10), 0);
    QCOMPARE(h.binOf(29), 1);
    QCOMPARE(h.binOf(39), 2);
    QCOMPARE(h.binOf(40), -1);
    QCOMPARE(h.count(0), 1);
    QCOMPARE(h.count(1), 0);
}

QTEST_APPLESS_MAIN(TestDurations)
#include "tst_durations.moc"
