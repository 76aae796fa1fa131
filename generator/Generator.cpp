#include "generator/Generator.h"

#include <fstream>
#include <sstream>

#include "generator/DescriptionLoader.h"
#include "generator/NodeLayout.h"
#include "generator/SystemValidation.h"

namespace fennic::gen {

static Generated generate(const LoadedDescription &loaded) {
  Generated result;
  Diagnostics diagnostics = loaded.diagnostics;
  if (diagnostics.empty()) {
    diagnostics = validateSystem(loaded.system);
  }
  for (const Diagnostic &diagnostic : diagnostics) {
    result.errors.push_back(formatDiagnostic(loaded.system.file, diagnostic));
  }
  if (result.errors.empty()) {
    result.files = writeSystem(layOutSystem(loaded.system));
  }
  return result;
}

Generated generateFromText(const std::string &text, const std::string &fileName) {
  return generate(loadDescriptionText(text, fileName));
}

Generated generateFromFile(const std::string &path) { return generate(loadDescriptionFile(path)); }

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
    if (sameContent(path, file.text)) {
      continue;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << file.text;
    out.close();
    if (!out) {
      error = "cannot write " + path;
      return false;
    }
  }
  return true;
}

}  // namespace fennic::gen
