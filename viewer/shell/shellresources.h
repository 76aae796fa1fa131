#pragma once

// Registers the shell's icons and the settings layout. They live in a static
// library, whose resources are only linked in when referenced.
void initShellResources();
