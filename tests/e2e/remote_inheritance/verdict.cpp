/*
 * Writes a node's one last line and ends its process, passing or failing.
 */
#include "verdict.h"

#include "nodes/common/L1_last_words.h"

void passNode(const char *line) { L1_exitWithLine(1, 0, {"remote inheritance: ", line}); }

void failNode(const char *what, const char *detail) {
  // An empty detail leaves out the parentheses.
  const bool detailed = detail[0] != '\0';
  L1_exitWithLine(2, 1, {"remote inheritance: FAILED: ", what, detailed ? " (" : "", detail, detailed ? ")" : ""});
}
