/*
 * A TCP port that nobody uses on an address of this machine, for a link of
 * a run: the system chooses it, so that runs at the same time get different
 * ones.
 */
#ifndef FENNIC_RUN_FREE_PORT_H
#define FENNIC_RUN_FREE_PORT_H

#include <string>

namespace fennic::run {

/* A port free on `address` (dotted IPv4) at the time of the call. Throws
 * CannotRun when the address is not one of this machine's. */
int freePort(const std::string &address);

}  // namespace fennic::run

#endif
