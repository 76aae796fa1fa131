#pragma once

#include <QJsonObject>
#include <QList>
#include <QStringList>

class Node;
class Project;
class QIODevice;
class Tracer;

// The headless export: every loaded project, node, task, hub, service and
// event as one JSON document.
namespace TraceExport {

QJsonObject nodeObject(Node &node);
QJsonObject document(const QList<Project *> &projects, const QStringList &errors);

// Opens every trace as the command line does and writes the document to
// out. Failure messages go to errorOutput, one line each. Returns true when
// every file opened.
bool run(Tracer &tracer, const QStringList &traces, QIODevice &out, QIODevice &errorOutput);

}
