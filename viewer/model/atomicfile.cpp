#include "atomicfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace AtomicFile {

namespace {

// Hands every write on to the file whole. Qt reports a write the system cut
// short (a disk that fills up in the middle of it) as a shorter count, not
// as an error: writing the rest then fails with the system's reason, which
// the file keeps in its errorString.
class WholeWrites : public QIODevice
{
public:
    explicit WholeWrites(QFileDevice &file) : m_file(file) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override
    {
        qint64 written = 0;
        while (written < length) {
            const qint64 step = m_file.write(data + written, length - written);
            if (step <= 0)
                return -1;
            written += step;
        }
        return written;
    }

private:
    QFileDevice &m_file;
};

// Runs write into file, opened without Qt's buffer so that every write
// reaches the system at once. Returns whether write succeeded and every byte
// reached the file.
bool writeInto(QFileDevice &file, const std::function<bool(QIODevice &)> &write)
{
    WholeWrites whole(file);
    return write(whole) && file.error() == QFileDevice::NoError;
}

// The device's own reason when it has one; a writer that stopped without an
// error of the device gets a plain one.
QString reasonOf(const QFileDevice &file)
{
    return file.error() != QFileDevice::NoError ? file.errorString() : QStringLiteral("the output was not complete");
}

Result writeDirectly(const QString &path, const std::function<bool(QIODevice &)> &write)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return {false, file.errorString()};
    if (!writeInto(file, write))
        return {false, reasonOf(file)};
    return {true, {}};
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
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return {false, file.errorString()};
    if (!writeInto(file, write)) {
        const QString reason = reasonOf(file);
        file.cancelWriting();
        return {false, reason};
    }
    if (!file.commit())
        return {false, reasonOf(file)};
    return {true, {}};
}

}
