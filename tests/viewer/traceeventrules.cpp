/*
 * Checks an array of Trace Event records and returns one message per broken rule, or an empty list
 * when every rule holds. violations walks the events once, in file order. On the way it pairs
 * begin and end events on a stack per thread, collects closed slices per thread, notes which
 * processes and threads are named and which are used, and groups flow starts and ends by id. After
 * the walk it reports unclosed begins and naming gaps. It then runs the three slice checks on each
 * thread's spans and matches each flow id's single start and end against those spans.
 */
#include "traceeventrules.h"

#include <QJsonObject>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace TraceEventRules {

namespace {

using Thread = std::pair<qint64, qint64>;
// Times in tenths of a µs, the finest step a time may take.
using Tenths = qint64;
// Scales the format's microsecond times onto the tenth grid, so 1.5 µs becomes 15.
constexpr double TenthsPerMicrosecond = 10.0;

// One closed slice on a thread, from a complete event or from a matched begin and end. index is
// the event that began it and is named in messages.
struct Span
{
    Tenths begin;
    Tenths end;
    int index;
    QString category;
    bool complete;   // a complete event ("X"), not a begin and an end
};

// A begin event ("B") waiting for its end.
struct OpenSlice
{
    Tenths begin;
    int index;
    QString name;
    QString category;
    QJsonObject args;
};

// One flow event, start or end, kept so it can be matched by id after the walk.
struct FlowEnd
{
    Thread thread;
    Tenths time;
    int index;
    QString name;
    QString category;
};

QString at(int index)
{
    return QStringLiteral("event %1: ").arg(index);
}

QString threadText(const Thread &thread)
{
    return QStringLiteral("%1/%2").arg(thread.first).arg(thread.second);
}

// The value in tenths; false when it is missing, negative or off the grid.
bool tenthsOf(const QJsonValue &value, Tenths &tenths)
{
    // A string or missing time fails here, before any arithmetic.
    if (!value.isDouble())
        return false;
    const double scaled = value.toDouble() * TenthsPerMicrosecond;
    tenths = std::llround(scaled);
    // The round trip rejects times off the grid. 1.23 scales to 12.3 and rounds to 12, but 1.2 !=
    // 1.23, so it fails. 2.5 gives 25, and 25 / 10 == 2.5, so it passes.
    return tenths >= 0 && double(tenths) / TenthsPerMicrosecond == value.toDouble();
}

// Sorted by begin, the longer first, each span must end before the next
// begins or hold it whole.
void checkNesting(const Thread &thread, std::vector<Span> spans, QStringList &broken)
{
    // On equal begins the longer span sorts first, so a holder is pushed before the span it holds.
    // A shared start then reads as containment, not overlap.
    std::sort(spans.begin(), spans.end(), [](const Span &a, const Span &b) {
        return a.begin != b.begin ? a.begin < b.begin : a.end > b.end;
    });
    std::vector<Span> open;   // the spans holding the current one, innermost last
    for (const Span &span : spans) {
        // Spans that end at or before this begin hold nothing more. Touching (end == begin) counts
        // as closed.
        while (!open.empty() && open.back().end <= span.begin)
            open.pop_back();
        // Only the innermost holder is compared. For example, with 0–10 open, a span 5–15 pops
        // nothing, and 15 > 10 reports the pair.
        if (!open.empty() && span.end > open.back().end) {
            broken << QStringLiteral("events %1 and %2 overlap on thread %3")
                          .arg(open.back().index)
                          .arg(span.index)
                          .arg(threadText(thread));
        }
        // The span is pushed even when it is reported, so later spans are still checked against
        // it.
        open.push_back(span);
    }
}

// A zero-length span on another's start or end.
void checkZeroLengthEdges(const Thread &thread, const std::vector<Span> &spans, QStringList &broken)
{
    // Only spans of non-zero length give edges, so two zero-length spans at one time do not flag
    // each other.
    QSet<Tenths> edges;
    for (const Span &span : spans) {
        if (span.begin != span.end)
            edges << span.begin << span.end;
    }
    for (const Span &span : spans) {
        // For example, next to 0–10 a zero-length span at 10 is reported, but one at 5 is not.
        if (span.begin == span.end && edges.contains(span.begin))
            broken << at(span.index) + "zero-length slice on the edge of another on thread " + threadText(thread);
    }
}

// The slice a flow event binds to: for a browser's trace panel a complete
// event (the only slices it draws flows to) of the same category that
// begins at its time; viewers that read "bp":"e" take the one enclosing
// that time, which then is the same.
bool bindsToSlice(const std::vector<Span> &spans, const FlowEnd &end)
{
    // A slice matches on complete, begin time and category only; the names need not agree.
    return std::any_of(spans.begin(), spans.end(), [&end](const Span &span) {
        return span.complete && span.begin == end.time && span.category == end.category;
    });
}

// A complete event that ends where another slice of its thread begins:
// viewers add its duration in binary floating point and can end it a hair
// after the other begins.
void checkCompleteEnds(const Thread &thread, const std::vector<Span> &spans, QStringList &broken)
{
    // Counts the spans of this thread that begin at each time; several begins at one time add up.
    QMap<Tenths, int> begins;
    for (const Span &span : spans)
        begins[span.begin] += 1;
    for (const Span &span : spans) {
        // A zero-length complete event begins where it ends, so its own begin is discounted. For
        // spans 0–10 and 10–20 the counts are {0:1, 10:1}. The first span ends at 10, where the
        // count 1 > 0, so it is reported.
        const int own = span.begin == span.end ? 1 : 0;
        if (span.complete && begins.value(span.end) > own)
            broken << at(span.index) + "complete event ends where another slice begins on thread " + threadText(thread);
    }
}

}

