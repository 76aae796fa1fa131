/* The one entry function the missing-entry system's sources define. */
#include "Solo_ids.h"

void Present(L1_TaskArguments arguments) { (void)arguments; }
