/*
 * Implements the single application object. The constructor registers it as the process-wide
 * instance. start creates the receiver and the main window, then opens the files named on the
 * command line. The recent-list limits are read from settings at start and on every settings
 * change, before that change is broadcast id by id.
 */
#include "tracer.h"

#include "helplauncher.h"
#include "traceritem.h"
#include "tracefilereceiver.h"
#include "tracerwindow.h"
#include "warningbox.h"

#include <QApplication>
#include <QFileInfo>
#include <QSettings>

namespace {

Tracer *theTracer = nullptr;

const char *const RecentNodesMaxKey = "settings/recent_nodes_max_count";
const char *const RecentProjectsMaxKey = "settings/recent_projects_max_count";
constexpr int DefaultRecentMax = 5;

// Writing the default back makes the key appear in the settings. A stored value that is not a
// number then reads as 0.
int readLimit(QSettings &settings, const char *key)
{
    if (!settings.contains(QLatin1String(key)))
        settings.setValue(QLatin1String(key), DefaultRecentMax);
    return settings.value(QLatin1String(key), DefaultRecentMax).toInt();
}

}

Tracer::Tracer(QObject *parent)
    : QObject(parent)
{
    // Only one Tracer may exist at a time; after destruction instance() returns null.
    Q_ASSERT(!theTracer);
    theTracer = this;
    setMessageSink(&showWarningBox);
}

Tracer::~Tracer()
{
    // The projects go while the window is still there to close their views.
    removeAllProjects();
    theTracer = nullptr;
}

Tracer *Tracer::instance()
{
    return theTracer;
}

void Tracer::setCurrentItem(TracerItem *tracerItem, int category, int data1, int data2)
{
    m_currentItem = tracerItem;
    m_currentCategory = category;
    emit curTracerItem_Changed(tracerItem, category, data1, data2);
}

void Tracer::nodeOpened(Node *node)
{
    emit nodeAdded(node);
}

bool Tracer::start(QApplication *application, const QStringList &traceFiles, const QStringList &followFiles)
{
    if (!application)
        return false;
    m_application = application;
    readRecentLimits();

    // The receiver is made before the window because the window's constructor connects to it
    // through receiver().
    m_receiver = QSharedPointer<TraceFileReceiver>::create();
    m_window = QSharedPointer<TracerWindow>::create(*this);
    m_window->show();

    // Relative command-line paths are resolved against the current directory before opening.
    for (const QString &traceFile : traceFiles)
        m_window->openAndView(QFileInfo(traceFile).absoluteFilePath(), FROM_CMDLINE);
    for (const QString &followFile : followFiles)
        m_window->followAndView(QFileInfo(followFile).absoluteFilePath(), FROM_CMDLINE);
    return true;
}

void Tracer::readRecentLimits()
{
    QSettings settings;
    m_recentNodesMaxCount = readLimit(settings, RecentNodesMaxKey);
    m_recentProjectsMaxCount = readLimit(settings, RecentProjectsMaxKey);
}

void Tracer::notifySettingsChanged(const QStringList &changedIds)
{
    // Limits are reread before the broadcast, so listeners such as the recent lists' limit lambdas
    // already see the new values.
    readRecentLimits();
    for (const QString &id : changedIds)
        emit settingsUpdatingNotify(id);
}

void Tracer::showHelp(const QByteArray &command)
{
    // The help launcher is created on first use and reused afterwards.
    if (!m_help)
        m_help = QSharedPointer<HelpLauncher>::create(QCoreApplication::applicationDirPath());
    m_help->showHelp(command, m_window.data());
}
