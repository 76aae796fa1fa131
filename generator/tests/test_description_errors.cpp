/* Bad descriptions: each is refused with its message at its place, and
 * nothing is generated. */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "generator/Generator.h"

#include "generator/tests/CaseName.h"

namespace fennic::gen {
namespace {


// One description the generator must refuse; only its first error is compared, so a case still
// holds if other findings are reported after it.
struct BadDescription {
  // Readable label, printed when no error comes back at all.
  const char *what;
  // YAML written with explicit newlines, so the columns in place count from 1 at the start of each
  // of these lines.
  const char *text;
  // For the first case, "2:1" is where the 'nodez' key starts on the second line.
  const char *place;    /* "line:column" of the first message */
  // Matched as a substring, so an entry may give only the start of a longer message, as 'trace
  // size 0 is outside 1 to' does.
  const char *message;  /* part of the first message */
};

/* Two nodes, one link, Beta hosts the server: the frame most cases vary. */
const BadDescription BAD_DESCRIPTIONS[] = {
    {"unknown top-level key, nearest suggested",
     "host: Beta\nnodez: []\n", "2:1", "unknown key 'nodez' in system; did you mean 'nodes'?"},
    {"unknown task key, nearest suggested",
     "host: A\nnodes:\n  - name: A\n    tasks:\n      - {name: T, prority: 9}\n", "5:19",
     "unknown key 'prority' in a task; did you mean 'priority'?"},
    {"unknown key far from every valid one",
     "host: A\nnodes:\n  - name: A\n    colour: red\n", "4:5", "unknown key 'colour' in a node"},
    {"unknown hub kind, nearest suggested",
     "host: A\nnodes:\n  - name: A\n    hubs:\n      - {name: H, kind: semaphor}\n", "5:25",
     "unknown hub kind 'semaphor' (semaphore, port, resource or pool); did you mean 'semaphore'?"},
    {"state of another kind of hub",
     "host: A\nnodes:\n  - name: A\n    hubs:\n      - {name: H, kind: semaphore, size: 4}\n", "5:42",
     "'size' applies to a pool, not to a semaphore"},
    {"resource without its ceiling",
     "host: A\nnodes:\n  - name: A\n    hubs:\n      - {name: H, kind: resource}\n", "5:9",
     "a resource needs 'ceiling'"},
    {"priority that is not a number",
     "host: A\nnodes:\n  - name: A\n    tasks:\n      - {name: T, priority: high}\n", "5:29",
     "'priority' must be a whole number"},
    {"YAML syntax error", "host: A\nnodes: [\n", "3:1", "end of sequence"},
    {"duplicate node names", "host: A\nnodes:\n  - name: A\n  - name: A\n", "4:11",
     "duplicate node name 'A' (first at line 3)"},
    {"duplicate task names differing in case only",
     "host: A\nnodes:\n  - name: A\n    tasks:\n      - {name: Loop, priority: 9}\n      - {name: LOOP, priority: 9}\n",
     "6:16", "duplicate task name 'LOOP' (first at line 5)"},
    {"duplicate hub names",
     "host: A\nnodes:\n  - name: A\n    hubs:\n      - {name: H, kind: port}\n      - {name: H, kind: port}\n",
     "6:16", "duplicate hub name 'H'"},
    {"task named like the idle task",
     "host: A\nnodes:\n  - name: A\n    tasks:\n      - {name: Idle, priority: 9}\n", "5:16",
     "task name 'Idle' is taken by an entry every node or the host node has"},
    {"hub named like the receive pool",
     "host: A\nnodes:\n  - name: A\n    hubs:\n      - {name: RxPacketPool, kind: port}\n", "5:16",
     "hub name 'RxPacketPool' is taken"},
    {"two nodes with one number", "host: A\nnodes:\n  - name: A\n  - {name: B, number: 0}\n", "4:23",
     "node number 0 is taken already (line 3)"},
    {"name that is no C identifier", "host: A\nnodes:\n  - name: A-1\n", "3:11",
     "node name 'A-1' must be a C identifier"},
    {"priority of the kernel task",
     "host: A\nnodes:\n  - name: A\n    tasks:\n      - {name: T, priority: 1}\n", "5:29",
     "priority (the kernel task holds 1, the idle task 255) 1 is outside 2 to 254"},
    {"priority of the idle task",
     "host: A\nnodes:\n  - name: A\n    tasks:\n      - {name: T, priority: 255}\n", "5:29",
     "255 is outside 2 to 254"},
    {"resource ceiling above every task",
     "host: A\nnodes:\n  - name: A\n    hubs:\n      - {name: R, kind: resource, ceiling: 0}\n", "5:44",
     "ceiling priority 0 is outside 2 to 254"},
    {"empty pool", "host: A\nnodes:\n  - name: A\n    hubs:\n      - {name: P, kind: pool, size: 0}\n", "5:37",
     "pool size 0 is outside 1 to 65535"},
    {"node number beyond the identifiers", "host: A\nnodes:\n  - {name: A, number: 256}\n", "3:23",
     "node number 256 is outside 0 to 255"},
    {"link to an unknown node, nearest suggested",
     "host: Alpha\nnodes:\n  - name: Alpha\n  - name: Beta\nlinks:\n  - {nodes: [Alpha, Btea], port: 3000}\n",
     "6:21", "link names unknown node 'Btea'; did you mean 'Beta'?"},
    {"two links on one port and address",
     "host: A\nnodes:\n  - name: A\n  - name: B\n  - name: C\n  - name: D\nlinks:\n"
     "  - {nodes: [A, B], port: 3000}\n  - {nodes: [C, D], port: 3000}\n",
     "9:27", "port 3000 on 127.0.0.1 is used by the link at line 8 already"},
    {"a link on the highest port leaves none for the trace stream listener",
     "host: A\nnodes:\n  - name: A\n  - name: B\nlinks:\n  - {nodes: [A, B], port: 65535}\n", "6:27",
     "port 65535 leaves no port above the links' for the trace stream listener"},
    {"a node linked to itself", "host: A\nnodes:\n  - name: A\nlinks:\n  - {nodes: [A, A], port: 3000}\n", "5:17",
     "a link joins two different nodes"},
    {"listener that is neither end",
     "host: A\nnodes:\n  - name: A\n  - name: B\n  - name: C\nlinks:\n  - {nodes: [A, B], port: 3000, listener: C}\n",
     "7:43", "listener 'C' is not one of the link's two nodes"},
    {"host server missing", "nodes:\n  - name: A\n", "1:1", "no node hosts the stdio and trace host server"},
    {"trace ring of no elements", "host: A\nnodes:\n  - {name: A, trace: {ring: 0}}\n", "3:29",
     "trace size 0 is outside 1 to"},
    {"stream setting that is no flag", "host: A\nnodes:\n  - {name: A, trace: {stream: often}}\n", "3:31",
     "'stream' must be true or false"},
    {"unknown trace key, nearest suggested", "host: A\nnodes:\n  - {name: A, trace: {strem: true}}\n", "3:23",
     "unknown key 'strem' in 'trace'; did you mean 'stream'?"},
    {"trace settings that are a list", "host: A\nnodes:\n  - {name: A, trace: [4096]}\n", "3:22",
     "'trace' must be a ring size or a mapping of 'ring' and 'stream'"},
    {"streaming without a host server", "host: none\nnodes:\n  - {name: A, trace: {stream: true}}\n", "3:31",
     "node 'A' streams its trace, but the system has no trace host server"},
    {"host on an unknown node", "host: Z\nnodes:\n  - name: A\n", "1:7", "host names unknown node 'Z'"},
    {"host unreachable from a node", "host: A\nnodes:\n  - name: A\n  - name: B\n", "4:11",
     "node 'A' is unreachable from node 'B', which sends its console and trace to the host server there"},
    {"addressed node unreachable",
     "host: none\nnodes:\n  - name: A\n    addresses: [B.H]\n  - name: B\n    hubs:\n      - {name: H, kind: port}\n",
     "4:17", "node 'B' is unreachable from node 'A', which addresses it"},
    {"addressed hub that does not exist",
     "host: none\nnodes:\n  - name: A\n    addresses: [B.G]\n  - name: B\nlinks:\n  - {nodes: [A, B], port: 3000}\n",
     "4:17", "node 'B' has no task or hub 'G'"},
    {"argument naming no task or hub",
     "host: A\nnodes:\n  - name: A\n    tasks:\n      - {name: T, priority: 9, argument: Nowhere}\n", "5:42",
     "node 'A' has no task or hub 'Nowhere'"},
};

// Holds no state; each BAD_DESCRIPTIONS entry becomes one instance.
class RefusedDescription : public ::testing::TestWithParam<BadDescription> {};

TEST_P(RefusedDescription, IsReportedAtItsPlaceAndNothingIsGenerated) {
  const BadDescription &bad = GetParam();
  // The text is read as if from "system.yaml", the name every expected error must begin with.
  const Generated generated = generateFromText(bad.text, "system.yaml");
  // ASSERT ends the case when nothing is reported, because front() below needs an element.
  ASSERT_FALSE(generated.errors.empty()) << bad.what;
  // Refusal is all or nothing: no file may come back alongside an error.
  EXPECT_TRUE(generated.files.empty());
  const std::string &first = generated.errors.front();
  // With position 0, rfind only looks for the prefix at the very start, so it returns 0 exactly
  // when the error begins with, for the first case, "system.yaml:2:1: error: ".
  EXPECT_EQ(first.rfind(std::string("system.yaml:") + bad.place + ": error: ", 0), 0u) << first;
  // The message only has to appear somewhere in that first error.
  EXPECT_NE(first.find(bad.message), std::string::npos) << first;
}

// caseName<BadDescription> is passed as the parameter-name generator, and gtest reports each
// instance under the name it returns.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedDescription, ::testing::ValuesIn(BAD_DESCRIPTIONS), caseName<BadDescription>);

/* A description of `nodes` nodes, the first `tasks` application tasks and
 * `hubs` ports, without links. */
std::string sizedDescription(int nodes, int tasks, int hubs) {
  // With host: none, the stdio and trace server adds no tasks or hubs to the counts.
  std::string text = "host: none\nnodes:\n";
  for (int n = 0; n < nodes; ++n) {
    // Nodes are named N0, N1, … with no number key, so numbering is left to the generator; the
    // 257-node case relies on the last one getting number 256.
    text += "  - name: N" + std::to_string(n) + "\n";
  }
  // The tasks key follows every node entry, so tasks and hubs land on the last node listed, which
  // is the only node in each bound that has tasks or hubs.
  text += tasks > 0 ? "    tasks:\n" : "";
  for (int t = 0; t < tasks; ++t) {
    // Priority 100 lies inside 2 to 254, so only the count can be refused.
    text += "      - {name: T" + std::to_string(t) + ", priority: 100}\n";
  }
  text += hubs > 0 ? "    hubs:\n" : "";
  for (int h = 0; h < hubs; ++h) {
    // Ports need no further key, unlike resources and pools.
    text += "      - {name: H" + std::to_string(h) + ", kind: port}\n";
  }
  return text;
}

/* A linkless node without the server has the kernel and idle tasks and the
 * kernel pool of its own; identifiers carry 256 of each and 256 nodes. */
struct IdentifierBound {
  // Label for the case.
  const char *what;
  // Counts passed straight to sizedDescription.
  int nodes, tasks, hubs;
  const char *message;  /* nullptr: accepted */
};

// Traced limits: 254 application tasks plus kernel and idle make 256 and pass, while 255 make 257.
// 255 ports plus the kernel pool make 256, while 256 make 257. Nodes take numbers 0 to 255, so the
// 257th is refused by its number.
const IdentifierBound IDENTIFIER_BOUNDS[] = {
    {"256 tasks", 1, 254, 0, nullptr},
    {"257 tasks", 1, 255, 0, "has 257 tasks with the kernel's own; identifiers allow 256"},
    {"256 hubs", 1, 0, 255, nullptr},
    {"257 hubs", 1, 0, 256, "has 257 hubs with the kernel's own; identifiers allow 256"},
    {"256 nodes", 256, 0, 0, nullptr},
    {"257 nodes", 257, 0, 0, "node number 256 is outside 0 to 255"},
};

class IdentifierBounds : public ::testing::TestWithParam<IdentifierBound> {};

TEST_P(IdentifierBounds, HoldAtTheirLimitAndNoFurther) {
  const IdentifierBound &bound = GetParam();
  // The file name "s.yaml" only prefixes the messages.
  const Generated generated = generateFromText(sizedDescription(bound.nodes, bound.tasks, bound.hubs), "s.yaml");
  if (!bound.message) {
    // gtest evaluates the streamed message only when the expectation fails, that is when errors is
    // not empty, so front() then has an element.
    EXPECT_TRUE(generated.errors.empty()) << generated.errors.front();
    // An accepted description must also produce files.
    EXPECT_FALSE(generated.files.empty());
  } else {
    // Exactly one error: a bound is reported once, not once per extra task or hub.
    ASSERT_EQ(generated.errors.size(), 1u);
    EXPECT_NE(generated.errors.front().find(bound.message), std::string::npos) << generated.errors.front();
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, IdentifierBounds, ::testing::ValuesIn(IDENTIFIER_BOUNDS), caseName<IdentifierBound>);

// Priorities 0 and 300 both fall outside 2 to 254. Getting two errors, in line order, shows that
// checking goes on after the first finding.
TEST(RefusedDescription, ReportsEveryFindingNotJustTheFirst) {
  const Generated generated = generateFromText(
      "host: A\nnodes:\n  - name: A\n    tasks:\n      - {name: T, priority: 0}\n      - {name: U, priority: 300}\n",
      "s.yaml");
  ASSERT_EQ(generated.errors.size(), 2u);
  // Each error carries its own line: 5 for T, then 6 for U.
  EXPECT_NE(generated.errors[0].find("s.yaml:5:"), std::string::npos);
  EXPECT_NE(generated.errors[1].find("s.yaml:6:"), std::string::npos);
}

// The third argument lists, in order, the nodes the build makes programs for.
TEST(RefusedDescription, WhenTheBuildExpectsOtherNodes) {
  const char *const text = "host: A\nnodes:\n  - name: A\n  - name: B\nlinks:\n  - {nodes: [A, B], port: 3000}\n";
  // The same names in description order pass.
  EXPECT_TRUE(generateFromText(text, "s.yaml", {"A", "B"}).errors.empty());
  // The same names in another order are refused, so order counts, not only membership.
  const Generated swapped = generateFromText(text, "s.yaml", {"B", "A"});
  ASSERT_EQ(swapped.errors.size(), 1u);
  // The whole message is compared; it is placed at 1:1 because it concerns no single entry.
  EXPECT_EQ(swapped.errors.front(),
            "s.yaml:1:1: error: the build makes programs for the nodes B, A, but the description names A, B");
  // A mismatch with the build also yields no files.
  EXPECT_TRUE(swapped.files.empty());
}

// Runs the built generator program as a child process, so the exit code, stderr and output
// directory are checked, not only generateFromText.
TEST(RefusedDescription, ProgramWritesNothingAndExitsWithOne) {
  namespace fs = std::filesystem;
  // The process id in the directory name keeps concurrent runs apart.
  const fs::path dir = fs::temp_directory_path() / ("fennic-gen-refused-" + std::to_string(::getpid()));
  // out is created empty so that is_empty later shows nothing was written.
  fs::create_directories(dir / "out");
  // There is no host key, so the first error is "no node hosts …" at 1:1.
  std::ofstream(dir / "bad.yaml") << "nodes:\n  - name: A\n";
  // stderr is redirected to a file so the first message can be read back.
  const std::string command = std::string(FENNIC_GEN_PROGRAM) + " " + (dir / "bad.yaml").string() + " --out " +
                              (dir / "out").string() + " 2>" + (dir / "stderr.txt").string();
  // On POSIX std::system returns a wait status, hence WIFEXITED and WEXITSTATUS to get at exit
  // code 1.
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_TRUE(fs::is_empty(dir / "out"));
  std::ifstream err(dir / "stderr.txt");
  std::string line;
  std::getline(err, line);
  // The error begins with the path as given on the command line, followed by the place.
  EXPECT_EQ(line.rfind((dir / "bad.yaml").string() + ":1:1: error: no node hosts", 0), 0u) << line;
  // Only EXPECTs come before, so the directory is removed even when a check fails.
  fs::remove_all(dir);
}

}  // namespace
}  // namespace fennic::gen
