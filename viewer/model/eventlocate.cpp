/*
 * Turns typed times into microseconds and maps a time to an event index. parseTraceTime matches
 * one unsigned number and an optional unit, scales the number by the unit table and rounds it.
 * eventAtTime runs a binary search over the node's events by relTime, as std::upper_bound requires
 * events sorted by that key.
 */
#include "eventlocate.h"

#include "node.h"
#include "nodeevent.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

struct Unit
{
    const char *name;
    double microseconds;
};

constexpr Unit Units[] = {{"ns", 0.001}, {"us", 1.0}, {"µs", 1.0}, {"ms", 1000.0}, {"s", 1000000.0}};

}

std::optional<qint64> parseTraceTime(const QString &text, QString *error)
{
    // The number may end in a bare dot, as in "2.". The unit is any run of letters a to z or µ,
    // checked against Units afterwards, so "5 xs" fails with the unknown-unit reason.
    static const QRegularExpression pattern(QStringLiteral("^\\s*([0-9]+(?:\\.[0-9]*)?)\\s*([a-zµ]*)\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(text);
    const auto fail = [&](const QString &reason) -> std::optional<qint64> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    if (!match.hasMatch())
        return fail(QStringLiteral("\"%1\" is not a time; write a number and a unit, as in 2.5 ms.").arg(text.trimmed()));
    const QString unit = match.captured(2).toLower();
    double scale = 1.0;
    if (!unit.isEmpty()) {
        const auto found = std::find_if(std::begin(Units), std::end(Units),
                                        [&unit](const Unit &u) { return unit == QString::fromUtf8(u.name); });
        if (found == std::end(Units))
            return fail(QStringLiteral("Unknown unit \"%1\"; use ns, us, ms or s.").arg(unit));
        scale = found->microseconds;
    }
    // Example: "2.5 ms" gives 2.5 * 1000 = 2500, and "800ns" gives 0.8, which rounds to 1.
    return qint64(std::llround(match.captured(1).toDouble() * scale));
}

int eventAtTime(const Node &node, qint64 relTime)
{
    const std::vector<NodeEvent> &events = node.events();
    if (events.empty())
        return -1;
    const auto after = std::upper_bound(events.begin(), events.end(), relTime,
                                        [](qint64 t, const NodeEvent &event) { return t < qint64(event.relTime); });
    // upper_bound finds the first event that starts after relTime, and the event before it is the
    // answer. A time before the first event gives 0.
    return after == events.begin() ? 0 : int(after - events.begin()) - 1;
}
