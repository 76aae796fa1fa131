#pragma once

#include <QString>

#include <functional>
#include <vector>

// Ticks and labels of the time ruler, and the texts of times and durations,
// as plain functions. Times are µs.
namespace TimeTicks {

enum class Unit { Nanoseconds, Microseconds, Milliseconds, Seconds };

struct TimeFormat
{
    Unit unit = Unit::Microseconds;
    int decimals = 0;
};

// The unit that reads a time of the given size best (s from one second, ms
// from one millisecond, µs from one microsecond, ns below), with enough
// decimals to tell apart two times resolution apart. Both are µs, >= 0.
TimeFormat formatFor(double magnitude, double resolution);

// "1.25 ms", "-40 µs": the number in the format's unit, a blank, the unit.
QString timeText(double time, const TimeFormat &format);

// A time shown as precisely as resolution asks: timeText with
// formatFor(|time|, resolution).
QString readableTime(double time, double resolution);

// The smallest of 1, 2 and 5 times a power of ten that is at least atLeast
// (> 0).
double niceStep(double atLeast);

struct Tick
{
    double position;   // axis units
    QString label;
};

struct Ticks
{
    double step = 0;                // between labelled ticks, axis units
    std::vector<Tick> labelled;
    std::vector<double> minor;      // unlabelled ticks between them
};

// Measures a label in pixels.
using TextWidth = std::function<int(const QString &)>;

// Ticks over the axis positions [from, to] at scale pixels per unit, each
// label standing right of its tick: the step is the smallest of the 1-2-5
// series for which every label plus gap pixels fits before the next tick.
// Linear axis: a label is the position itself, in the unit that suits the
// larger end of the range, with the decimals the step needs.
Ticks linearTicks(double from, double to, double scale, const TextWidth &width, int gap);

// The same for the logarithmic axis, where timeAt gives the real time at a
// position; labels show that time with three significant digits, a zero
// time in the unit of the range's end.
Ticks logTicks(double from, double to, double scale, const std::function<double(double)> &timeAt,
               const TextWidth &width, int gap);

}
