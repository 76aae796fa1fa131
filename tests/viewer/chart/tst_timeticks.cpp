/*
 * Tests the time-axis helpers: picking a round step, picking a unit and decimal count, formatting
 * a time, and laying out linear and logarithmic ticks. Label widths come from a fixed
 * 7-pixel-per-character measure, so spacing checks are exact. Each layout test asserts that
 * consecutive labelled ticks leave room for a label's width plus Gap pixels.
 */
#include "timeticks.h"

#include <QTest>

#include <cmath>

namespace {

// A font whose every character is 7 pixels wide.
constexpr int CharWidth = 7;
// Pixels required between the end of one label and the next labelled tick.
constexpr int Gap = 12;

int fixedWidth(const QString &text)
{
    // E.g. "100 µs" has 6 characters, so it is 42 pixels wide.
    return CharWidth * int(text.size());
}

}

class TestTimeTicks : public QObject
{
    Q_OBJECT

private slots:
    void niceStep_data();
    void niceStep();
    void formatFor_data();
    void formatFor();
    void timeText_data();
    void timeText();
    void linearTicks_data();
    void linearTicks();
    void labelsNeverOverlap();
    void logTicksTellTheRealTime();
    void logTicksStartAtZero_data();
    void logTicksStartAtZero();
};

void TestTimeTicks::niceStep_data()
{
    QTest::addColumn<double>("atLeast");
    QTest::addColumn<double>("step");
    // Each expected step is the smallest of 1, 2 or 5 times a power of ten not below atLeast: 1.1
    // gives 2, 3 gives 5, 7 gives 10, 0.013 gives 0.02.
    QTest::newRow("exactly one") << 1.0 << 1.0;
    QTest::newRow("just above one") << 1.1 << 2.0;
    QTest::newRow("three") << 3.0 << 5.0;
    QTest::newRow("seven") << 7.0 << 10.0;
    QTest::newRow("hundredths") << 0.013 << 0.02;
    QTest::newRow("large") << 190000.0 << 200000.0;
}

void TestTimeTicks::niceStep()
{
    QFETCH(double, atLeast);
    QFETCH(double, step);
    QCOMPARE(TimeTicks::niceStep(atLeast), step);
}

void TestTimeTicks::formatFor_data()
{
    QTest::addColumn<double>("magnitude");
    QTest::addColumn<double>("resolution");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("decimals");
    using TimeTicks::Unit;
    // Times are in microseconds: 12e6 is 12 s and 500 is 0.0005 s, so four decimals of seconds are
    // needed.
    QTest::newRow("seconds by half milliseconds") << 12e6 << 500.0 << int(Unit::Seconds) << 4;
    QTest::newRow("seconds by two milliseconds") << 12e6 << 2000.0 << int(Unit::Seconds) << 3;
    QTest::newRow("whole seconds") << 12e6 << 1e6 << int(Unit::Seconds) << 0;
    // 5e3 µs is 5 ms, and a 1 µs resolution is 0.001 ms, hence three decimals.
    QTest::newRow("milliseconds by microseconds") << 5e3 << 1.0 << int(Unit::Milliseconds) << 3;
    QTest::newRow("microseconds by half") << 800.0 << 0.5 << int(Unit::Microseconds) << 1;
    QTest::newRow("microseconds by hundreds") << 800.0 << 100.0 << int(Unit::Microseconds) << 0;
    // 0.5 µs is 500 ns and 0.05 µs is 50 ns, a whole number of nanoseconds.
    QTest::newRow("nanoseconds") << 0.5 << 0.05 << int(Unit::Nanoseconds) << 0;
    // A coarse resolution decides the unit of a small time.
    QTest::newRow("zero at a millisecond a pixel") << 0.0 << 1000.0 << int(Unit::Milliseconds) << 0;
}

