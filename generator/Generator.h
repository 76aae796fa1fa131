/*
 * The whole run of fennic-gen on one description: load, check, lay out,
 * write. Nothing is written unless every check passes.
 */
#ifndef FENNIC_GEN_GENERATOR_H
#define FENNIC_GEN_GENERATOR_H

#include <string>
#include <vector>

#include "generator/Diagnostic.h"
#include "generator/TableWriter.h"

namespace fennic::gen {

struct Generated {
  std::vector<std::string> errors;  /* formatted file:line:column messages */
  std::vector<GeneratedFile> files; /* empty when there are errors */
};

/* The files a description gives, or its errors. When `expectedNodes` is
 * not empty, the description must name exactly these nodes, in this order
 * (the build makes one program per node it expects). */
Generated generateFromText(const std::string &text, const std::string &fileName,
                           const std::vector<std::string> &expectedNodes = {});
Generated generateFromFile(const std::string &path, const std::vector<std::string> &expectedNodes = {});

/* Writes the files into `directory` (which must exist), leaving a file alone
 * whose content is already the same so that the build does not redo its
 * users. Returns false and names the file in `error` when one cannot be written. */
bool storeFiles(const std::vector<GeneratedFile> &files, const std::string &directory, std::string &error);

}  // namespace fennic::gen

#endif
