#pragma once

// Registers the shell's icons and the settings layout. They live in a static
// library, whose resources are only linked in when referenced.
void initShellResources();

class QIcon;
class QString;

// An icon of the interface resources, by its file name.
QIcon shellIcon(const QString &name);