// Reports and goes on: each event is checked as far as it allows, and the final checks run on
// whatever was collected.
QStringList violations(const QJsonArray &traceEvents)
{
    QStringList broken;
    QSet<qint64> namedProcesses;
    QMap<Thread, int> namedThreads;   // thread -> its thread_name event
    QSet<Thread> usedThreads;
    QSet<qint64> usedProcesses;
    QMap<Thread, std::vector<Span>> spans;
    QMap<Thread, std::vector<OpenSlice>> open;   // innermost last
    QMap<QString, std::vector<FlowEnd>> starts;
    QMap<QString, std::vector<FlowEnd>> ends;

    for (int i = 0; i < traceEvents.size(); ++i) {
        const QJsonObject event = traceEvents.at(i).toObject();
        const QString phase = event.value("ph").toString();
        // Without a phase or a numeric pid an event can be neither sorted nor attributed, so it is
        // skipped whole.
        if (phase.isEmpty() || !event.value("pid").isDouble()) {
            broken << at(i) + "no phase or process";
            continue;
        }
        if (event.value("cat").toString().isEmpty())
            broken << at(i) + "no category";
        const qint64 pid = event.value("pid").toInteger();
        // tid is read here even when it is not a number; only events other than metadata have it
        // checked below.
        const Thread thread{pid, event.value("tid").toInteger()};
        // Metadata events need no thread or time, and they do not mark their process or thread as
        // used.
        if (phase == QLatin1String("M")) {
            if (event.value("name") == QLatin1String("process_name"))
                namedProcesses.insert(pid);
            else if (event.value("name") == QLatin1String("thread_name"))
                namedThreads.insert(thread, i);
            continue;
        }
        // The process counts as used before the thread and time are checked, so a broken event
        // still demands a process_name.
        usedProcesses.insert(pid);
        Tenths ts = 0;
        if (!event.value("tid").isDouble() || !tenthsOf(event.value("ts"), ts)) {
            broken << at(i) + "no thread or no time in whole tenths of a µs";
            continue;
        }
        // Only events with a valid thread and time mark their thread as used.
        usedThreads.insert(thread);
        if (phase == QLatin1String("i")) {
            if (!event.contains("s"))
                broken << at(i) + "instant without scope";
        } else if (phase == QLatin1String("X")) {
            Tenths dur = 0;
            // The end is ts + dur. When the duration is bad, no span is added, so the nesting
            // checks never see a guessed end.
            if (tenthsOf(event.value("dur"), dur))
                spans[thread].push_back({ts, ts + dur, i, event.value("cat").toString(), true});
            else
                broken << at(i) + "no duration in whole tenths of a µs";
        } else if (phase == QLatin1String("B")) {
            // Begins wait on the thread's stack. An end always closes the top one, whatever its
            // name.
            open[thread].push_back({ts, i, event.value("name").toString(), event.value("cat").toString(),
                                    event.value("args").toObject()});
        } else if (phase == QLatin1String("E")) {
            std::vector<OpenSlice> &stack = open[thread];
            if (stack.empty()) {
                broken << at(i) + "end without a begin";
                continue;
            }
            // The begin is copied before pop_back destroys the element.
            const OpenSlice begun = stack.back();
            stack.pop_back();
            // Stack-based viewers match an end to the innermost begin by name
            // and args.
            if (begun.name != event.value("name").toString() || begun.args != event.value("args").toObject())
                broken << at(i) + QStringLiteral("ends another slice than the innermost, event %1").arg(begun.index);
            // A backwards pair is reported and kept out of the spans, so every span reaching the
            // checks has begin <= end.
            if (ts < begun.begin)
                broken << at(i) + "ends before it begins";
            else
                spans[thread].push_back({begun.begin, ts, begun.index, begun.category, false});
        } else if (phase == QLatin1String("s") || phase == QLatin1String("f")) {
            // The id may be a number or a string in the JSON; going through QVariant gives text
            // for the map key either way.
            const QString id = event.value("id").toVariant().toString();
            if (id.isEmpty())
                broken << at(i) + "flow event without id";
            if (phase == QLatin1String("f") && event.value("bp") != QLatin1String("e"))
                broken << at(i) + "flow end not bound to its enclosing slice";
            // The flow is recorded even when its id is empty. Id-less flows then collect under one
            // key and are reported by count.
            const FlowEnd end{thread, ts, i, event.value("name").toString(), event.value("cat").toString()};
            (phase == QLatin1String("s") ? starts : ends)[id].push_back(end);
        } else {
            broken << at(i) + "unexpected phase " + phase;
        }
    }
    // Whatever is still on a stack after the last event was begun but never ended.
    for (auto it = open.cbegin(); it != open.cend(); ++it) {
        for (const OpenSlice &slice : it.value())
            broken << at(slice.index) + "begins a slice that never ends";
    }
    for (qint64 pid : std::as_const(usedProcesses)) {
        if (!namedProcesses.contains(pid))
            broken << QStringLiteral("process %1 has no process_name").arg(pid);
    }
    for (const Thread &thread : std::as_const(usedThreads)) {
        if (!namedThreads.contains(thread))
            broken << QStringLiteral("thread %1 has no thread_name").arg(threadText(thread));
    }
    // A thread that has only its thread_name event is reported at that event.
    for (auto it = namedThreads.cbegin(); it != namedThreads.cend(); ++it) {
        if (!usedThreads.contains(it.key()))
            broken << at(it.value()) + "thread " + threadText(it.key()) + " is named but has no events";
    }
    // A thread with no slices, only instants or flows, never reaches these three checks.
    for (auto it = spans.cbegin(); it != spans.cend(); ++it) {
        checkNesting(it.key(), it.value(), broken);
        checkZeroLengthEdges(it.key(), it.value(), broken);
        checkCompleteEnds(it.key(), it.value(), broken);
    }
    // The union of start and end ids, so an id seen on one side only is still reported.
    QSet<QString> ids(starts.keyBegin(), starts.keyEnd());
    ids.unite(QSet<QString>(ends.keyBegin(), ends.keyEnd()));
    for (const QString &id : std::as_const(ids)) {
        // value() on a missing id gives an empty vector, which counts as zero below.
        const std::vector<FlowEnd> &out = starts.value(id);
        const std::vector<FlowEnd> &in = ends.value(id);
        if (out.size() != 1 || in.size() != 1) {
            broken << QStringLiteral("flow %1 has %2 starts and %3 ends").arg(id).arg(out.size()).arg(in.size());
            continue;
        }
        // Compared by position in the array, not by time.
        if (in.front().index < out.front().index)
            broken << QStringLiteral("flow %1 ends before it starts in the file").arg(id);
        if (out.front().name != in.front().name || out.front().category != in.front().category)
            broken << QStringLiteral("flow %1 ends under another name or category").arg(id);
        // Each end is checked against the slices of its own thread.
        for (const FlowEnd &end : {out.front(), in.front()}) {
            if (!bindsToSlice(spans.value(end.thread), end))
                broken << at(end.index) + "flow event not at the start of a slice of its category on thread "
                              + threadText(end.thread);
        }
    }
    return broken;
}

}
