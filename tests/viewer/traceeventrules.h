#pragma once

#include <QJsonArray>
#include <QStringList>

// Checks a document in the Trace Event format against the rules the common
// viewers rely on, and names each rule broken (nothing: it follows them):
// - every event has a phase and a process; complete events ("X") have a
//   thread, a time and a duration of at least 0; instants ("i") have a
//   thread, a time and a scope;
// - every process has a process_name, every thread with events a
//   thread_name;
// - on one thread, complete events never overlap without one holding the
//   other;
// - flow keys (bind_id, flow_in, flow_out) stand on complete events, never
//   in their args; every id binds exactly one flow_out and one flow_in
//   event.
namespace TraceEventRules {

QStringList violations(const QJsonArray &traceEvents);

}
