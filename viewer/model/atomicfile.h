#pragma once

#include <QString>

#include <functional>

class QIODevice;

// The one way an output file is written, by the commands and the windows'
// exports alike: whole or not at all.
namespace AtomicFile {

struct Result
{
    bool written = false;
    QString reason;   // why it was not: the system's words, e.g. "No space left on device"
    explicit operator bool() const { return written; }
};

// write fills a temporary file beside path, which replaces path only when
// write returned true and every byte reached the file; otherwise the
// temporary file is removed and whatever path held before stays as it was.
// A path that exists and is no regular file (a device, a FIFO) cannot be
// replaced: it is written directly.
Result write(const QString &path, const std::function<bool(QIODevice &out)> &write);

}