void TestTimeTicks::formatFor()
{
    QFETCH(double, magnitude);
    QFETCH(double, resolution);
    QFETCH(int, unit);
    QFETCH(int, decimals);
    const TimeTicks::TimeFormat format = TimeTicks::formatFor(magnitude, resolution);
    QCOMPARE(int(format.unit), unit);
    QCOMPARE(format.decimals, decimals);
}

void TestTimeTicks::timeText_data()
{
    QTest::addColumn<double>("time");
    QTest::addColumn<double>("resolution");
    QTest::addColumn<QString>("text");
    QTest::newRow("seconds") << 1.5e6 << 1e5 << QStringLiteral("1.5 s");
    QTest::newRow("negative microseconds") << -40.0 << 1.0 << QStringLiteral("-40 µs");
    // -0.2 µs rounds to zero at whole microseconds and must print without a sign.
    QTest::newRow("no minus zero") << -0.2 << 1.0 << QStringLiteral("0 µs");
    QTest::newRow("milliseconds to the microsecond") << 12345.0 << 1.0 << QStringLiteral("12.345 ms");
    // 0.25 µs is 250 ns; the 0.001 µs resolution is one nanosecond.
    QTest::newRow("nanoseconds") << 0.25 << 0.001 << QStringLiteral("250 ns");
}

void TestTimeTicks::timeText()
{
    QFETCH(double, time);
    QFETCH(double, resolution);
    QFETCH(QString, text);
    QCOMPARE(TimeTicks::readableTime(time, resolution), text);
}

void TestTimeTicks::linearTicks_data()
{
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("step");
    QTest::addColumn<QString>("firstLabel");
    QTest::addColumn<QString>("secondLabel");

    // "500 ns", the widest label, needs 54 pixels: 100 ns apart.
    QTest::newRow("nanoseconds") << 0.0 << 0.5 << 1000.0 << 0.1 << "0 ns" << "100 ns";
    // scale is pixels per microsecond: "500 µs" takes 42 pixels plus the 12-pixel gap, 54 µs at 1
    // pixel a µs, and the next round step is 100.
    QTest::newRow("microseconds") << 0.0 << 500.0 << 1.0 << 100.0 << "0 µs" << "100 µs";
    // "40 ms" takes 35 + 12 = 47 pixels, which at 0.02 pixels a µs is 2350 µs, rounded up to a 5
    // ms step.
    QTest::newRow("milliseconds") << 0.0 << 40e3 << 0.02 << 5000.0 << "0 ms" << "5 ms";
    QTest::newRow("seconds") << 0.0 << 12e6 << 1e-4 << 1e6 << "0 s" << "1 s";
    // Deep into a long trace: seconds with the decimals the step needs.
    QTest::newRow("microseconds at 7 s") << 7e6 << 7e6 + 1000 << 1.0 << 100.0 << "7.0000 s" << "7.0001 s";
    // The first tick is the first multiple of the step in view.
    QTest::newRow("scrolled") << 130.0 << 630.0 << 1.0 << 100.0 << "200 µs" << "300 µs";
}

void TestTimeTicks::linearTicks()
{
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(double, scale);
    QFETCH(double, step);
    QFETCH(QString, firstLabel);
    QFETCH(QString, secondLabel);
    // Arguments: visible range in microseconds, pixels per microsecond, the width function and the
    // gap.
    const TimeTicks::Ticks ticks = TimeTicks::linearTicks(from, to, scale, fixedWidth, Gap);
    QCOMPARE(ticks.step, step);
    QVERIFY(ticks.labelled.size() >= 2);
    QCOMPARE(ticks.labelled[0].label, firstLabel);
    QCOMPARE(ticks.labelled[1].label, secondLabel);
    // Minor ticks must exist and lie within the view, its ends included.
    QVERIFY(!ticks.minor.empty());
    for (double minor : ticks.minor)
        QVERIFY(minor >= from && minor <= to);
}

