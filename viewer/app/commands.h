#pragma once

#include "commandline.h"

// Tessary's commands (--export, --snapshot) and the options they take: the
// one place that lists them.
CommandLine tessaryCommandLine();
