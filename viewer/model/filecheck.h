#pragma once

#include <QByteArray>
#include <QString>

// What is asked of a path before a file is opened: that it names what it
// seems to name, and a file that can be read to its end.
namespace FileCheck {

// Whether a and b are one file, however they are spelt: the same device and
// inode, symbolic links followed. False when either does not exist.
bool sameFile(const QString &a, const QString &b);

// Whether path is a trace file already: its start holds a <node> or
// <trace> element. An output is never written over one.
bool holdsTrace(const QString &path);

// Why the trace at path cannot be loaded, told before it is opened (a FIFO
// or a device would block or never end): it does not exist, its path is too
// long, it is no regular file, or it is empty. fileName is how the message
// names it. Empty when it may be read.
QString traceRefusal(const QString &path, const QString &fileName);

// Whether the system's file-name encoding gives the name back byte for
// byte. Qt reads names as UTF-8: a name that is not would open another file.
bool decodable(const QByteArray &localName);

// The name for a message: what decodes as itself, every other byte as \xHH.
QString printable(const QByteArray &localName);

}
