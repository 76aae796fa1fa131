#pragma once

#include "tracefiles.h"
#include "workspace.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class Node;

// A workspace with trace files written into a temporary directory (one
// project) and the application's settings store, which the charts read,
// living there too, never the user's.
class LoadedTraces
{
public:
    LoadedTraces()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Valdane"));
        QCoreApplication::setApplicationName(QStringLiteral("Tessary"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.filePath(QStringLiteral("settings")));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.filePath(QStringLiteral("settings")));
        m_workspace.setMessageSink([](const QString &message) { QFAIL(qPrintable(message)); });
    }

    Node *open(const QString &name, const QByteArray &content)
    {
        return m_workspace.openNode(TraceFiles::write(m_dir, name, content), Workspace::FROM_TRACER);
    }

    Workspace &workspace() { return m_workspace; }
    const QTemporaryDir &dir() const { return m_dir; }

private:
    QTemporaryDir m_dir;
    Workspace m_workspace;
};

// Events of one node, highCounter in microseconds.
inline QByteArray events(std::initializer_list<QByteArray> lines)
{
    QByteArray text;
    for (const QByteArray &line : lines)
        text += line;
    return text;
}

inline QByteArray ev(int type, quint32 time, quint32 param1, quint32 param2)
{
    return TraceFiles::eventLine(type, time, param1, param2);
}

inline QByteArray nodeFile(int nodeId, const QByteArray &eventLines)
{
    return TraceFiles::document(eventLines, TraceFiles::standardEntities(nodeId, "Station" + QByteArray::number(nodeId)));
}

#include "eventchart.h"
#include "nodeviewstate.h"
#include "viewroot.h"

#include <QImage>

// A chart over its own rows and states, shown offscreen.
struct ChartHarness
{
    ViewRoot root;
    NodeViewStates states;
    EventChart chart{&root, &states, QStringLiteral("P")};

    void add(Node *node);

    // Internal header unless told otherwise, so that content x 0 is the
    // viewport's left edge.
    void show(const QSize &size, bool externalHeader = false)
    {
        chart.resize(size);
        chart.setExternalHeader(externalHeader);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        chart.relayout();
    }

    QImage paint() { return chart.viewport()->grab().toImage(); }

    NodeViewState &state(Node *node);
};

// Stores a chart setting and announces it to the chart.
inline void changeSetting(EventChart &chart, const QString &key, const QVariant &value)
{
    QSettings().setValue(QStringLiteral("settings/") + key, value);
    chart.on_settingsUpdatingNotify(key);
}

// The test node of the chart tests: node 1, tasks 0 to 3, hub 3, and
//   e0 at 0    switch to task 2
//   e1 at 100  task 2 asks SEND_TO_HUB of its own hub 3
//   e2 at 200  task 2 asks RECEIVE_FROM_HUB of hub 3 on node 2
//   e3 at 300  switch to task 3
//   e4 at 350  user marker 7 set by task 3
//   e5 at 400  switch to task 1
// so the axis ends at 400 and a chart 800 pixels wide fits it at 2 px/us.
inline QByteArray chartNode()
{
    return nodeFile(1, events({ev(0, 0, 1, 0x102), ev(1, 100, 0x108, 0x103), ev(1, 200, 0x109, 0x203),
                               ev(0, 300, 1, 0x103), ev(16, 350, 0x30007, 42), ev(0, 400, 1, 0x101)}));
}
