#pragma once

#include <QString>

// The viewer's warning box, one at a time. A warning that comes while the
// box is open (for a file handed over meanwhile, say) joins that box instead
// of opening another inside the box's event loop. Returns once the box that
// showed the warning was closed, or at once when the warning joined an open
// box.
void showWarningBox(const QString &message);
