/*
 * Reads a system description (YAML) into a SystemDescription. Checks its
 * form: known keys only (with the nearest valid key suggested), the right
 * kinds of values, required keys present. What the values mean is checked
 * by validateSystem.
 */
#ifndef FENNIC_GEN_DESCRIPTION_LOADER_H
#define FENNIC_GEN_DESCRIPTION_LOADER_H

#include <string>

#include "generator/Diagnostic.h"
#include "generator/SystemDescription.h"

namespace fennic::gen {

struct LoadedDescription {
  SystemDescription system;
  Diagnostics diagnostics;  /* empty when the form is right */
};

/* `text` is the description; `fileName` is what messages name. */
LoadedDescription loadDescriptionText(const std::string &text, const std::string &fileName);

/* The same for a file; an unreadable file is a diagnostic at 1:1. */
LoadedDescription loadDescriptionFile(const std::string &path);

/* Trace ring elements of a node whose description gives none. */
inline constexpr int64_t DEFAULT_TRACE_ELEMENTS = 4096;
/* Address a link's listening side binds when the description gives none. */
inline constexpr const char *DEFAULT_LINK_ADDRESS = "127.0.0.1";

}  // namespace fennic::gen

#endif
