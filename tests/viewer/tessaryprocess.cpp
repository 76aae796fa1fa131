/*
 * Starts a program with the display variables removed and its settings and runtime directories
 * pointed into a sandbox, then gathers how it ended and all it printed. environment builds that
 * process environment and run uses it. run waits up to FinishLimitMs and kills a run that
 * overruns, so the outcome is filled in either way.
 */
#include "tessaryprocess.h"

#include <QDir>

namespace TessaryProcess {

QProcessEnvironment environment(const QString &sandbox)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Removing these variables, not setting them empty, leaves a program that needs a display with
    // none to open, so it fails instead of showing windows.
    for (const char *display : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(display));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(sandbox).filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), sandbox);
    return environment;
}

Outcome run(const QString &program, const QStringList &arguments, const QString &workingDirectory,
            const QString &sandbox)
{
    QProcess process;
    process.setWorkingDirectory(workingDirectory);
    process.setProcessEnvironment(environment(sandbox));
    process.start(program, arguments);
    Outcome outcome;
    outcome.finished = process.waitForFinished(FinishLimitMs);
    // On timeout the process is killed and waited for again, so status, code and output come from
    // a process that has ended. finished stays false, so a caller can tell a kill from a normal
    // end.
    if (!outcome.finished) {
        process.kill();
        process.waitForFinished();
    }
    outcome.exitStatus = process.exitStatus();
    outcome.exitCode = process.exitCode();
    outcome.standardOutput = process.readAllStandardOutput();
    outcome.standardError = process.readAllStandardError();
    return outcome;
}

}
