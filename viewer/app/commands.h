#pragma once

#include "commandline.h"

// Tessary's commands (--export, --export-chrome, --export-csv, --snapshot)
// and the options they take: the one place that lists them.
CommandLine tessaryCommandLine();
