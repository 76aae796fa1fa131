/*
 * Generates two synthetic node traces from one shared pseudo-random stream. Each loop step picks a
 * node, worker task, hub, service and tick step, then writes a burst of events to that node, and
 * for cross-node requests also writes a matching burst to the other node. A Writer per file writes
 * the XML header when constructed, counts events and keeps the first I/O error. writeNodePair then
 * finishes both files and collects their counts and the first error.
 */
#include "tracegen.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace TraceGen {

namespace {

const char *const serviceNames[] = {
    "L1_SID_START_TASK",  "L1_SID_SUSPEND_TASK",     "L1_SID_RESUME_TASK", "L1_SID_STOP_TASK",
    "L1_SID_ANY_PACKET",  "L1_SID_WAIT_TASK",        "L1_SID_AWAKE_TASK",  "L1_SID_RETURN",
    "L1_SID_SEND_TO_HUB", "L1_SID_RECEIVE_FROM_HUB", "L1_SID_IOCTL_HUB",   "L1_CHANGE_PRIORITY",
    "L1_SID_CHANGE_PACKET_PRIORITY"};

struct Event
{
    int type;
    unsigned param1;
    unsigned param2;
};

// One node's file. A failure to open or write is kept and reported by
// finish(); a failed write goes on into nothing, so the caller checks once.
class Writer
{
public:
    Writer(const std::string &path, int node) : m_path(path), m_node(node)
    {
        m_file = std::fopen(path.c_str(), "wb");
        if (!m_file) {
            fail();
            return;
        }
        // CRLF line ends; the name is one above the id, so node 0 is Station1.
        std::fprintf(m_file, "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<node id=\"%d\" name=\"Station%d\">\r\n", node,
                     node + 1);
        std::fprintf(m_file, "    <tasks>\r\n        <task id=\"0\" name=\"Kernel Task\"/>\r\n"
                             "        <task id=\"1\" name=\"Idle Task\"/>\r\n");
        for (int task = 2; task < 6; ++task)
            std::fprintf(m_file, "        <task id=\"%d\" name=\"Worker%d\"/>\r\n", task, task);
        std::fprintf(m_file, "    </tasks>\r\n    <hubs>\r\n");
        for (int hub = 0; hub < 4; ++hub)
            std::fprintf(m_file, "        <hub id=\"%d\" name=\"Sema%d\"/>\r\n", hub, hub);
        std::fprintf(m_file, "    </hubs>\r\n    <services>\r\n");
        // 13 services with ids 0x0 to 0xc, one per entry of serviceNames.
        for (unsigned id = 0; id < 13; ++id)
            std::fprintf(m_file, "        <service id=\"0x%x\" name=\"%s\"/>\r\n", id, serviceNames[id]);
        std::fprintf(m_file, "    </services>\r\n    <trace lowCounterHz=\"0\" highCounterHz=\"10000000\" >\r\n");
    }

    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    ~Writer()
    {
        if (m_file)
            std::fclose(m_file);
    }

    // Each event of a call advances the counter by ticks: from 1000 with ticks 20, three events
    // get 1020, 1040 and 1060.
    void add(unsigned ticks, const std::vector<Event> &events)
    {
        for (const Event &e : events) {
            // Counting goes on without a file, so count() reflects what would have been written.
            m_counter += ticks;
            if (m_file)
                std::fprintf(m_file,
                             "        <event type=\"%d\" lowCounter=\"0\" highCounter=\"%u\" param1=\"0x%x\" "
                             "param2=\"0x%x\" />\r\n",
                             e.type, m_counter, e.param1, e.param2);
            ++m_count;
        }
    }

    // Closes the document and the file; the reason of the first failure, or
    // an empty text.
    std::string finish()
    {
        if (m_file) {
            std::fprintf(m_file, "    </trace>\r\n</node>\r\n");
            // The error flag is read before fclose, which can itself fail while flushing buffered
            // data.
            const bool written = !std::ferror(m_file);
            const bool closed = std::fclose(m_file) == 0;
            m_file = nullptr;
            if (!written || !closed)
                fail();
        }
        return m_error;
    }

