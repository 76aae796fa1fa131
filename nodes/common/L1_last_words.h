/*
 * Last words of a node program that ends while its tasks run (a test node
 * with its verdict, a benchmark that reports): plain writes on a file
 * descriptor, then _exit. A stopped task thread may hold a stdio lock, which
 * stdio or exit's clean-up would wait on for ever; write and _exit take no
 * lock. Any thread.
 */
#ifndef L1_LAST_WORDS_H
#define L1_LAST_WORDS_H

#include <initializer_list>

/* Writes the texts in order to fd, each whole unless a write fails, which
 * ends the writing. */
void L1_writeAll(int fd, std::initializer_list<const char *> texts);

/* Writes the texts and a line feed to fd, then ends the process with exitCode. */
[[noreturn]] void L1_exitWithLine(int fd, int exitCode, std::initializer_list<const char *> texts);

#endif
