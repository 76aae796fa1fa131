/*
 * Checks what a well-formed description means: names, ranges, counts
 * against the identifiers, links, the host server and reachability. A
 * system with no findings can be laid out and generated.
 */
#ifndef FENNIC_GEN_SYSTEM_VALIDATION_H
#define FENNIC_GEN_SYSTEM_VALIDATION_H

#include "generator/Diagnostic.h"
#include "generator/SystemDescription.h"

namespace fennic::gen {

/* Precondition: `system` was loaded without diagnostics. Findings come in
 * the order of the checks, each at the place it concerns. */
Diagnostics validateSystem(const SystemDescription &system);

}  // namespace fennic::gen

#endif
