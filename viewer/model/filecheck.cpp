/*
 * Checks paths with stat before a trace is opened or an output is written, and turns raw file
 * names into printable text. sameFile compares device and inode. holdsTrace also reads the head of
 * the file. traceRefusal turns a failed or unsuitable stat into a message. printable splits a name
 * into the shortest runs that decodable accepts, and escapes each byte that fits no run.
 */
#include "filecheck.h"

#include <QFile>

#include <cerrno>

#include <sys/stat.h>

namespace FileCheck {

namespace {

// Where a trace file's first element stands: after the XML declaration.
constexpr qint64 TraceHeadBytes = 4096;

// A character takes at most this many bytes in UTF-8.
constexpr qsizetype MaxCharacterBytes = 4;

bool status(const QString &path, struct stat &result)
{
    // The path is converted to the local 8-bit encoding that the system call expects.
    return ::stat(QFile::encodeName(path).constData(), &result) == 0;
}

}

bool sameFile(const QString &a, const QString &b)
{
    struct stat first;
    struct stat second;
    // If either stat fails, the result is false.
    return status(a, first) && status(b, second) && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool holdsTrace(const QString &path)
{
    struct stat file;
    QFile trace(path);
    // Anything that is not a regular file is refused before it is opened, so a FIFO or device
    // never blocks the read.
    if (!status(path, file) || !S_ISREG(file.st_mode) || !trace.open(QIODevice::ReadOnly))
        return false;
    // Only the first TraceHeadBytes are searched, so a tag that first appears after them is not
    // found.
    const QByteArray head = trace.read(TraceHeadBytes);
    return head.contains("<node ") || head.contains("<node>") || head.contains("<trace ");
}

QString traceRefusal(const QString &path, const QString &fileName)
{
    struct stat file;
    if (!status(path, file)) {
        // errno still holds the cause of the failed stat call.
        if (errno == ENAMETOOLONG)
            return QStringLiteral("The path of tracefile '%1' is too long.").arg(fileName);
        if (errno == ENOENT || errno == ENOTDIR)
            return QStringLiteral("Tracefile '%1' is not exist.").arg(fileName);
        // Anything else (no permission, say) is told by the opening.
        return {};
    }
    if (!S_ISREG(file.st_mode))
        return QStringLiteral("Tracefile '%1' is not a regular file.").arg(fileName);
    // A regular file of size 0 is refused here rather than left to the parser.
    if (file.st_size == 0)
        return QStringLiteral("Tracefile '%1' is empty.").arg(fileName);
    return {};
}

bool decodable(const QByteArray &localName)
{
    // A name is decodable when decoding and re-encoding it gives back the same bytes.
    return QFile::encodeName(QFile::decodeName(localName)) == localName;
}

QString printable(const QByteArray &localName)
{
    QString text;
    qsizetype start = 0;
    while (start < localName.size()) {
        qsizetype length = 1;
        // Tries runs of 1 to 4 bytes, and the shortest one that round-trips wins. For example, a
        // lone 0xC3 followed by 'A' fails at every length, so it becomes "\xC3", and 'A' then
        // decodes by itself.
        while (length <= MaxCharacterBytes && !decodable(localName.mid(start, length)))
            ++length;
        if (length <= MaxCharacterBytes) {
            text += QFile::decodeName(localName.mid(start, length));
            start += length;
        } else {
            const QString hex = QString::number(uchar(localName.at(start)), 16).toUpper();
            // The byte is written as two uppercase hex digits.
            text += QLatin1String("\\x") + hex.rightJustified(2, QLatin1Char('0'));
            ++start;
        }
    }
    return text;
}

}
