#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

struct Invocation;

// An option that changes what a command does: --NAME, or --NAME VALUE when
// it has a value name.
struct CommandOption
{
    QString name;
    QString valueName;   // empty for a switch
    QString description;
};

// A command that runs without the main window and ends:
// Tessary --NAME OUTPUT [its options] [--] TRACE...
// Adding one is one entry in tessaryCommands() (commands.cpp).
struct Command
{
    QString name;
    QString outputName;          // how the usage names the output, e.g. "OUT.png"
    QString description;
    QStringList options;         // names of the CommandOptions it accepts; every command needs a TRACE
    int (*run)(const Invocation &invocation) = nullptr;
    // Former names the command still answers to, so that scripts written
    // for them go on working; the help shows the name only.
    QStringList aliases = {};
};

// What one start of the program is asked to do.
struct Invocation
{
    const Command *command = nullptr;   // null: start the viewer
    QString output;
    QMap<QString, QString> options;     // given CommandOptions: name -> value, empty for a switch
    QStringList traces;                 // in the order given
    QStringList follow;                 // files to follow as they grow (--follow), viewer only
    QStringList qtArguments;            // Qt's own options (-platform, -style, ...) for QApplication
};

// Reads Tessary's command line: the viewer's trace files, the commands, help
// and version, and Qt's own options, which go on to Qt. Needs no
// QCoreApplication, so that help, version and mistakes never touch a display.
class CommandLine
{
public:
    enum class Outcome { Run, ShowHelp, ShowVersion, Error };

    struct Result
    {
        Outcome outcome = Outcome::Run;
        Invocation invocation;
        QString error;   // for Outcome::Error: one sentence, no program name
    };

    // Exit code of a command line that cannot be run.
    static constexpr int UsageErrorExitCode = 2;

    CommandLine(QList<Command> commands, QList<CommandOption> commandOptions);

    // arguments: as QCoreApplication::arguments() gives them, program first.
    // The returned invocation points into this object's commands.
    Result parse(const QStringList &arguments) const;

    QString helpText() const;
    static QString versionText();
    // The two lines for a command line that cannot be run.
    static QString errorText(const QString &error);

    const QList<Command> &commands() const { return m_commands; }

private:
    QList<Command> m_commands;
    QList<CommandOption> m_commandOptions;
};
