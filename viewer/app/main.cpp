#include "commands.h"
#include "tracefilereceiver.h"
#include "tracer.h"

#include <QApplication>
#include <QStringList>

#include <cstdio>
#include <vector>

namespace {

QStringList programArguments(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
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
    const CommandLine::Result parsed = commandLine.parse(programArguments(argc, argv));
    switch (parsed.outcome) {
    case CommandLine::Outcome::ShowHelp:
        std::fputs(qPrintable(commandLine.helpText()), stdout);
        return 0;
    case CommandLine::Outcome::ShowVersion:
        std::fputs(qPrintable(CommandLine::versionText()), stdout);
        return 0;
    case CommandLine::Outcome::Error:
        std::fputs(qPrintable(CommandLine::errorText(parsed.error)), stderr);
        return CommandLine::UsageErrorExitCode;
    case CommandLine::Outcome::Run:
        break;
    }
    const Invocation &invocation = parsed.invocation;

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

    if (forwardFirstTrace(argv[0], invocation.traces))
        return 0;

    Tracer tracer;
    if (!tracer.start(&application, invocation.traces))
        return 1;
    return QApplication::exec();
}
