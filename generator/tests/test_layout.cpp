/* What the generator derives for a node: order and identifiers of its
 * tables, pool sizes, link ends, routing and the names its header gives. */
#include <gtest/gtest.h>

#include "generator/DescriptionLoader.h"
#include "generator/NodeLayout.h"
#include "generator/SystemValidation.h"
#include "generator/TableWriter.h"

namespace fennic::gen {
namespace {

/* Node numbers given out of order, so that positions and numbers differ:
 * Far (number 5) hosts the server; Near (number 2) is linked to it. */
const char *const SYSTEM = R"(system: sample
host: Far
nodes:
  - name: Far
    number: 5
    tasks:
      - {name: Worker, priority: 100, argument: Near.Gate}
      - {name: Helper, entry: Worker, priority: 90, argument: 7}
    hubs:
      - {name: Lock, kind: resource, ceiling: 20}
      - {name: Lock2, kind: resource, ceiling: 20}
      - {name: Spare, kind: pool, size: 4}
    trace: {ring: 512, stream: true}
    addresses: [Near]
  - name: Near
    number: 2
    tasks:
      - {name: Client, priority: 120}
    hubs:
      - {name: Gate, kind: semaphore, count: 3}
    addresses: [Far.Lock]
links:
  - {nodes: [Far, Near], port: 4100, address: 127.0.0.2}
)";

/* The layout of a description that must pass every check. */
SystemLayout layOutValid(const char *text, const char *fileName) {
  // Loading, validation and layout are called one by one, so each stage's findings are reported
  // separately.
  const LoadedDescription loaded = loadDescriptionText(text, fileName);
  // EXPECT rather than ASSERT, because a function returning a value cannot use ASSERT; failures
  // are recorded and a layout is still returned.
  EXPECT_TRUE(loaded.diagnostics.empty());
  const Diagnostics findings = validateSystem(loaded.system);
  // Each finding is printed in file:line:column form, so a failing fixture shows which entry was
  // refused.
  for (const Diagnostic &finding : findings) {
    ADD_FAILURE() << formatDiagnostic(fileName, finding);
  }
  // The layout is built even after findings, so later checks then show consequences rather than
  // crash.
  return layOutSystem(loaded.system);
}

class SampleSystem : public ::testing::Test {
 protected:
  void SetUp() override {
    layout = layOutValid(SYSTEM, "sample.yaml");
    // ASSERT so that far() and near() index existing elements.
    ASSERT_EQ(layout.nodes.size(), 2u);
  }
  // Positions follow description order, not node numbers: Far is at position 0 although its number
  // is 5.
  const NodeLayout &far() const { return layout.nodes[0]; }
  const NodeLayout &near() const { return layout.nodes[1]; }

