#pragma once

#include "jsondocumentexport.h"

// The export's clock alignment: a chart root holding the nodes in the given
// order, as a view showing all of them would line them up.
TraceExport::ProjectAxis chartAxisForExport(const QList<Node *> &nodes);
