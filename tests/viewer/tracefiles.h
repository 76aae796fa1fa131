#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QTemporaryDir;

// Builds small trace documents in the layout the node programs write.
namespace TraceFiles {

// Node 1 "Station2": tasks 0 "Kernel Task", 1 "Idle Task", 2 "Worker",
// 3 "Logger"; hub 3 "Sema2".
QByteArray standardEntities(int nodeId = 1, const QByteArray &nodeName = "Station2");

// The thirteen service lines as the node program writes them.
QByteArray standardServices();

QByteArray eventLine(int type, quint32 highCounter, quint32 param1, quint32 param2, quint32 lowCounter = 0);

// A whole file: declaration, entities, services, then the events inside
// <trace>. highCounterHz 1000000 makes highCounter read as microseconds.
QByteArray document(const QByteArray &events, const QByteArray &entities = standardEntities(),
                    quint32 highCounterHz = 1000000, quint32 lowCounterHz = 0);

// Node nodeId ("Station<nodeId>") with 200 events 10 µs apart: every tenth
// a switch, tasks 2 and 3 taking turns, the others SEND_TO_HUB requests to
// hub 3.
QByteArray twoTaskNode(int nodeId);

QString write(const QTemporaryDir &dir, const QString &name, const QByteArray &content);

QString fixture(const QString &name);

}
