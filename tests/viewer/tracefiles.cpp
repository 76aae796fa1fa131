/*
 * Assembles trace documents as byte strings and writes them to disk for the viewer tests. document
 * joins an XML declaration, the entities from standardEntities (which open the <node> element),
 * the lines from standardServices and the event lines from eventLine inside <trace>, then closes
 * the node. twoTaskNode composes all of these into one node's file. write stores such content
 * under a temporary directory, and fixture points at checked-in files.
 */
#include "tracefiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace TraceFiles {

QByteArray standardEntities(int nodeId, const QByteArray &nodeName)
{
    // Leaves <node> open; document closes it after the trace.
    return "<node id=\"" + QByteArray::number(nodeId) + "\" name=\"" + nodeName + "\">\n"
           "    <tasks>\n"
           "        <task id=\"0\" name=\"Kernel Task\"/>\n"
           "        <task id=\"1\" name=\"Idle Task\"/>\n"
           "        <task id=\"2\" name=\"Worker\"/>\n"
           "        <task id=\"3\" name=\"Logger\"/>\n"
           "    </tasks>\n"
           "    <hubs>\n"
           "        <hub id=\"3\" name=\"Sema2\"/>\n"
           "    </hubs>\n";
}

QByteArray standardServices()
{
    static const char *const names[] = {
        "L1_SID_START_TASK",  "L1_SID_SUSPEND_TASK",     "L1_SID_RESUME_TASK", "L1_SID_STOP_TASK",
        "L1_SID_ANY_PACKET",  "L1_SID_WAIT_TASK",        "L1_SID_AWAKE_TASK",  "L1_SID_RETURN",
        "L1_SID_SEND_TO_HUB", "L1_SID_RECEIVE_FROM_HUB", "L1_SID_IOCTL_HUB",   "L1_CHANGE_PRIORITY",
        "L1_SID_CHANGE_PACKET_PRIORITY"};
    QByteArray text = "    <services>\n";
    // Ids follow the array order and are written in hex, so the thirteenth name gets 0xc.
    int id = 0;
    for (const char *name : names)
        text += "        <service id=\"0x" + QByteArray::number(id++, 16) + "\" name=\"" + name + "\"/>\n";
    return text + "    </services>\n";
}

QByteArray eventLine(int type, quint32 highCounter, quint32 param1, quint32 param2, quint32 lowCounter)
{
    return "        <event type=\"" + QByteArray::number(type) + "\" lowCounter=\"" + QByteArray::number(lowCounter)
           + "\" highCounter=\"" + QByteArray::number(highCounter) + "\" param1=\"0x"
           + QByteArray::number(param1, 16) + "\" param2=\"0x" + QByteArray::number(param2, 16) + "\" />\n";
}

QByteArray document(const QByteArray &events, const QByteArray &entities, quint32 highCounterHz, quint32 lowCounterHz)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n" + entities + standardServices()
           + "    <trace lowCounterHz=\"" + QByteArray::number(lowCounterHz) + "\" highCounterHz=\""
           + QByteArray::number(highCounterHz) + "\" >\n" + events + "    </trace>\n</node>\n";
}

QString write(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    // Creates any subdirectories in name, such as "loss/n.trace".
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write is fatal just as a failed open is, so no test reads a truncated file.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QString fixture(const QString &name)
{
    return QStringLiteral(TESSARY_FIXTURES_DIR "/") + name;
}

QByteArray twoTaskNode(int nodeId)
{
    QByteArray lines;
    for (int i = 0; i < 200; ++i) {
        // Blocks of ten events alternate between tasks: events 0–9 use task 2, events 10–19 use
        // task 3, and so on.
        const int task = (i / 10) % 2 ? 3 : 2;
        // param2 packs the node id above the task or hub id; for node 1 and task 2 that is 0x102.
        lines += i % 10 == 0 ? eventLine(0, quint32(10 * i), 1, quint32((nodeId << 8) | task))
                             : eventLine(1, quint32(10 * i), 0x108, quint32((nodeId << 8) | 3));
    }
    return document(lines, standardEntities(nodeId, "Station" + QByteArray::number(nodeId)));
}

}
