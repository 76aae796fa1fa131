/*
 * Builds the isolated settings and runtime environment, and the tracer-plus-window fixture the
 * shell tests share, plus helpers that answer modal widgets and make small node traces.
 */
#include "shellfixture.h"

#include "itemtreemirror.h"
#include "tracefiles.h"
#include "tracer.h"
#include "tracerwindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

ShellEnvironment::ShellEnvironment()
{
    // The names are set before any QSettings is made, since clearSettings() opens the default
    // store they select.
    QCoreApplication::setOrganizationName(QStringLiteral("Valdane"));
    QCoreApplication::setApplicationName(QStringLiteral("Tessary"));
    QStandardPaths::setTestModeEnabled(true);
    // Both native and INI user-scope stores are redirected to the temporary directory.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
    // The receiver's socket lives in the runtime directory.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    clearSettings();
}

void ShellEnvironment::clearSettings()
{
    QSettings().clear();
}

ShellFixture::ShellFixture()
    : tracer(std::make_unique<Tracer>())
{
    // The sink is set before readRecentLimits() and window construction, so messages raised at
    // start-up are collected.
    tracer->setMessageSink([this](const QString &message) { messages.append(message); });
    tracer->readRecentLimits();
    window = std::make_unique<TracerWindow>(*tracer);
}

ShellFixture::~ShellFixture()
{
    // The window is destroyed first, while the tracer it was built on still exists.
    closeWindow();
}

QTreeWidgetItem *ShellFixture::treeItem(const TracerItem *item, int category) const
{
    // This is valid only while the window exists, since closeWindow() leaves it null.
    return window->treeMirror()->itemFor(item, category);
}

void ShellFixture::closeWindow()
{
    window.reset();
}

void answerNextModal(std::function<void(QWidget *modal)> answer)
{
    // The timer has no parent and deletes itself after answering. It polls every 10 ms until a
    // modal widget is active, so the answer runs inside the modal's own event loop.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        timer->stop();
        timer->deleteLater();
        answer(modal);
    });
    timer->start();
}

QByteArray nodeDocument(int nodeId)
{
    using TraceFiles::eventLine;
    // For nodeId 3, node is 0x300 and the events carry 0x302, 0x303 and 0x300.
    const quint32 node = quint32(nodeId) << 8;
    return TraceFiles::document(eventLine(0, 100, 1, node | 2) + eventLine(0, 200, 1, node | 3)
                                    + eventLine(0, 400, 1, node),
                                TraceFiles::standardEntities(nodeId, "Node" + QByteArray::number(nodeId)));
}
