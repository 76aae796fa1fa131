#pragma once

#include "exports.h"

// The export's clock alignment: a chart root holding the nodes in the given
// order, as a view showing all of them would line them up.
Exports::ProjectAxis chartAxisForExport(const QList<Node *> &nodes);
