/*
 * fennic-run's exit codes, as --help and the README list them: a script that
 * runs a system learns from the code alone how the run ended.
 */
#ifndef FENNIC_RUN_EXIT_CODES_H
#define FENNIC_RUN_EXIT_CODES_H

namespace fennic::run {

/* Every node's trace file is complete, or every node ended by itself with
 * exit code 0. */
inline constexpr int EXIT_RUN_COMPLETE = 0;
/* A node ended with another exit code or was killed by a signal; the
 * message names it and says how it ended. */
inline constexpr int EXIT_NODE_FAILED = 1;
/* Nothing was started: a wrong command line, a SYSTEM directory that is not
 * one fennic_add_system made (or whose programs are not built), a
 * description with errors, an output directory that cannot be made. */
inline constexpr int EXIT_CANNOT_RUN = 2;
/* --timeout passed before the run was over. */
inline constexpr int EXIT_TIMED_OUT = 3;
/* The run was complete, but Tessary could not save the snapshot. */
inline constexpr int EXIT_VIEWER_FAILED = 4;
/* SIGINT or SIGTERM stopped the run: 128 + the signal, as a shell reports a
 * program the signal ended (130 for Ctrl+C). */
inline constexpr int EXIT_SIGNAL_BASE = 128;

}  // namespace fennic::run

#endif
