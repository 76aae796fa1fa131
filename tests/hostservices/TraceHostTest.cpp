/* The trace dump against the trace host server, through the fake kernel. */
#include <string.h>

#include <filesystem>
#include <string>
#include <vector>

#include "hostservices/EntitiesFile.h"
#include "fennic/TraceHostClient.h"
#include "hostservices/TraceHostServer.h"
#include "fennic/L1_list_api.h"
#include "fennic/L1_node_config.h"
#include "tests/hostservices/HostServiceFixture.h"

namespace {

using TraceHost = HostServiceTest;

// Slot count of L1_Trace_TraceBuffer as used here; indices wrap modulo kRing.
const uint32_t kRing = 4096;

/* Fills ring slot i with an element whose param2 is i. */
void fillRing() {
  for (uint32_t i = 0; i < kRing; ++i) {
    // Type code 1 in the low byte and i as lowCounter; the highCounter is 1000 + i, and i shows up
    // in the file as the param1 attribute.
    L1_Trace_TraceBuffer[i] = {0x01u | (i << 8), 1000 + i, i, 0};
  }
}

/* The param1="0x.." values of the event lines of a trace file, in order. */
std::vector<uint32_t> eventParams(const std::string &file) {
  std::vector<uint32_t> params;
  const std::string key = "param1=\"0x";
  // Searching again from at + 1 steps past the current "<event " so that each line is counted
  // once.
  for (size_t at = file.find("<event "); at != std::string::npos; at = file.find("<event ", at + 1)) {
    const size_t p = file.find(key, at) + key.size();
    // Base 16 parsing stops at the closing quote, so the rest of the line is ignored.
    params.push_back(static_cast<uint32_t>(std::stoul(file.substr(p), nullptr, 16)));
  }
  return params;
}

fake::Message openMessage(uint32_t node, uint32_t count) {
  // Five words, 20 bytes: command, node, element count, high counter Hz 10000000, and a low
  // counter Hz of 0.
  return fake::words({ThsOpenSession_Command, node, count, 10000000, 0}, 20);
}

/* The session identifier of an accepted reply; -1 for a refused one. */
int64_t sessionOf(const fake::Message &reply) {
  EXPECT_EQ(reply.Data[3], ThsOpenSession_Reply);
  if (reply.Data[4] != THS_STATUS_ACCEPTED) {
    EXPECT_EQ(reply.DataSize, 5u);
    return -1;
  }
  EXPECT_EQ(reply.DataSize, 9u);
  // Bytes 5 to 8 form the identifier with the most significant byte first, e.g. 0,0,1,2 gives 258;
  // int64_t on the first byte keeps its shift from overflowing int.
  return (int64_t{reply.Data[5]} << 24) | (reply.Data[6] << 16) | (reply.Data[7] << 8) | reply.Data[8];
}

TEST_F(TraceHost, DumpOfTheSmallRingWritesTheFixtureFile) {
  writeFile("Fennic_Node1.entities", readFile(fixturePath("Station2.entities")));
  const L1_TraceEvent events[] = {{0x500, 1000, 0x1, 0x103},
                                  {0x01, 1010, 0x209, 0},
                                  {0xFF, 1020, 0x100, 256},
                                  {0xFA, 4294967295u, 0x103, 0x10005},
                                  {0xFFFFFF02u, 0, 0xFFFFFFFFu, 0}};
  /* Stored across the ring's end: slots 4094, 4095, 0, 1, 2. */
  for (uint32_t i = 0; i < 5; ++i) {
    L1_Trace_TraceBuffer[(4094 + i) % kRing] = events[i];
  }
  // Oldest 4094 and next 3 mean the five elements sit in slots 4094, 4095, 0, 1 and 2; next is one
  // past the newest.
  kernel_.OldestTraceLine = 4094;
  kernel_.NextTraceLine = 3;
  EXPECT_EQ(DumpTraceBuffer_W(P), RC_OK);
  fake::drain();
  EXPECT_EQ(readFile("Fennic_Node1.trace"), readFile(fixturePath("small_with_entities.trace")));
  // The dump disables tracing while it reads the ring and must turn it back on after success.
  EXPECT_FALSE(kernel_.TracingDisabled);
  expectExchangeClosed();
}

TEST_F(TraceHost, EmptyRingSendsNoDataAndWritesAnEmptyTraceSection) {
  EXPECT_EQ(DumpTraceBuffer_W(P), RC_OK);
  fake::drain();
  const std::vector<fake::Message> sends = fake::clientSends();
  ASSERT_EQ(sends.size(), 2u);
  EXPECT_EQ(sends[0].DataSize, 20u);
  // The count is the third word, sent most significant byte first, so Data[11] is its lowest byte.
  EXPECT_EQ(sends[0].Data[11], 0) << "announces 0 elements";
  EXPECT_EQ(sends[1].Data[3], ThsCloseSession_Command);
  const std::string file = readFile("Fennic_Node1.trace");
  EXPECT_NE(file.find("<trace lowCounterHz=\"0\" highCounterHz=\"10000000\" >\n    </trace>\n</node>\n"),
            std::string::npos);
  // No Fennic_Node1.entities exists here, so there is no "<node" start even though the file still
  // ends with "</node>".
  EXPECT_EQ(file.find("<node"), std::string::npos) << "no entities file: no node part";
}

TEST_F(TraceHost, FullWrappedRingIsSentOldestFirst) {
  fillRing();
  struct Case {
    uint32_t oldest;
    uint32_t next;
  };
  // A full ring keeps one slot free (next is oldest - 1 mod 4096), leaving 4095 elements. 0/4095
  // does not wrap, 1/0 wraps at the last slot, and 4000/3999 wraps in the middle.
  for (const Case &c : {Case{0, 4095}, Case{1, 0}, Case{4000, 3999}}) {
    SCOPED_TRACE(c.oldest);
    kernel_.OldestTraceLine = c.oldest;
    kernel_.NextTraceLine = c.next;
    kernel_.Log.clear();
    EXPECT_EQ(DumpTraceBuffer_W(P), RC_OK);
    // 4095 data messages plus the open and the close.
    EXPECT_EQ(fake::clientSends().size(), 4095u + 2u);
    fake::drain();
    const std::vector<uint32_t> params = eventParams(readFile("Fennic_Node1.trace"));
    ASSERT_EQ(params.size(), 4095u);
    for (uint32_t i = 0; i < params.size(); ++i) {
      // For oldest 4000, element 96 must come from slot (4000 + 96) % 4096 = 0.
      ASSERT_EQ(params[i], (c.oldest + i) % kRing) << "element " << i;
    }
  }
}

TEST_F(TraceHost, SessionsGetTheSmallestFreeIdentifier) {
  // Nodes 2 and 3 get sessions 0 and 1; after session 0 closes, node 4 must get 0 again, not 2.
  fake::post(P, openMessage(2, 0));
  fake::post(P, openMessage(3, 1));
  fake::drain();
  std::vector<fake::Message> replies = fake::takeAll(Answers);
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(sessionOf(replies[0]), 0);
  EXPECT_EQ(sessionOf(replies[1]), 1);

  fake::post(P, fake::words({ThsCloseSession_Command, 0}, 8));
  fake::post(P, openMessage(4, 0));
  fake::drain();
  replies = fake::takeAll(Answers);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(sessionOf(replies[0]), 0);
  // The words after the session become the element's four fields; the third, 0x55, is what the
  // file shows as param1.
  fake::post(P, fake::words({ThsTraceData_Command, 1, 0x10, 7, 0x55, 0x66}, 24));
  fake::post(P, fake::words({ThsCloseSession_Command, 0}, 8));
  fake::post(P, fake::words({ThsCloseSession_Command, 1}, 8));
  fake::drain();
  EXPECT_NE(readFile("Fennic_Node2.trace").find("</node>"), std::string::npos);
  EXPECT_NE(readFile("Fennic_Node4.trace").find("</node>"), std::string::npos);
  EXPECT_EQ(eventParams(readFile("Fennic_Node3.trace")), std::vector<uint32_t>{0x55});
}

TEST_F(TraceHost, ElementsBeyondTheAnnouncedCountAreRefused) {
  // Announces 2 elements and then sends 3. The third is refused with a console message, and only
  // 0x100 and 0x101 reach the file.
  fake::post(P, openMessage(1, 2));
  for (uint32_t i = 0; i < 3; ++i) {
    fake::post(P, fake::words({ThsTraceData_Command, 0, 0x01, i, 0x100 + i, 0}, 24));
  }
  fake::post(P, fake::words({ThsCloseSession_Command, 0}, 8));
  fake::drain();
  EXPECT_EQ(consoleOutput(), "TraceHostServer: Client tries to add more tracelines than previously specified\n");
  EXPECT_EQ(eventParams(readFile("Fennic_Node1.trace")), (std::vector<uint32_t>{0x100, 0x101}));
}

TEST_F(TraceHost, UnknownSessionsAreIgnored) {
  fake::post(P, fake::words({ThsTraceData_Command, 7, 1, 2, 3, 4}, 24));
  fake::post(P, fake::words({ThsCloseSession_Command, 7}, 8));
  fake::post(P, openMessage(1, 1));
  fake::drain();
  EXPECT_EQ(consoleOutput(), "");
  EXPECT_FALSE(std::filesystem::exists("Fennic_Node7.trace"));
  // Only the open is answered; data and close for the unknown session 7 get no reply and create no
  // file.
  ASSERT_EQ(fake::takeAll(Answers).size(), 1u);
  const L1_Packet close = [] {
    L1_Packet p{};
    // Byte 7 is the low byte of the session word, so this close names session 9, which is not
    // open; only node 1's session 0 exists.
    p.Data[7] = 9;
    return p;
  }();
  EXPECT_EQ(Ths_CloseSession(&server_.ClientSessions, &close), RC_FAIL);
}

TEST_F(TraceHost, HugeCountIsRefusedAndTheServerKeepsServing) {
  writeFile("Fennic_Node1.trace", "previous dump");
  // Both counts exceed THS_MAX_TRACE_ELEMENTS. Each refusal is a 5-byte reply that creates no
  // session and leaves the old file as it was.
  fake::post(P, openMessage(1, 4000000000u));
  fake::post(P, openMessage(1, THS_MAX_TRACE_ELEMENTS + 1));
  fake::drain();
  std::vector<fake::Message> replies = fake::takeAll(Answers);
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(sessionOf(replies[0]), -1);
  EXPECT_EQ(sessionOf(replies[1]), -1);
  EXPECT_EQ(readFile("Fennic_Node1.trace"), "previous dump") << "a refused session leaves the file alone";
  EXPECT_TRUE(L1_IndexedList_isEmpty(&server_.ClientSessions));

  fake::post(P, openMessage(1, 1));
  fake::drain();
  replies = fake::takeAll(Answers);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(sessionOf(replies[0]), 0);
}

TEST_F(TraceHost, RefusedOpenEndsTheDumpWithTracingBackOn) {
  /* The trace file cannot be created: a directory has its name. */
  std::filesystem::create_directory("Fennic_Node1.trace");
  fillRing();
  kernel_.NextTraceLine = 10;
  EXPECT_EQ(DumpTraceBuffer_W(P), RC_FAIL);
  EXPECT_FALSE(kernel_.TracingDisabled);
  EXPECT_EQ(fake::clientSends().size(), 1u);
  expectExchangeClosed();
}

TEST_F(TraceHost, FailedDataSendLeavesTracingDisabled) {
  fillRing();
  kernel_.NextTraceLine = 10;
  // A data send fails mid-dump: the dump returns RC_FAIL with tracing left off, but the kernel
  // lock must not stay held.
  kernel_.FailClientSend = 3;
  EXPECT_EQ(DumpTraceBuffer_W(P), RC_FAIL);
  EXPECT_TRUE(kernel_.TracingDisabled);
  EXPECT_FALSE(kernel_.Locked);
  fake::drain();
}

TEST_F(TraceHost, SecondDumpRewritesTheFile) {
  fillRing();
  // With oldest at 0, next 3 dumps slots 0 to 2, and next 2 then dumps only slots 0 and 1; the
  // second file must replace the first rather than extend it.
  kernel_.NextTraceLine = 3;
  EXPECT_EQ(DumpTraceBuffer_W(P), RC_OK);
  fake::drain();
  kernel_.NextTraceLine = 2;
  EXPECT_EQ(DumpTraceBuffer_W(P), RC_OK);
  fake::drain();
  EXPECT_EQ(eventParams(readFile("Fennic_Node1.trace")), (std::vector<uint32_t>{0, 1}));
}

TEST_F(TraceHost, EntitiesComeFromTheWorkingDirectoryElseBesideElseBelowTheProgram) {
  /* A program in prog/bin, installed with its data in prog/share/fennic (the
   * test is built with THS_INSTALLED_ENTITIES_DIR "../share/fennic"). Each
   * place holds a file that names the node after the place. */
  const std::filesystem::path working = std::filesystem::current_path();
  const std::filesystem::path program = working / "prog" / "bin";
  const std::filesystem::path installed = working / "prog" / "share" / "fennic";
  struct Case {
    bool inWorking, beside, inInstalled;
    const char *found;
  };
  for (const Case &c : {Case{true, true, true, "working"}, Case{false, true, true, "beside"},
                        Case{false, false, true, "installed"}, Case{false, false, false, nullptr}}) {
    SCOPED_TRACE(c.found ? c.found : "none");
    // Each case starts from an empty set of places, so a file left by an earlier case cannot be
    // found.
    std::filesystem::remove_all(working / "prog");
    std::filesystem::remove(working / "Fennic_Node1.entities");
    std::filesystem::create_directories(program);
    std::filesystem::create_directories(installed);
    const struct {
      bool present;
      std::filesystem::path directory;
      const char *name;
    } places[] = {{c.inWorking, working, "working"}, {c.beside, program, "beside"},
                  {c.inInstalled, installed, "installed"}};
    for (const auto &place : places) {
      if (place.present) {
        // The node name records the place the file came from, so the trace file shows which one
        // the search picked.
        writeFile((place.directory / "Fennic_Node1.entities").string(),
                  std::string("<node id=\"1\" name=\"") + place.name + "\">\n<tasks/><hubs/>\n");
      }
    }
    const std::string programDirectory = program.string();
    Ths_setProgramDirectory(programDirectory.c_str());
    EXPECT_EQ(DumpTraceBuffer_W(P), RC_OK);
    fake::drain();
    // Reset so the program directory set here is not used by later tests.
    Ths_setProgramDirectory(nullptr);
    const std::string file = readFile("Fennic_Node1.trace");
    if (c.found) {
      EXPECT_NE(file.find(std::string("<node id=\"1\" name=\"") + c.found + "\">"), std::string::npos) << file;
    } else {
      EXPECT_EQ(file.find("<node"), std::string::npos) << file;
    }
  }
}

}  // namespace
