/*
 * Runs one description through loading, form and meaning checks, an optional node-list comparison,
 * layout and file writing, then stores the resulting texts in a directory. generate stops at the
 * first stage that reports anything: validation runs only when loading found nothing, and the
 * node-list check only when validation also passed. Each diagnostic is formatted with the
 * description's file name, and files are produced only when no error remains.
 */
#include "generator/Generator.h"

#include <fstream>
#include <sstream>

#include "generator/DescriptionLoader.h"
#include "generator/NodeLayout.h"
#include "generator/SystemValidation.h"

namespace fennic::gen {

// Comma-separated names for messages; an empty list reads "none" rather than leaving a blank in
// the sentence.
static std::string joined(const std::vector<std::string> &names) {
  std::string text;
  for (const std::string &name : names) {
    text += (text.empty() ? "" : ", ") + name;
  }
  return text.empty() ? "none" : text;
}

static Generated generate(const LoadedDescription &loaded, const std::vector<std::string> &expectedNodes) {
  Generated result;
  Diagnostics diagnostics = loaded.diagnostics;
  if (diagnostics.empty()) {
    diagnostics = validateSystem(loaded.system);
  }
  std::vector<std::string> described;
  for (const NodeSpec &node : loaded.system.nodes) {
    described.push_back(node.name.value);
  }
  // The comparison is by order as well as by name, so expected {A, B} against a description naming
  // B then A still fails.
  if (diagnostics.empty() && !expectedNodes.empty() && described != expectedNodes) {
    diagnostics.push_back({{1, 1}, "the build makes programs for the nodes " + joined(expectedNodes) +
                                       ", but the description names " + joined(described)});
  }
  for (const Diagnostic &diagnostic : diagnostics) {
    result.errors.push_back(formatDiagnostic(loaded.system.file, diagnostic));
  }
  if (result.errors.empty()) {
    result.files = writeSystem(layOutSystem(loaded.system));
  }
  return result;
}

Generated generateFromText(const std::string &text, const std::string &fileName,
                           const std::vector<std::string> &expectedNodes) {
  return generate(loadDescriptionText(text, fileName), expectedNodes);
}

Generated generateFromFile(const std::string &path, const std::vector<std::string> &expectedNodes) {
  return generate(loadDescriptionFile(path), expectedNodes);
}

static bool sameContent(const std::string &path, const std::string &text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return false;
  }
  std::ostringstream existing;
  existing << in.rdbuf();
  return existing.str() == text;
}

bool storeFiles(const std::vector<GeneratedFile> &files, const std::string &directory, std::string &error) {
  for (const GeneratedFile &file : files) {
    const std::string path = directory + "/" + file.name;
    // A missing or unreadable file counts as different and is written; an equal one is not
    // rewritten, so its users are not rebuilt.
    if (sameContent(path, file.text)) {
      continue;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << file.text;
    out.close();
    // Tested after close so that a failure while flushing is caught too; files written before the
    // failing one stay written.
    if (!out) {
      error = "cannot write " + path;
      return false;
    }
  }
  return true;
}

}  // namespace fennic::gen
