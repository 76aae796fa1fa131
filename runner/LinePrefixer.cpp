/*
 * Keeps the unfinished tail of a stream between calls and prefixes each line once its newline
 * arrives.
 */
#include "runner/LinePrefixer.h"

namespace fennic::run {

std::string LinePrefixer::take(const std::string &bytes) {
  std::string lines;
  std::size_t start = 0;
  for (std::size_t end = bytes.find('\n'); end != std::string::npos; end = bytes.find('\n', start)) {
    // Example: with prefix "[a] " and "he" kept, bytes "llo\nwo" give "[a] hello\n" and keep "wo".
    lines += prefix_ + partial_;
    lines.append(bytes, start, end + 1 - start);
    partial_.clear();
    start = end + 1;
  }
  partial_.append(bytes, start, std::string::npos);
  return lines;
}

std::string LinePrefixer::flush() {
  if (partial_.empty()) {
    return "";
  }
  std::string line = prefix_ + partial_ + "\n";
  partial_.clear();
  return line;
}

}  // namespace fennic::run
