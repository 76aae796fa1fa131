/*
 * The signals a run waits for, SIGINT, SIGTERM and SIGCHLD, turned into
 * bytes on a pipe (the self-pipe), so that the run's one poll() wakes for
 * them as for the nodes' output. SIGPIPE is ignored: a reader of
 * fennic-run's output, or the host node's input, may go away.
 */
#ifndef FENNIC_RUN_SIGNAL_PIPE_H
#define FENNIC_RUN_SIGNAL_PIPE_H

#include <vector>

namespace fennic::run {

/* Installs the handlers; returns the pipe's end to poll. Once per process. */
int installSignalPipe();

/* The signals caught since the last call, in order; never blocks. */
std::vector<int> takeCaughtSignals(int signalPipe);

/* In a child between fork and exec: the signals' default actions back
 * (exec keeps an ignored signal ignored). */
void restoreDefaultSignals();

}  // namespace fennic::run

#endif
