#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QProcess;
class QWidget;

// Runs the Qt help viewer on the manual's collection and sends it
// remote-control commands. The viewer, once started, keeps running; when it
// has ended, the next command starts it again.
class HelpLauncher
{
public:
    static constexpr int StartTimeoutMs = 30000;

    // programDirectory: where the collection is looked for; program: the help
    // viewer, empty for "assistant" from the search path or Qt's own binaries.
    explicit HelpLauncher(const QString &programDirectory, const QString &program = QString());
    ~HelpLauncher();

    // The collection of an installed or a built program, found from the
    // program's directory; empty when there is none.
    static QString collectionPath(const QString &programDirectory);
    static QString assistantProgram();

    // Returns false, after a critical box, when there is no collection.
    bool showHelp(const QByteArray &command, QWidget *boxParent = nullptr);

    QProcess *process() const { return m_process.get(); }

private:
    QString m_programDirectory;
    QString m_program;
    std::unique_ptr<QProcess> m_process;
};
