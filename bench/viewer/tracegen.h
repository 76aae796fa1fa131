#pragma once

#include <string>

// Writes a pair of trace files (nodes 0 and 1) in the layout the node programs
// write: tasks that take semaphores of their own node and of the other node,
// the packets that travel for them, idle time and user markers, CRLF line ends.
namespace TraceGen {

struct Result
{
    std::string error;   // empty when both files were written
    long events[2] = {0, 0};
};

// Fennic_Node0.trace and Fennic_Node1.trace in `directory`, each with at least
// `eventsPerNode` events; the same content for the same count on every run.
Result writeNodePair(const std::string &directory, long eventsPerNode);

}