  SystemLayout layout;
};

TEST_F(SampleSystem, TasksComeKernelIdleLinkDriversApplicationThenServer) {
  std::vector<std::string> names;
  for (const TaskEntry &task : far().tasks) {
    // Each task is recorded as name/entry/priority.
    names.push_back(task.name + "/" + task.entry + "/" + std::to_string(task.priority));
  }
  // Far's order: kernel at priority 1, idle at 255, one driver per link at 3 (named after the
  // peer's number, 2), the application tasks as listed, and the host server at 64 last.
  EXPECT_EQ(names, (std::vector<std::string>{"Kernel/L1_KernelEntryPoint/1", "Idle/L1_idleTask/255",
                                             "Link Tx Task to Node2/win32SocketCom_EntryPoint/3",
                                             "Worker/Worker/100", "Helper/Worker/90",
                                             "StdioHostServer/StdioHostServerEntryPoint/64"}));
  // An identifier packs the node number above the table index: Far is 5 and Worker sits at index
  // 3, giving 0x503.
  EXPECT_EQ(far().taskId(3), 0x503u);
  // The link record refers to its driver by task index, 2 in the list above.
  EXPECT_EQ(far().links.front().driverTask, 2);
}

TEST_F(SampleSystem, ArgumentsNameIdentifiersOrNumbers) {
  // Near.Gate resolves to Near's number 2 and Gate's hub index 0: 0x200.
  EXPECT_EQ(far().tasks[3].argument, "(L1_TaskArguments)(uintptr_t)0x200u");  // Near.Gate
  // A plain number is kept, written in the same form: 7 becomes 0x007.
  EXPECT_EQ(far().tasks[4].argument, "(L1_TaskArguments)(uintptr_t)0x007u");
  /* The server gets its input port, the first hub after the application's. */
  EXPECT_EQ(far().tasks[5].argument, "(L1_TaskArguments)(uintptr_t)0x503u");
  EXPECT_EQ(layout.hostServerPort, 0x503u);
}

TEST_F(SampleSystem, HubsComeApplicationServerReceivePoolThenKernelPool) {
  std::vector<std::string> names;
  for (const HubEntry &hub : far().hubs) {
    // state is the hub's own setting: a resource's ceiling, a pool's size, a semaphore's count.
    names.push_back(hub.name + "/" + std::to_string(hub.state));
  }
  // Application hubs as listed, then the server's in-port, out-port and resource (ceiling 32), the
  // receive pool and the kernel pool last.
  EXPECT_EQ(names, (std::vector<std::string>{"Lock/20", "Lock2/20", "Spare/4", "StdioHostServer_InPort/0",
                                             "StdioHostServer_OutPort/0", "StdioHostServer_Resource/32",
                                             "RxPacketPool/21", "KernelPacketPool/2"}));
  // Indices into the list above: 6 and 7.
  EXPECT_EQ(far().rxPoolHub, 6);
  EXPECT_EQ(far().kernelPoolHub, 7);
  /* Three resources with the server's lock: more than the minimum of two. */
  EXPECT_EQ(far().usedResources, 3);
  // ring 512 replaces the default; Near states no trace and keeps DEFAULT_TRACE_ELEMENTS.
  EXPECT_EQ(far().traceElements, 512);
  EXPECT_EQ(near().traceElements, DEFAULT_TRACE_ELEMENTS);
}

TEST_F(SampleSystem, MainChoosesWhetherTheTraceStreamsAndWhereTheHostServerTakesStreams) {
  EXPECT_NE(writeMain(layout, far()).text.find("  Shs_configureStreamListener(L1_TRUE, \"127.0.0.1:47100\");\n"
                                                "  Ths_configureTraceStream(L1_TRUE, \"127.0.0.1:47100\");\n"
                                                "  return L1_runFennic("),
            std::string::npos);
  const std::string nearMain = writeMain(layout, near()).text;
  // Near does not stream (L1_FALSE) but still receives the address.
  EXPECT_NE(nearMain.find("Ths_configureTraceStream(L1_FALSE, \"127.0.0.1:47100\");"), std::string::npos);
  EXPECT_EQ(nearMain.find("Shs_configureStreamListener"), std::string::npos) << "only the host node listens";
  const SystemLayout hostless = layOutValid("host: none\nnodes:\n  - name: Solo\n", "hostless.yaml");
  // Without a host, no trace stream setting is written at all.
  EXPECT_EQ(writeMain(hostless, hostless.nodes.front()).text.find("Ths_configureTraceStream"), std::string::npos);
}

/* The stream listener's default: the host node's listening address, and a
 * port above every link's. */
TEST(StreamServer, DefaultsToTheHostsListeningAddressAndAPortAboveTheLinks) {
  struct Case {
    const char *system;
    const char *expected;
  };
  const Case cases[] = {
      {"host: A\nnodes:\n  - name: A\n", "127.0.0.1:47100"},
      {"host: A\nnodes:\n  - name: A\n  - name: B\nlinks:\n  - {nodes: [A, B], port: 3000, address: 10.0.0.7}\n",
       "10.0.0.7:47100"},
      {"host: B\nnodes:\n  - name: A\n  - name: B\nlinks:\n  - {nodes: [A, B], port: 3000, address: 10.0.0.7}\n",
       "127.0.0.1:47100"},
      {"host: A\nnodes:\n  - name: A\n  - name: B\n  - name: C\nlinks:\n  - {nodes: [A, B], port: 50000}\n"
       "  - {nodes: [B, C], port: 50001, address: 10.0.0.9}\n",
       "127.0.0.1:50002"},
  };
  for (const Case &c : cases) {
    // The description is streamed on failure to name the case.
    EXPECT_EQ(streamServer(layOutValid(c.system, "stream.yaml")), c.expected) << c.system;
  }
}

TEST_F(SampleSystem, LowerNodeNumberListensAndRoutingCoversEveryNumber) {
  ASSERT_EQ(near().links.size(), 1u);
  // Near, number 2 below Far's 5, listens; the link states no listener.
  EXPECT_TRUE(near().links.front().listens);
  EXPECT_FALSE(far().links.front().listens);
  EXPECT_EQ(far().links.front().port, 4100);
  // Port and address from the link entry apply on the connecting side too.
  EXPECT_EQ(far().links.front().address, "127.0.0.2");
  // One slot per number from 0 up to the highest, 5, so 6.
  EXPECT_EQ(layout.routeSlots, 6);
  // Each value indexes the node's links: Far reaches number 2 through link 0, Near reaches 5 the
  // same way; its own number and numbers without a node hold -1.
  EXPECT_EQ(far().routes, (std::vector<int>{-1, -1, 0, -1, -1, -1}));
  EXPECT_EQ(near().routes, (std::vector<int>{-1, -1, -1, -1, -1, 0}));
}

TEST(SingleNode, HasNoReceivePoolNorLinkTables) {
  const SystemLayout layout = layOutValid("host: Solo\nnodes:\n  - name: Solo\n", "solo.yaml");
  ASSERT_EQ(layout.nodes.size(), 1u);
  const NodeLayout &solo = layout.nodes.front();
  // With no link there is no receive pool: the NO_RX_POOL_INDEX sentinel, written as identifier
  // 0x0FF.
  EXPECT_EQ(solo.rxPoolHub, NO_RX_POOL_INDEX);
  // Solo is host, so the hubs are the server's in-port, out-port and resource, plus the kernel
  // pool.
  EXPECT_EQ(solo.hubs.size(), 4u);  // the server's three and the kernel pool
  const std::string config = writeConfigTables(layout, solo).text;
  EXPECT_NE(config.find("L1_RxPacketPoolID = 0x0FF;"), std::string::npos);
  // The routing table has one slot, for number 0, holding NULL for the node itself.
  EXPECT_NE(config.find("L1_RoutingTable[1] = {NULL};"), std::string::npos);
  EXPECT_EQ(config.find("linkPort_RoutingTable"), std::string::npos);
  // One entry with no links; B in LineSystem, with two links, gets 3, one more per link.
  EXPECT_NE(writeLinkTables(layout, solo).text.find("L1_Win32_NbrOfIsrs = 1;"), std::string::npos);
  /* Without a link there is no link port for --help to name. */
  const std::string main = writeMain(layout, solo).text;
  EXPECT_NE(main.find("int main(void) {"), std::string::npos);
  // The command-line helper is called only for a linked node.
  EXPECT_EQ(main.find("L1_nodeLinksCommandLine"), std::string::npos);
}

TEST_F(SampleSystem, HeaderNamesLocalAndAddressedIdentifiers) {
  // The local name hides the member function, hence this-> below.
  const std::string near = writeIdentifiers(layout, this->near()).text;
  // Client is task index 3 after kernel, idle and Near's link driver: 0x203. Near addresses only
  // Far.Lock, so that hub (0x500) and the server port are its only names from Far.
  for (const char *line : {"#define NEAR_NODE 2u", "#define NEAR_TASK_CLIENT 0x203u", "#define NEAR_HUB_GATE 0x200u",
                           "#define NEAR_STDIO_SERVER_PORT 0x503u", "#define NEAR_FAR_HUB_LOCK 0x500u",
                           "void Client(L1_TaskArguments arguments);"}) {
    EXPECT_NE(near.find(line), std::string::npos) << line;
  }
  // Lock2 is not addressed by Near, so it gets no define there.
  EXPECT_EQ(near.find("NEAR_FAR_HUB_LOCK2"), std::string::npos);
  const std::string far = writeIdentifiers(layout, this->far()).text;
  // Far addresses Near as a whole, so every task and hub of Near gets a FAR_NEAR_ name.
  EXPECT_NE(far.find("#define FAR_NEAR_TASK_CLIENT 0x203u"), std::string::npos);
  EXPECT_NE(far.find("#define FAR_NEAR_HUB_GATE 0x200u"), std::string::npos);
  /* Two tasks with one entry function: declared once. */
  EXPECT_EQ(far.find("void Worker("), far.rfind("void Worker("));
}

TEST_F(SampleSystem, MainTellsByDefaultWhichNodeOfWhichSystemItIs) {
  const std::string main = writeMain(layout, far()).text;
  // With no about key, ABOUT states name, number and system name.
  EXPECT_NE(main.find("    \"Far is node 5 of the system sample.\\n\";"), std::string::npos) << main;
  // Far has a link, so main passes its arguments, the node's name and ABOUT to the helper.
  EXPECT_NE(main.find("L1_nodeLinksCommandLine(argc, argv, \"Far\", ABOUT)"), std::string::npos);
  // Table sizes are passed as the header's macros.
  EXPECT_NE(main.find("L1_runFennic(FAR_NUMBER_OF_TASKS, FAR_NUMBER_OF_HUBS)"), std::string::npos);
}

TEST(NodeMain, StatedAboutTextBecomesOneStringLinePerLine) {
  const SystemLayout layout = layOutValid(
      "host: A\nnodes:\n  - name: A\n    about: |\n      A \"quoted\" \\ line\n      and a second\n"
      "  - name: B\nlinks:\n  - {nodes: [A, B], port: 3000}\n",
      "about.yaml");
  const std::string main = writeMain(layout, layout.nodes.front()).text;
  EXPECT_NE(main.find("    \"A \\\"quoted\\\" \\\\ line\\n\"\n    \"and a second\\n\";"), std::string::npos)
      << main;
}

TEST_F(SampleSystem, EveryFileSaysItIsGeneratedAndFromWhat) {
  // Every file writeSystem returns, for both nodes.
  for (const GeneratedFile &file : writeSystem(layout)) {
    // Only the first line is searched; when there is no newline, find returns npos and substr
    // takes the whole text.
    EXPECT_NE(file.text.substr(0, file.text.find('\n')).find("Generated by fennic-gen from sample.yaml"),
              std::string::npos)
        << file.name;
  }
}

/* A line A - B - C: B has a link to each side, listens for C (stated) and
 * connects to A (the lower number listens); A reaches C through B. */
class LineSystem : public ::testing::Test {
 protected:
  // Numbers follow order: A 0, B 1, C 2. The B–C link names B as listener; on A–B the lower
  // number, A, listens. The member is set on construction, before any test body.
  const SystemLayout layout = layOutValid(
      "host: C\nnodes:\n  - name: A\n  - name: B\n  - name: C\nlinks:\n"
      "  - {nodes: [B, C], port: 4001, address: 127.0.0.3, listener: B}\n"
      "  - {nodes: [A, B], port: 4000, address: 127.0.0.2}\n",
      "line.yaml");
  const NodeLayout &node(std::size_t index) const { return layout.nodes[index]; }
};

TEST_F(LineSystem, MiddleNodeGetsOneDriverOneRecordAndOneReceiveThreadPerLink) {
  const NodeLayout &b = node(1);
  ASSERT_EQ(b.links.size(), 2u);
  // B's link 0 leads to A although the A–B link is listed second; C is reached by link 1.
  EXPECT_EQ(b.routes, (std::vector<int>{0, -1, 1}));
  // A has one link, to B, and reaches C through it.
  EXPECT_EQ(node(0).routes, (std::vector<int>{-1, 0, 0}));
  const std::string config = writeConfigTables(layout, b).text;
  // Routing entries point at B's driver tasks 2 and 3, after kernel and idle; NULL is B's own
  // number.
  for (const char *line : {"L1_RoutingTable[3] = {&L1_TaskControlBlock[2], NULL, &L1_TaskControlBlock[3]};",
                           "linkPort_RoutingTable[3] = {&Win32SocketConnection_to_A, NULL, "
                           "&Win32SocketConnection_to_C};",
                           "extern Win32SocketConnection Win32SocketConnection_to_C;"}) {
    EXPECT_NE(config.find(line), std::string::npos) << line << "\n" << config;
  }
  // With two links, the single-link flag is not written.
  EXPECT_EQ(config.find("L1_SingleLinkListens"), std::string::npos);
  const std::string links = writeLinkTables(layout, b).text;
  // Records are named after the peer and carry their link's port and address.
  for (const char *line : {"Win32SocketConnection Win32SocketConnection_to_A = {4000, \"127.0.0.2\", {}, 0, 0, {0}, NULL, 0};",
                           "Win32SocketConnection Win32SocketConnection_to_C = {4001, \"127.0.0.3\", {}, 0, 0, {0}, NULL, 2};",
                           "    {\"A\", &Win32SocketConnection_to_A, 0},\n    {\"C\", &Win32SocketConnection_to_C, 1},\n",
                           "    {win32SocketCom_RxIsr, &Win32SocketConnection_to_A, {}},\n"
                           "    {win32SocketCom_RxIsr, &Win32SocketConnection_to_C, {}},\n",
                           "L1_Win32_NbrOfIsrs = 3;", "if (!L1_setUpNodeLinks()) {"}) {
    EXPECT_NE(links.find(line), std::string::npos) << line << "\n" << links;
  }
  EXPECT_NE(writeMain(layout, b).text.find("L1_nodeLinksCommandLine(argc, argv, \"B\", ABOUT)"), std::string::npos);
}

/* A node with one link keeps the record names of the hand-written nodes. */
TEST_F(LineSystem, EndNodesKeepTheSingleLinkRecordNames) {
  for (std::size_t index : {0u, 2u}) {
    const std::string config = writeConfigTables(layout, node(index)).text;
    // A listens as the lower number on A–B; C does not, since B is the stated listener.
    EXPECT_NE(config.find("L1_SingleLinkListens = " + std::string(index == 0 ? "1" : "0")), std::string::npos);
    EXPECT_NE(config.find("&Win32SocketConnection_TCPPort_socket"), std::string::npos)
        << config;
  }
  EXPECT_NE(writeLinkTables(layout, node(2)).text.find("Win32SocketConnection Win32SocketConnection_TCPPort_socket = "
                                                        "{4001, \"127.0.0.3\", {}, 0, 0, {0}, NULL, 1};\n"
                                                        "\nL1_NodeLink L1_NodeLinks[1] = {\n"
                                                        "    {\"B\", &Win32SocketConnection_TCPPort_socket, 0},\n"),
            std::string::npos)
      << writeLinkTables(layout, node(2)).text;
  // C connects as client, since B listens.
  EXPECT_NE(writeLinkTables(layout, node(2)).text.find(
                "win32SocketCom_initClient(&Win32SocketDevice_winsocket_dev, &Win32SocketConnection_TCPPort_socket)"),
            std::string::npos);
}

/* The receive pool holds what can be in flight towards the node: one
 * request per application task of the nodes it reaches, their kernel pool
 * packets, and the answers to its own tasks; at least 21. */
TEST(ReceivePool, GrowsWithWhatCanBeInFlight) {
  // A has one task and B thirty; the one link lets each reach the other.
  std::string text = "host: A\nnodes:\n  - name: A\n    tasks:\n      - {name: Own, priority: 9}\n"
                     "  - name: B\n    tasks:\n";
  for (int t = 0; t < 30; ++t) {
    text += "      - {name: T" + std::to_string(t) + ", priority: 9}\n";
  }
  text += "links:\n  - {nodes: [A, B], port: 3000}\n";
  const LoadedDescription loaded = loadDescriptionText(text, "s.yaml");
  ASSERT_TRUE(validateSystem(loaded.system).empty());
  const SystemLayout layout = layOutSystem(loaded.system);
  // For A: requests from B's 30 tasks, kernel pool packets and answers to its one task; for B: A's
  // one request, the kernel pool and answers to its 30. Both come to 31 plus KERNEL_POOL_SIZE.
  const int64_t expected = 1 + 30 + KERNEL_POOL_SIZE;
  for (const NodeLayout &node : layout.nodes) {
    // rxPoolHub indexes hubs, and a pool's state is its size.
    EXPECT_EQ(node.hubs[static_cast<std::size_t>(node.rxPoolHub)].state, expected) << node.name;
  }
}

}  // namespace
}  // namespace fennic::gen
