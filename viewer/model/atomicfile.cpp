#include "atomicfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace AtomicFile {

namespace {

// The device's own reason when it has one; a writer that stopped without an
// error of the device gets a plain one.
QString reasonOf(const QFileDevice &file)
{
    return file.error() != QFileDevice::NoError ? file.errorString() : QStringLiteral("the output was not complete");
}

Result writeDirectly(const QString &path, const std::function<bool(QIODevice &)> &write)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {false, file.errorString()};
    const bool written = write(file) && file.flush();
    file.close();
    if (written && file.error() == QFileDevice::NoError)
        return {true, {}};
    return {false, reasonOf(file)};
}

}

Result write(const QString &path, const std::function<bool(QIODevice &)> &write)
{
    const QFileInfo target(path);
    if (target.exists() && !target.isFile() && !target.isDir())
        return writeDirectly(path, write);

    QSaveFile file(path);
    // Never fall back to truncating the target in place: that is what this
    // helper is for.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return {false, file.errorString()};
    if (!write(file) || !file.flush()) {
        const QString reason = reasonOf(file);
        file.cancelWriting();
        return {false, reason};
    }
    if (!file.commit())
        return {false, reasonOf(file)};
    return {true, {}};
}

}
