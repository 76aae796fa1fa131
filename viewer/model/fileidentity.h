#pragma once

#include <QString>
#include <QtGlobal>

// Which file a path names: the device and file number the file system gives
// it. A file replaced under the same name (written anew and renamed over
// it) has another identity; one that grows or shrinks in place keeps its.
struct FileIdentity
{
    quint64 device = 0;
    quint64 number = 0;
    bool exists = false;

    bool operator==(const FileIdentity &other) const
    {
        return device == other.device && number == other.number && exists == other.exists;
    }
    bool operator!=(const FileIdentity &other) const { return !(*this == other); }
};

// The identity of the file at path; exists false when there is none.
FileIdentity fileIdentity(const QString &path);
