/*
 * Turns what a node writes to one of its streams into whole lines that
 * start with the node's name, so that the lines of several nodes can be
 * interleaved on one terminal without mixing within a line.
 */
#ifndef FENNIC_RUN_LINE_PREFIXER_H
#define FENNIC_RUN_LINE_PREFIXER_H

#include <string>

namespace fennic::run {

class LinePrefixer {
 public:
  /* Every line will start with `prefix`. */
  explicit LinePrefixer(std::string prefix) : prefix_(std::move(prefix)) {}

  /* The complete lines that `bytes` finish, each prefixed; a line not yet
   * ended is kept for later. */
  std::string take(const std::string &bytes);

  /* The kept part of an unfinished line, prefixed and ended, or "" when
   * none is kept. For a prompt that waits for input, and at the end of the
   * stream; what follows on that line comes as a line of its own. */
  std::string flush();

  bool holdsPartialLine() const { return !partial_.empty(); }

 private:
  std::string prefix_;
  std::string partial_;
};

}  // namespace fennic::run

#endif
