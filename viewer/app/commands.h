#pragma once

#include "commandline.h"

// Tessary's commands (--export, --export-trace-event, --export-csv,
// --snapshot) and the options they take: the one place that lists them.
CommandLine tessaryCommandLine();

// Why the command must not run though its command line reads well: its
// output is one of its traces (the same file, however spelt) or another
// trace file (the output forgotten, the first trace taken for it), or the
// current folder, where relative names start, has a name Tessary cannot
// read. Checked before anything is opened for writing; empty when it may run.
QString commandRefusal(const Invocation &invocation);
