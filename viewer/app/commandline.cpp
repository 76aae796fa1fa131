/*
 * Builds a QCommandLineParser from the command and option tables given to CommandLine, adds fixed
 * help, version, --follow and Qt's own options, and turns one argument list into a Result. parse
 * checks, in order: parser errors, help, version, which command was given, whether each command
 * option belongs to that command, and the rules linking --follow, output and traces. Last, it
 * collects Qt's options so they can be passed on. helpText formats the same tables into a usage
 * block and aligned, wrapped sections, and versionText and errorText build the other two messages.
 */
#include "commandline.h"

#include <QCommandLineParser>

#include <algorithm>
#include <utility>

namespace {

const QString ProgramName = QStringLiteral("Tessary");
const QString Version = QStringLiteral(TESSARY_VERSION);

// The options QGuiApplication and QApplication read themselves; they are
// accepted here and handed on, as any Qt program does.
struct QtOption
{
    const char *name;
    bool takesValue;
};
// Each entry is registered so that the parser accepts it. takesValue decides whether the next
// argument is taken as the option's value, which parse later passes on after the option.
constexpr QtOption QtOptions[] = {
    {"platform", true},   {"platformpluginpath", true}, {"platformtheme", true}, {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true},   {"qwindowtitle", true},  {"session", true},
    {"display", true},    {"geometry", true},           {"style", true},         {"stylesheet", true},
    {"reverse", false},   {"widgetcount", false},
};

// parse asks isSet about the first name of each list; the parser answers for any of the names.
const QStringList HelpNames{QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("help-all")};
const QStringList VersionNames{QStringLiteral("v"), QStringLiteral("version")};
const QString TracesName = QStringLiteral("TRACE");
const QString FollowName = QStringLiteral("follow");
const QString FollowValueName = QStringLiteral("FILE");

// Space between the option column and the descriptions of the help text,
// and the width the descriptions wrap at: a terminal's usual 80 columns.
constexpr qsizetype HelpColumnGap = 2;
constexpr qsizetype HelpWidth = 80;
// Spaces before every entry of a help section.
constexpr qsizetype HelpIndent = 2;

// For example, ("size", "WxH") gives "--size WxH", and an empty value name gives just "--log".
QString optionSyntax(const QString &name, const QString &valueName)
{
    return QLatin1String("--") + name + (valueName.isEmpty() ? QString() : QLatin1Char(' ') + valueName);
}

struct HelpLine
{
    QString left;
    QString description;
};

// The description's words in lines that end before HelpWidth, each after
// the option column.
QString wrapped(const QString &description, qsizetype column)
{
    // Continuation lines start at HelpIndent + column, under the first description character; the
    // first line already sits after the padded option column, so its length is counted from the
    // same indent.
    const QString indent(HelpIndent + column, QLatin1Char(' '));
    QString text;
    qsizetype lineLength = indent.size();
    for (const QString &word : description.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // A word moves to a new line when a space plus the word would pass HelpWidth. For example,
        // with column 20 the indent is 22; a line already 72 long plus a 9-letter word makes 72 +
        // 1 + 9 = 82 > 80, so the word wraps. A word longer than the room is still placed whole.
        if (!text.isEmpty() && lineLength + 1 + word.size() > HelpWidth) {
            text += QLatin1Char('\n') + indent;
            lineLength = indent.size();
        } else if (!text.isEmpty()) {
            text += QLatin1Char(' ');
            ++lineLength;
        }
        text += word;
        lineLength += word.size();
    }
    return text;
}

QString helpSection(const QString &title, const QList<HelpLine> &lines, qsizetype column)
{
    QString text = QLatin1Char('\n') + title + QLatin1String(":\n");
    for (const HelpLine &line : lines) {
        // leftJustified pads but never truncates, and column is at least every left part's length
        // plus the gap, so all descriptions line up.
        text += QString(HelpIndent, QLatin1Char(' ')) + line.left.leftJustified(column)
                + wrapped(line.description, column) + QLatin1Char('\n');
    }
    return text;
}

}

