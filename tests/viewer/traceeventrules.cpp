#include "traceeventrules.h"

#include <QJsonObject>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <utility>
#include <vector>

namespace TraceEventRules {

namespace {

using Thread = std::pair<qint64, qint64>;

struct Span
{
    qint64 begin;
    qint64 end;
    int index;
};

QString at(int index)
{
    return QStringLiteral("event %1: ").arg(index);
}

// Sorted by begin, the longer first, each span must end before the next
// begins or hold it whole.
void checkNesting(const Thread &thread, std::vector<Span> spans, QStringList &broken)
{
    std::sort(spans.begin(), spans.end(), [](const Span &a, const Span &b) {
        return a.begin != b.begin ? a.begin < b.begin : a.end > b.end;
    });
    std::vector<Span> open;   // the spans holding the current one, innermost last
    for (const Span &span : spans) {
        while (!open.empty() && open.back().end <= span.begin)
            open.pop_back();
        if (!open.empty() && span.end > open.back().end) {
            broken << QStringLiteral("events %1 and %2 overlap on thread %3/%4")
                          .arg(open.back().index)
                          .arg(span.index)
                          .arg(thread.first)
                          .arg(thread.second);
        }
        open.push_back(span);
    }
}

}

QStringList violations(const QJsonArray &traceEvents)
{
    QStringList broken;
    QSet<qint64> namedProcesses;
    QSet<Thread> namedThreads;
    QSet<Thread> usedThreads;
    QSet<qint64> usedProcesses;
    QMap<Thread, std::vector<Span>> spans;
    QMap<QString, QPair<int, int>> flows;   // id -> (flow_out count, flow_in count)

    for (int i = 0; i < traceEvents.size(); ++i) {
        const QJsonObject event = traceEvents.at(i).toObject();
        const QString phase = event.value("ph").toString();
        if (phase.isEmpty() || !event.value("pid").isDouble()) {
            broken << at(i) + "no phase or process";
            continue;
        }
        const qint64 pid = event.value("pid").toInteger();
        const Thread thread{pid, event.value("tid").toInteger()};
        const QJsonObject args = event.value("args").toObject();
        for (const char *key : {"bind_id", "flow_in", "flow_out"}) {
            if (args.contains(QLatin1String(key)))
                broken << at(i) + "flow key in args";
        }
        if (phase == QLatin1String("M")) {
            if (event.value("name") == QLatin1String("process_name"))
                namedProcesses.insert(pid);
            else if (event.value("name") == QLatin1String("thread_name"))
                namedThreads.insert(thread);
            continue;
        }
        usedProcesses.insert(pid);
        if (!event.value("tid").isDouble() || !event.value("ts").isDouble()) {
            broken << at(i) + "no thread or time";
            continue;
        }
        usedThreads.insert(thread);
        if (phase == QLatin1String("i")) {
            if (!event.contains("s"))
                broken << at(i) + "instant without scope";
            continue;
        }
        if (phase != QLatin1String("X")) {
            broken << at(i) + "unexpected phase " + phase;
            continue;
        }
        const qint64 ts = event.value("ts").toInteger();
        const qint64 dur = event.value("dur").toInteger(-1);
        if (dur < 0)
            broken << at(i) + "no duration";
        spans[thread].push_back({ts, ts + dur, i});
        if (event.contains("bind_id")) {
            const QString id = event.value("bind_id").toString();
            const bool out = event.value("flow_out").toBool();
            const bool in = event.value("flow_in").toBool();
            if (out == in)
                broken << at(i) + "bind_id without exactly one of flow_in and flow_out";
            (out ? flows[id].first : flows[id].second) += 1;
        }
    }
    for (qint64 pid : std::as_const(usedProcesses)) {
        if (!namedProcesses.contains(pid))
            broken << QStringLiteral("process %1 has no process_name").arg(pid);
    }
    for (const Thread &thread : std::as_const(usedThreads)) {
        if (!namedThreads.contains(thread))
            broken << QStringLiteral("thread %1/%2 has no thread_name").arg(thread.first).arg(thread.second);
    }
    for (auto it = spans.cbegin(); it != spans.cend(); ++it)
        checkNesting(it.key(), it.value(), broken);
    for (auto it = flows.cbegin(); it != flows.cend(); ++it) {
        if (it.value() != qMakePair(1, 1))
            broken << QStringLiteral("flow %1 has %2 beginnings and %3 ends")
                          .arg(it.key())
                          .arg(it.value().first)
                          .arg(it.value().second);
    }
    return broken;
}

}
