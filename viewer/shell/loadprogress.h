#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

#include <memory>

class QProgressDialog;
class QString;
class QWidget;

// Reading a trace file blocks the GUI thread. While a file that is expected
// to take longer than about half a second is read, a modal dialog with the
// file's name stands in front of the window, so the window is never left
// frozen and blank and nothing else can be started. The expectation comes
// from the file's size and the reading rate of the files read before.
class LoadProgress
{
public:
    static constexpr qint64 ShowAboveMs = 500;

    LoadProgress(QWidget *parent, const QString &path);
    ~LoadProgress();

    LoadProgress(const LoadProgress &) = delete;
    LoadProgress &operator=(const LoadProgress &) = delete;

    bool isShown() const { return m_dialog != nullptr; }

    static double bytesPerSecond();
    static void setBytesPerSecond(double rate);

private:
    std::unique_ptr<QProgressDialog> m_dialog;
    QElapsedTimer m_timer;
    qint64 m_size;
};
