#pragma once

#include <QJsonArray>
#include <QStringList>

// Checks a document in the Trace Event format against what the common
// viewers need to open it cleanly, and names each rule broken (nothing: it
// follows them):
// - every event has a phase, a category (a browser's trace panel fails on
//   an event without one) and a process; every event but metadata has a
//   thread and a time;
// - times and durations are whole tenths of a µs at or above 0, without
//   binary rounding left over;
// - complete events ("X") have a duration; every begin event ("B") is
//   closed by an end event ("E") on its thread, innermost first, of the
//   same name and args (stack-based viewers match them so); instants ("i")
//   have a scope;
// - every process with events has a process_name, every thread with events
//   a thread_name, and no thread is named that has no events;
// - on one thread, slices (complete, or begin and end) never overlap without one holding the
//   other, and no zero-length one sits on the start or end of another
//   (stack-based viewers then close slices in the wrong order); no
//   complete event ends where another slice begins (viewers add its
//   duration in binary floating point and may end it after that begin);
// - flows are flow events: for each id one start ("s") and one end ("f",
//   "bp":"e", after the start in the file: a browser's trace panel drops
//   it otherwise), of one name and category, each at the start of a
//   complete event of its thread and category (a browser's trace panel
//   binds flow events only to events of the same thread, time and category,
//   and draws them only to complete events; other viewers bind an end with
//   "bp":"e" to the slice enclosing its time).
namespace TraceEventRules {

QStringList violations(const QJsonArray &traceEvents);

}
