/*
 * Records each callback from a trace reader as one text line in lines, in call order, so two reads
 * can be compared line by line. The declarations share one layout of kind, id and name through
 * add. Counters and events print their numbers in a fixed order.
 */
#include "tracerecorder.h"

void TraceRecorder::nodeDeclared(qint32 id, const QString &name)
{
    add("node", id, name);
}

void TraceRecorder::taskDeclared(qint32 id, const QString &name)
{
    add("task", id, name);
}

void TraceRecorder::hubDeclared(qint32 id, const QString &name)
{
    add("hub", id, name);
}

void TraceRecorder::serviceDeclared(qint32 id, const QString &name)
{
    add("service", id, name);
}

void TraceRecorder::countersDeclared(quint32 low, quint32 high)
{
    lines.append(QStringLiteral("counters %1 %2").arg(low).arg(high));
}

void TraceRecorder::eventRead(const RawEvent &e)
{
    lines.append(QStringLiteral("event %1 %2 %3 %4 %5")
                     .arg(e.type)
                     .arg(e.lowCounter)
                     .arg(e.highCounter)
                     .arg(e.param1)
                     .arg(e.param2));
}

void TraceRecorder::add(const char *what, qint32 id, const QString &name)
{
    lines.append(QLatin1String(what) + QLatin1Char(' ') + QString::number(id) + QLatin1Char(' ') + name);
}
