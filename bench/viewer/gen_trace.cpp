// Writes a pair of trace files (nodes 0 and 1) of a chosen size; see
// tracegen.h for what they hold.
//
//   tessary_gen_trace OUT_DIR EVENTS_PER_NODE

#include "tracegen.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fputs("usage: tessary_gen_trace OUT_DIR EVENTS_PER_NODE\n", stderr);
        return 2;
    }
    const TraceGen::Result result = TraceGen::writeNodePair(argv[1], std::atol(argv[2]));
    if (!result.error.empty()) {
        std::fprintf(stderr, "%s\n", result.error.c_str());
        return 1;
    }
    std::printf("%ld %ld\n", result.events[0], result.events[1]);
    return 0;
}