CommandLine::CommandLine(QList<Command> commands, QList<CommandOption> commandOptions)
    : m_commands(std::move(commands)), m_commandOptions(std::move(commandOptions))
{
}

CommandLine::Result CommandLine::parse(const QStringList &arguments) const
{
    QCommandLineParser parser;
    // Qt's options are single-dash words (-platform); nothing here is a
    // cluster of one-letter switches.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Help and version are registered without descriptions, since helpText writes its own list.
    parser.addOption(QCommandLineOption(HelpNames));
    parser.addOption(QCommandLineOption(VersionNames));
    // --follow takes a FILE and may repeat; parser.values() later returns every occurrence.
    parser.addOption(QCommandLineOption(FollowName, QString(), FollowValueName));
    for (const Command &command : m_commands)
        parser.addOption(
            QCommandLineOption(QStringList{command.name} + command.aliases, command.description, command.outputName));
    for (const CommandOption &option : m_commandOptions)
        parser.addOption(QCommandLineOption(option.name, option.description, option.valueName));
    for (const QtOption &option : QtOptions) {
        const QString name = QLatin1String(option.name);
        parser.addOption(option.takesValue ? QCommandLineOption(name, QString(), QStringLiteral("value"))
                                           : QCommandLineOption(name));
    }

    Result result;
    // Records the error and returns a copy of result, so each failure is a single return
    // statement.
    auto fail = [&result](const QString &error) {
        result.outcome = Outcome::Error;
        result.error = error;
        return result;
    };
    // parse rather than process: nothing is printed and nothing exits here. An unknown option or a
    // missing value comes back as the parser's error text.
    if (!parser.parse(arguments))
        return fail(parser.errorText());
    // Help is answered before version, and both before every rule below, so the rest of the line
    // is not judged.
    if (parser.isSet(HelpNames.first())) {
        result.outcome = Outcome::ShowHelp;
        return result;
    }
    if (parser.isSet(VersionNames.first())) {
        result.outcome = Outcome::ShowVersion;
        return result;
    }

    Invocation &invocation = result.invocation;
    // Commands are looked up by main name. A second command turns into an error that names the
    // first one found and this one.
    for (const Command &command : m_commands) {
        if (!parser.isSet(command.name))
            continue;
        if (invocation.command)
            return fail(QStringLiteral("--%1 and --%2 cannot be given together.")
                            .arg(invocation.command->name, command.name));
        invocation.command = &command;
        invocation.output = parser.value(command.name);
    }
    for (const CommandOption &option : m_commandOptions) {
        if (!parser.isSet(option.name))
            continue;
        // An option given without a command, or with a command that does not list it, is refused,
        // naming every command that accepts it. For example, with this program's tables, --size
        // with --export gives "--size goes with --snapshot only."
        if (!invocation.command || !invocation.command->options.contains(option.name)) {
            QStringList owners;
            for (const Command &command : m_commands) {
                if (command.options.contains(option.name))
                    owners.append(QLatin1String("--") + command.name);
            }
            return fail(QStringLiteral("--%1 goes with %2 only.").arg(option.name, owners.join(QLatin1String(" or "))));
        }
        // A switch is stored with an empty value, so callers test for it with contains rather than
        // by its value.
        invocation.options.insert(option.name, option.valueName.isEmpty() ? QString() : parser.value(option.name));
    }
    invocation.traces = parser.positionalArguments();
    invocation.follow = parser.values(FollowName);
    // --follow belongs to the viewer, which runs only when no command is given.
    if (invocation.command && !invocation.follow.isEmpty())
        return fail(QStringLiteral("--%1 starts the viewer: it cannot be given with --%2.")
                        .arg(FollowName, invocation.command->name));
    // An empty FILE, as from --follow "", is refused.
    if (invocation.follow.contains(QString()))
        return fail(QStringLiteral("--%1 needs a %2 to follow, not an empty name.").arg(FollowName, FollowValueName));
    if (invocation.command && invocation.output.isEmpty())
        return fail(QStringLiteral("--%1 needs a name for %2, not an empty one.")
                        .arg(invocation.command->name, invocation.command->outputName));
    if (invocation.command && invocation.traces.isEmpty())
        return fail(QStringLiteral("--%1 needs at least one %2.").arg(invocation.command->name, TracesName));
    // Applies to the viewer as well: an empty positional argument is refused whether or not a
    // command was given.
    if (invocation.traces.contains(QString()))
        return fail(QStringLiteral("An empty %1 names no file.").arg(TracesName));

    // Each Qt option seen is rebuilt in the single-dash form QApplication reads, with its value as
    // the next argument, in QtOptions order rather than the order given.
    for (const QtOption &option : QtOptions) {
        const QString name = QLatin1String(option.name);
        if (!parser.isSet(name))
            continue;
        invocation.qtArguments.append(QLatin1Char('-') + name);
        if (option.takesValue)
            invocation.qtArguments.append(parser.value(name));
    }
    return result;
}

