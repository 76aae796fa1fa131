#include "generator/Diagnostic.h"

#include <algorithm>

namespace fennic::gen {

/* A suggestion is made when at most this share of the word (at least one
 * character) must change: "prority" gets "priority", "foo" gets nothing. */
static const std::size_t SUGGESTION_WORD_PER_EDIT = 3;

std::string formatDiagnostic(const std::string &file, const Diagnostic &diagnostic) {
  return file + ":" + std::to_string(diagnostic.at.line) + ":" + std::to_string(diagnostic.at.column) +
         ": error: " + diagnostic.message;
}

/* Edits (insert, delete, replace, swap two neighbours) from a to b: the
 * optimal string alignment distance, so that "Btea" is one slip from "Beta". */
static std::size_t editDistance(const std::string &a, const std::string &b) {
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) {
    d[i][0] = i;
  }
  for (std::size_t j = 0; j <= b.size(); ++j) {
    d[0][j] = j;
  }
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t replace = d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, replace});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

/* Of `candidates`, the one closest to `word` in edits when it is close
 * enough to be a likely typing slip; empty otherwise. */
static std::string nearestName(const std::string &word, const std::vector<std::string> &candidates) {
  const std::size_t allowed = std::max<std::size_t>(1, word.size() / SUGGESTION_WORD_PER_EDIT);
  std::string best;
  std::size_t bestDistance = allowed + 1;
  for (const std::string &candidate : candidates) {
    const std::size_t distance = editDistance(word, candidate);
    if (distance < bestDistance) {
      best = candidate;
      bestDistance = distance;
    }
  }
  return best;
}

std::string withSuggestion(std::string message, const std::string &word, const std::vector<std::string> &candidates) {
  const std::string nearest = nearestName(word, candidates);
  if (!nearest.empty()) {
    message += "; did you mean '" + nearest + "'?";
  }
  return message;
}

}  // namespace fennic::gen
