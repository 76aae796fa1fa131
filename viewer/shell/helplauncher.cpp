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
    const QString installed = programDirectory + QLatin1String("/../targets/share/doc/Fennic.qhc");
    if (QFileInfo::exists(installed))
        return installed;
    const QString beside = programDirectory + QLatin1String("/Fennic.qhc");
    if (QFileInfo::exists(beside))
        return beside;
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
