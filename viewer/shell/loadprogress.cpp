#include "loadprogress.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProgressDialog>

namespace {

// A cautious first guess; every read file refines it.
double readingRate = 50.0 * 1024 * 1024;

// Files this small are read too quickly to tell the rate from them.
constexpr qint64 MeasurableSize = 1024 * 1024;

}

LoadProgress::LoadProgress(QWidget *parent, const QString &path)
    : m_size(QFileInfo(path).size())
{
    m_timer.start();
    const double expectedMs = double(m_size) * 1000.0 / readingRate;
    if (expectedMs <= double(ShowAboveMs))
        return;

    m_dialog = std::make_unique<QProgressDialog>(parent);
    m_dialog->setWindowTitle(QStringLiteral("Tessary"));
    m_dialog->setLabelText(QStringLiteral("Loading %1 ...").arg(QFileInfo(path).fileName()));
    m_dialog->setCancelButton(nullptr);
    m_dialog->setRange(0, 0);
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setMinimumDuration(0);
    m_dialog->show();
    // Paint it now: the event loop does not run again until the file is read.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

LoadProgress::~LoadProgress()
{
    const qint64 elapsedMs = m_timer.elapsed();
    if (m_size >= MeasurableSize && elapsedMs > 0)
        readingRate = double(m_size) * 1000.0 / double(elapsedMs);
}

double LoadProgress::bytesPerSecond()
{
    return readingRate;
}

void LoadProgress::setBytesPerSecond(double rate)
{
    if (rate > 0)
        readingRate = rate;
}
