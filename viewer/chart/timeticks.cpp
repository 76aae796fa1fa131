#include "timeticks.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace TimeTicks;

// Decimals beyond a nanosecond on a seconds scale tell nothing.
constexpr int MaxDecimals = 9;
// A label on the logarithmic axis shows about three significant digits.
constexpr double LogLabelPrecision = 1e-2;
// Tolerance of the step comparisons against rounding of the logarithms.
constexpr double Slack = 1e-9;

double microsecondsPer(Unit unit)
{
    switch (unit) {
    case Unit::Nanoseconds: return 1e-3;
    case Unit::Microseconds: return 1.0;
    case Unit::Milliseconds: return 1e3;
    case Unit::Seconds: return 1e6;
    }
    return 1.0;
}

QString unitName(Unit unit)
{
    switch (unit) {
    case Unit::Nanoseconds: return QStringLiteral("ns");
    case Unit::Microseconds: return QStringLiteral("µs");
    case Unit::Milliseconds: return QStringLiteral("ms");
    case Unit::Seconds: return QStringLiteral("s");
    }
    return QString();
}

// Minor ticks between two labelled ones: fifths of 1 and 5, quarters of 2.
int minorDivisions(double step)
{
    const double mantissa = step / std::pow(10.0, std::floor(std::log10(step) + Slack));
    return std::abs(mantissa - 2.0) < 0.5 ? 4 : 5;
}

// The labelled ticks of one step over [from, to], or none when a label
// would reach the next tick; widest: the widest label plus gap.
bool placeTicks(double from, double to, double step, double scale, const std::function<QString(double)> &label,
                const TextWidth &width, int gap, Ticks &ticks, double &widest)
{
    ticks.step = step;
    ticks.labelled.clear();
    ticks.minor.clear();
    widest = 0;
    const double first = std::ceil(from / step - Slack);
    const double last = std::floor(to / step + Slack);
    for (double i = first; i <= last; ++i) {
        const double position = i * step;
        Tick tick{position, label(position)};
        widest = std::max(widest, double(width(tick.label) + gap));
        ticks.labelled.push_back(tick);
    }
    if (widest > step * scale)
        return false;
    const int divisions = minorDivisions(step);
    for (double i = first - 1; i <= last; ++i) {
        for (int d = 1; d < divisions; ++d) {
            const double position = (i + double(d) / divisions) * step;
            if (position >= from && position <= to)
                ticks.minor.push_back(position);
        }
    }
    return true;
}

Ticks ticksWithLabels(double from, double to, double scale, const std::function<QString(double, double)> &label,
                      const TextWidth &width, int gap)
{
    Ticks ticks;
    if (!(scale > 0) || !(to > from))
        return ticks;
    double atLeast = (width(QStringLiteral("0")) + gap) / scale;
    // Each round takes a greater step, so a few rounds settle it.
    for (int round = 0; round < 64; ++round) {
        const double step = niceStep(atLeast);
        double widest = 0;
        if (placeTicks(from, to, step, scale, [&](double position) { return label(position, step); }, width, gap,
                       ticks, widest))
            return ticks;
        atLeast = std::max(step * (1 + 1e-6), widest / scale);
    }
    return Ticks();
}

}

namespace TimeTicks {

TimeFormat formatFor(double magnitude, double resolution)
{
    const double size = std::max(std::abs(magnitude), resolution);
    TimeFormat format;
    format.unit = size >= 1e6 ? Unit::Seconds : size >= 1e3 ? Unit::Milliseconds
                                                             : size >= 1 ? Unit::Microseconds : Unit::Nanoseconds;
    if (resolution > 0) {
        const double inUnit = resolution / microsecondsPer(format.unit);
        format.decimals = std::clamp(int(std::ceil(-std::log10(inUnit) - Slack)), 0, MaxDecimals);
    }
    return format;
}

QString timeText(double time, const TimeFormat &format)
{
    double value = time / microsecondsPer(format.unit);
    // No "-0" for a value that rounds to zero.
    if (std::abs(value) < 0.5 * std::pow(10.0, -format.decimals))
        value = 0;
    return QString::number(value, 'f', format.decimals) + QLatin1Char(' ') + unitName(format.unit);
}

QString readableTime(double time, double resolution)
{
    return timeText(time, formatFor(std::abs(time), resolution));
}

double niceStep(double atLeast)
{
    const double power = std::pow(10.0, std::floor(std::log10(atLeast)));
    for (double mantissa : {1.0, 2.0, 5.0, 10.0}) {
        if (mantissa * power >= atLeast * (1 - Slack))
            return mantissa * power;
    }
    return 10 * power;
}

Ticks linearTicks(double from, double to, double scale, const TextWidth &width, int gap)
{
    const double magnitude = std::max(std::abs(from), std::abs(to));
    return ticksWithLabels(from, to, scale,
                           [magnitude](double position, double step) {
                               return timeText(position, formatFor(magnitude, step));
                           },
                           width, gap);
}

Ticks logTicks(double from, double to, double scale, const std::function<double(double)> &timeAt,
               const TextWidth &width, int gap)
{
    // Zero has no digits to show: it takes the unit of the range's end, as
    // it would on the linear axis.
    const Unit zeroUnit = formatFor(std::abs(timeAt(to)), 0).unit;
    return ticksWithLabels(from, to, scale,
                           [&timeAt, zeroUnit](double position, double) {
                               const double time = timeAt(position);
                               if (time == 0)
                                   return timeText(0, TimeFormat{zeroUnit, 0});
                               return readableTime(time, std::max(std::abs(time) * LogLabelPrecision, 1e-3));
                           },
                           width, gap);
}

}
