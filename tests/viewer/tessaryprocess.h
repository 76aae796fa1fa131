#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// Runs the Tessary program as a user would start it, but with no display
// and with its settings store and runtime directory in `sandbox`, never the
// user's. A program that would need a display fails (it cannot open one).
namespace TessaryProcess {

// Generous: every run here ends in well under a second on an idle machine.
constexpr int FinishLimitMs = 60000;

struct Outcome
{
    bool finished = false;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;
};

QProcessEnvironment environment(const QString &sandbox);

// Starts program with arguments in workingDirectory and waits for its end.
Outcome run(const QString &program, const QStringList &arguments, const QString &workingDirectory,
            const QString &sandbox);

}
