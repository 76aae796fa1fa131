#pragma once

#include <cstddef>

// Large arrays filled front to back once: with 2 MB pages that is a few
// dozen page faults instead of one per 4 KB. Only a hint, which the system
// may ignore; arrays under 16 MB may share the heap with other data and are
// left alone. Does nothing where there is no such hint.
void adviseLargePages(void *data, std::size_t bytes);
