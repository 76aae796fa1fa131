#pragma once

#include "tracereader.h"

#include <QStringList>

// Writes down everything a trace reader hands over, one line each, so that
// two reads can be compared call by call.
class TraceRecorder : public TraceContent
{
public:
    QStringList lines;

    void nodeDeclared(qint32 id, const QString &name) override;
    void taskDeclared(qint32 id, const QString &name) override;
    void hubDeclared(qint32 id, const QString &name) override;
    void serviceDeclared(qint32 id, const QString &name) override;
    void countersDeclared(quint32 low, quint32 high) override;
    void eventRead(const RawEvent &e) override;

private:
    void add(const char *what, qint32 id, const QString &name);
};
