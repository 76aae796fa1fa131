/*
 * Last words of a node of the remote inheritance test: one line, written
 * with plain writes (stdio may be held by a stopped task thread), then the
 * process ends. Any thread may call them.
 */
#ifndef REMOTE_INHERITANCE_VERDICT_H
#define REMOTE_INHERITANCE_VERDICT_H

/* Writes "remote inheritance: <line>" on standard output and exits with 0. */
[[noreturn]] void passNode(const char *line);
/* Writes "remote inheritance: FAILED: <what> (<detail>)" on standard error
 * and exits with 1; detail may be empty. */
[[noreturn]] void failNode(const char *what, const char *detail);

#endif
