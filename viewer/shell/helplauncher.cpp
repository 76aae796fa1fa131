#include "helplauncher.h"

#include <QFileInfo>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>

HelpLauncher::HelpLauncher(const QString &programDirectory, const QString &program)
    : m_programDirectory(programDirectory), m_program(program), m_process(std::make_unique<QProcess>())
{
}

HelpLauncher::~HelpLauncher()
{
    // The help viewer is driven through its input and ends with this program.
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(3000))
            m_process->kill();
        m_process->waitForFinished(1000);
    }
}

QString HelpLauncher::collectionPath(const QString &programDirectory)
{
    // The targets layout, then the data directory of an installation (its
    // path from bin/ is fixed when the program is configured), then the
    // build tree, which puts the collection beside the program.
    const QString candidates[] = {
        programDirectory + QLatin1String("/../targets/share/doc/Fennic.qhc"),
        programDirectory + QLatin1String("/" TESSARY_HELP_FROM_PROGRAM "/Fennic.qhc"),
        programDirectory + QLatin1String("/Fennic.qhc"),
    };
    for (const QString &candidate : candidates) {
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return QString();
}

QString HelpLauncher::assistantProgram()
{
    const QString name = QStringLiteral("assistant");
    QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(name, {QLibraryInfo::path(QLibraryInfo::BinariesPath)});
    return found.isEmpty() ? name : found;
}

bool HelpLauncher::showHelp(const QByteArray &command, QWidget *boxParent)
{
    if (m_process->state() == QProcess::NotRunning) {
        const QString collection = collectionPath(m_programDirectory);
        if (collection.isEmpty()) {
            QMessageBox::critical(boxParent, QStringLiteral("Tessary"), QStringLiteral("Help files are not found."),
                                  QMessageBox::Ok);
            return false;
        }
        m_process->start(m_program.isEmpty() ? assistantProgram() : m_program,
                         {QStringLiteral("-collectionFile"), collection, QStringLiteral("-enableRemoteControl")},
                         QIODevice::ReadWrite);
        m_process->waitForStarted(StartTimeoutMs);
    }
    m_process->write(command);
    return true;
}
