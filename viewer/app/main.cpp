#include "commands.h"
#include "filecheck.h"
#include "tracefilereceiver.h"
#include "tracer.h"

#include <QApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <vector>

namespace {

// The arguments in the system's file-name encoding. error names the first
// one that encoding cannot give back byte for byte: as a file name it would
// open another file, or none.
QStringList programArguments(int argc, char **argv, QString &error)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (error.isEmpty() && !FileCheck::decodable(argument))
            error = QStringLiteral("'%1' is not valid UTF-8, the encoding Tessary reads file names in.")
                        .arg(FileCheck::printable(argument));
        arguments.append(QFile::decodeName(argument));
    }
    return arguments;
}

// An argc/argv pair that lives as long as the QApplication made from it.
class ArgumentVector
{
public:
    ArgumentVector(const char *program, const QStringList &arguments)
    {
        m_bytes.emplace_back(program);
        for (const QString &argument : arguments)
            m_bytes.push_back(argument.toLocal8Bit());
        for (QByteArray &bytes : m_bytes)
            m_pointers.push_back(bytes.data());
        m_pointers.push_back(nullptr);
        m_count = int(m_bytes.size());
    }

    int &count() { return m_count; }
    char **values() { return m_pointers.data(); }

private:
    std::vector<QByteArray> m_bytes;
    std::vector<char *> m_pointers;
    int m_count = 0;
};

// Tells why the command line cannot be run; gives the exit code.
int refuse(const QString &error)
{
    std::fputs(qPrintable(CommandLine::errorText(error)), stderr);
    return CommandLine::UsageErrorExitCode;
}

// Hands the first trace to a running Tessary; true when it took it.
bool forwardFirstTrace(const char *program, const QStringList &traces)
{
    if (traces.isEmpty())
        return false;
    ArgumentVector forwarded(program, {traces.first()});
    return TraceFileReceiver::forwardToRunningInstance(forwarded.count(), forwarded.values());
}

}

int main(int argc, char **argv)
{
    const CommandLine commandLine = tessaryCommandLine();
    QString argumentError;
    const QStringList arguments = programArguments(argc, argv, argumentError);
    if (!argumentError.isEmpty())
        return refuse(argumentError);
    const CommandLine::Result parsed = commandLine.parse(arguments);
    switch (parsed.outcome) {
    case CommandLine::Outcome::ShowHelp:
        std::fputs(qPrintable(commandLine.helpText()), stdout);
        return 0;
    case CommandLine::Outcome::ShowVersion:
        std::fputs(qPrintable(CommandLine::versionText()), stdout);
        return 0;
    case CommandLine::Outcome::Error:
        return refuse(parsed.error);
    case CommandLine::Outcome::Run:
        break;
    }
    const Invocation &invocation = parsed.invocation;
    const QString refusal = invocation.command ? commandRefusal(invocation) : QString();
    if (!refusal.isEmpty())
        return refuse(refusal);

    // The commands need no display.
    if (invocation.command)
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // Qt sees its own options only: trace names never reach its parsing.
    ArgumentVector qtArguments(argv[0], invocation.qtArguments);
    QApplication application(qtArguments.count(), qtArguments.values());
    QApplication::setOrganizationName(QStringLiteral("Valdane"));
    QApplication::setApplicationName(QStringLiteral("Tessary"));
    QApplication::setApplicationVersion(QStringLiteral(TESSARY_VERSION));
    // Ties the windows to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("tessary"));

    if (invocation.command)
        return invocation.command->run(invocation);

    if (invocation.follow.isEmpty() && forwardFirstTrace(argv[0], invocation.traces))
        return 0;

    Tracer tracer;
    if (!tracer.start(&application, invocation.traces, invocation.follow))
        return 1;
    return QApplication::exec();
}