    bool failed() const { return !m_error.empty(); }
    long count() const { return m_count; }
    // The node goes above the low byte: node 1, index 3 gives 0x103.
    unsigned id(unsigned index) const { return unsigned(m_node) << 8 | index; }

private:
    void fail()
    {
        // Only the first failure is kept, with errno as it stands at that call.
        if (m_error.empty())
            m_error = m_path + ": " + std::strerror(errno);
    }

    std::FILE *m_file = nullptr;
    std::string m_path;
    std::string m_error;
    int m_node;
    unsigned m_counter = 1000;
    long m_count = 0;
};

unsigned nextRandom(unsigned &state)
{
    // A linear congruential step; bits 16 to 30 are returned, giving 0 to 32767.
    state = state * 1103515245u + 12345u;
    return (state >> 16) & 0x7FFF;
}

}

Result writeNodePair(const std::string &directory, long eventsPerNode)
{
    Writer nodes[2] = {Writer(directory + "/Fennic_Node0.trace", 0), Writer(directory + "/Fennic_Node1.trace", 1)};
    // Fixed seeds make the same eventsPerNode always produce the same files.
    unsigned random = 7;
    unsigned sequence[2] = {1, 1};

    // A file that could not be opened ends the run at once.
    while (!nodes[0].failed() && !nodes[1].failed()
           && (nodes[0].count() < eventsPerNode || nodes[1].count() < eventsPerNode)) {
        // Draws happen in a fixed order, so reordering or adding one changes every later event.
        const int n = int(nextRandom(random) % 2);
        Writer &self = nodes[n];
        Writer &peer = nodes[1 - n];
        // Task 2 to 5 and hub 0 to 3 match the Worker tasks and hubs written in the header.
        const unsigned task = 2 + nextRandom(random) % 4;
        const unsigned hub = nextRandom(random) % 4;
        const unsigned service = nextRandom(random) % 2 ? 0x208 : 0x109;
        // 20 to 219 ticks between consecutive events of the bursts below.
        const unsigned step = 20 + nextRandom(random) % 200;

        self.add(step, {{0, 1, self.id(task)}});
        // About one step in eight gets this extra event.
        if (nextRandom(random) % 8 == 0)
            self.add(step, {{16, (task << 16) | (nextRandom(random) % 100), nextRandom(random)}});
        if (nextRandom(random) % 3 == 0) {
            // A request to a hub of the other node, travelling both ways.
            const unsigned seq = sequence[n]++ & 0xFFFF;
            // The target carries the peer's node number, so the peer's events name one of its own
            // hubs.
            const unsigned target = peer.id(hub);
            self.add(step, {{1, service, target}, {0, 1, self.id(0)}, {4, self.id(task), seq}, {0, 1, self.id(1)}});
            peer.add(step, {{6, self.id(task), seq}, {2, service, target}, {-6, self.id(task), seq}, {-2, service, target}});
            self.add(step, {{2, 0x7, self.id(task)}, {-4, self.id(task), seq}, {-2, 0x7, self.id(task)},
                            {0, 1, self.id(task)}, {-1, service, target}});
        } else {
            const unsigned target = self.id(hub);
            self.add(step, {{1, service, target}, {0, 1, self.id(0)}, {2, service, target}, {-2, service, target},
                            {0, 1, self.id(task)}, {-1, service, target}});
        }
    }

    // Counts can exceed eventsPerNode: bursts are written whole, and a node that has reached the
    // target keeps receiving bursts until the other node reaches it too.
    Result result;
    for (int n = 0; n < 2; ++n) {
        const std::string error = nodes[n].finish();
        if (result.error.empty())
            result.error = error;
        result.events[n] = nodes[n].count();
    }
    return result;
}

}