QString CommandLine::helpText() const
{
    const QString traces = QStringLiteral("[--] %1...").arg(TracesName);
    // The first line is the viewer's own usage; each command then gets a line that lists its
    // options in brackets.
    QString usage = QStringLiteral("Usage: %1 [%2]... [--] [%3...]\n")
                        .arg(ProgramName, optionSyntax(FollowName, FollowValueName), TracesName);
    for (const Command &command : m_commands) {
        QString line = optionSyntax(command.name, command.outputName);
        for (const QString &name : command.options) {
            // Finds each option a command names among m_commandOptions, to get that option's value
            // name.
            const auto option = std::find_if(m_commandOptions.cbegin(), m_commandOptions.cend(),
                                             [&name](const CommandOption &o) { return o.name == name; });
            line += QStringLiteral(" [%1]").arg(optionSyntax(name, option->valueName));
        }
        usage += QStringLiteral("       %1 %2 %3\n").arg(ProgramName, line, traces);
    }

    const QString about = QStringLiteral(
        "Shows the trace files of Fennic nodes (Fennic_Node<N>.trace), the nodes of one\n"
        "directory together. Started with trace files while another Tessary of the same\n"
        "user runs, it hands the first file to that one and ends. The commands need no\n"
        "display: they load the files, write their output and end.\n");

    QList<HelpLine> commands;
    for (const Command &command : m_commands)
        commands.append({optionSyntax(command.name, command.outputName), command.description});
    QList<HelpLine> commandOptions;
    for (const CommandOption &option : m_commandOptions)
        commandOptions.append({optionSyntax(option.name, option.valueName), option.description});
    const QList<HelpLine> general{
        {QStringLiteral("-h, --help"), QStringLiteral("Show this help and end.")},
        {QStringLiteral("-v, --version"), QStringLiteral("Show the version and end.")},
        {optionSyntax(FollowName, FollowValueName),
         QStringLiteral("Open FILE, a trace its node is still recording, and follow it: what is appended is "
                        "read as it comes. May be given several times.")},
        {QStringLiteral("--"),
         QStringLiteral("End of the options: what follows are trace files, even when named like an option.")},
    };

    // The option column is the longest left part in all three sections plus HelpColumnGap, so
    // descriptions in every section start at the same column.
    qsizetype column = 0;
    for (const HelpLine &line : commands + commandOptions + general)
        column = std::max(column, line.left.size() + HelpColumnGap);

    return usage + QLatin1Char('\n') + about
           + helpSection(QStringLiteral("Commands"), commands, column)
           + helpSection(QStringLiteral("Options of the commands"), commandOptions, column)
           + helpSection(QStringLiteral("Options"), general, column)
           + QStringLiteral("\nQt's own options (-platform, -style and the others) are handed on to Qt.\n"
                            "Exit codes: 0 done, 1 a file could not be opened or written, 2 a command\n"
                            "line that cannot be run.\n");
}

QString CommandLine::versionText()
{
    // The version string comes from the TESSARY_VERSION macro given at build time.
    return ProgramName + QLatin1Char(' ') + Version + QLatin1Char('\n');
}

QString CommandLine::errorText(const QString &error)
{
    // For example, the error "--size needs a value." becomes the program name, a colon and that
    // sentence on one line, then the hint to run with --help.
    return QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n").arg(ProgramName, error);
}