// At every zoom from a view of hours to a nanosecond a pixel, over 1200
// pixels anywhere in the first hour: labels in view, each ending a gap
// before the next tick, and no two alike.
void TestTimeTicks::labelsNeverOverlap()
{
    constexpr double Width = 1200;
    // scale grows by 1.7 per pass from 1e-7 to 1000 pixels a µs, about 44 zoom levels; at 1e-7 the
    // 1200 pixels span 1.2e10 µs, over three hours.
    for (double scale = 1e-7; scale <= 1000; scale *= 1.7) {
        // Three starting points: time 0, an uneven 12345 µs, and half an hour (3.6e9 µs is one
        // hour).
        for (double from : {0.0, 12345.0, 3.6e9 / 2}) {
            const double to = from + Width / scale;
            const TimeTicks::Ticks ticks = TimeTicks::linearTicks(from, to, scale, fixedWidth, Gap);
            const QString where = QStringLiteral("scale %1 from %2").arg(scale).arg(from);
            QVERIFY2(!ticks.labelled.empty(), qPrintable(where));
            for (std::size_t i = 0; i + 1 < ticks.labelled.size(); ++i) {
                const TimeTicks::Tick &tick = ticks.labelled[i];
                const TimeTicks::Tick &next = ticks.labelled[i + 1];
                // The pixel distance between neighbouring ticks must cover the left label plus the
                // gap.
                QVERIFY2((next.position - tick.position) * scale >= fixedWidth(tick.label) + Gap, qPrintable(where));
                // Neighbouring labels must differ, which fails if the format shows too few
                // decimals for the step.
                QVERIFY2(tick.label != next.label, qPrintable(where + QStringLiteral(": ") + tick.label));
            }
        }
    }
}

void TestTimeTicks::logTicksTellTheRealTime()
{
    // A position p lies at e^p µs.
    const auto timeAt = [](double position) { return std::exp(position); };
    // Positions 0 to 20 at 50 pixels a unit make a 1000-pixel axis running from 1 µs to e^20 µs.
    const TimeTicks::Ticks ticks = TimeTicks::logTicks(0, 20, 50, timeAt, fixedWidth, Gap);
    QVERIFY(ticks.labelled.size() >= 5);
    for (std::size_t i = 0; i + 1 < ticks.labelled.size(); ++i) {
        const TimeTicks::Tick &tick = ticks.labelled[i];
        QVERIFY((ticks.labelled[i + 1].position - tick.position) * 50 >= fixedWidth(tick.label) + Gap);
    }
    const auto at10 = std::find_if(ticks.labelled.begin(), ticks.labelled.end(),
                                   [](const TimeTicks::Tick &tick) { return tick.position == 10; });
    QVERIFY(at10 != ticks.labelled.end());
    // e^10 is about 22026 µs, printed as 22.0 ms.
    QCOMPARE(at10->label, QStringLiteral("22.0 ms"));
}

// A chart's logarithmic axis begins at the trace's start, time 0: its label
// reads in the unit of the range's end, not in nanoseconds.
void TestTimeTicks::logTicksStartAtZero_data()
{
    QTest::addColumn<double>("endTime");
    QTest::addColumn<QString>("zero");
    QTest::newRow("seconds") << 12e6 << QStringLiteral("0 s");
    QTest::newRow("milliseconds") << 40e3 << QStringLiteral("0 ms");
    QTest::newRow("microseconds") << 400.0 << QStringLiteral("0 µs");
}

void TestTimeTicks::logTicksStartAtZero()
{
    QFETCH(double, endTime);
    QFETCH(QString, zero);
    // Positions 0 to 100 stand for times 0 to endTime, growing as a square.
    const auto timeAt = [endTime](double position) { return endTime * position * position / 1e4; };
    const TimeTicks::Ticks ticks = TimeTicks::logTicks(0, 100, 10, timeAt, fixedWidth, Gap);
    QVERIFY(ticks.labelled.size() >= 2);
    // The first label sits at position 0, where the time is exactly 0.
    QCOMPARE(ticks.labelled.front().position, 0.0);
    QCOMPARE(ticks.labelled.front().label, zero);
}

QTEST_MAIN(TestTimeTicks)
#include "tst_timeticks.moc"
