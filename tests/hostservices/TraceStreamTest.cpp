/* Trace streams into the host server: opens, batches and closes over real
 * loopback connections to the server's stream listener, served by the
 * server's stream threads while the test waits. */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "hostservices/HostMessage.h"
#include "fennic/detail/TraceStreamServer.h"
#include "fennic/L1_trace_api.h"
#include "tests/hostservices/HostServiceFixture.h"

namespace {

const uint32_t kHighHz = 10000000;
/* Looks a test takes at most while it waits for the server's threads to
 * handle loopback data that was sent before, kLookUs apart: 30 s, far above
 * the milliseconds the data needs. */
const int kLookLimit = 30000;
const useconds_t kLookUs = 1000;

/* One node's end of a stream: its connection, its open and what it sent. */
class StreamPeer {
 public:
  /* Connects to the listener at port and, unless withoutOpen, opens node's stream. */
  StreamPeer(uint16_t port, uint32_t node, bool withoutOpen = false) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    connected_ = connect(fd_, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    if (connected_ && !withoutOpen) {
      words({ThsStreamOpen_Command, node, kHighHz, 0});
    }
  }
  ~StreamPeer() { cut(); }

  bool connected() const { return connected_; }

  /* Whether the server's reply to the open has arrived; reads it without
   * waiting. */
  bool replied() {
    while (replyFill_ < sizeof reply_) {
      const ssize_t got = recv(fd_, reply_ + replyFill_, sizeof reply_ - replyFill_, MSG_DONTWAIT);
      if (got <= 0) {
        return got == 0;  // a refused open's connection ends after the reply
      }
      replyFill_ += static_cast<size_t>(got);
    }
    return true;
  }
  /* The session the reply gave; THS_STREAM_REFUSED for a refusal. */
  uint32_t session() const {
    EXPECT_EQ(replyFill_, sizeof reply_);
    EXPECT_EQ(Shs_wordAt(reply_), ThsStreamOpen_Reply);
    return Shs_wordAt(reply_ + 4);
  }

  /* A batch of count entries numbered from first on: entry n is a code-2
   * event stamped 1000 + n with param2 (the file's param1) = n. */
  void batch(uint32_t first, uint32_t count, uint32_t session) {
    std::vector<uint32_t> message = {ThsTraceBatch_Command, session, sequence_++, first, count};
    for (uint32_t n = first; n < first + count; ++n) {
      message.insert(message.end(), {L1_KERNEL_SERVICING_REQUEST, 1000 + n, n, 0});
    }
    words(message);
  }
  void batch(uint32_t first, uint32_t count) { batch(first, count, session()); }
  void close() { words({ThsCloseSession_Command, session()}); }
  void words(const std::vector<uint32_t> &values) {
    std::vector<uint8_t> bytes(values.size() * 4);
    for (size_t i = 0; i < values.size(); ++i) {
      Shs_putWordAt(&bytes[i * 4], values[i]);
    }
    ASSERT_EQ(send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
  }
  /* The node dies: its connection ends without a close. */
  void cut() {
    if (fd_ >= 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
  uint8_t reply_[THS_STREAM_SHORT_FRAME_SIZE] = {};
  size_t replyFill_ = 0;
  uint32_t sequence_ = 0;
};

/* The file's event lines: param1 values in order, and the loss lines. */
struct FileEvents {
  std::vector<uint32_t> numbers;  /* param1 of the code-2 lines */
  std::vector<uint32_t> losses;   /* param1 of the code-7 lines */
};

uint32_t hexAttribute(const std::string &text, size_t at, const char *name) {
  const std::string key = std::string(name) + "=\"0x";
  return static_cast<uint32_t>(strtoul(text.c_str() + text.find(key, at) + key.size(), nullptr, 16));
}

FileEvents eventsOf(const std::string &file) {
  FileEvents events;
  for (size_t at = file.find("<event "); at != std::string::npos; at = file.find("<event ", at + 1)) {
    (file.compare(at, 15, "<event type=\"7\"") == 0 ? events.losses : events.numbers)
        .push_back(hexAttribute(file, at, "param1"));
  }
  return events;
}

std::vector<uint32_t> numbersFrom(uint32_t first, uint32_t count) {
  std::vector<uint32_t> numbers;
  for (uint32_t n = first; n < first + count; ++n) {
    numbers.push_back(n);
  }
  return numbers;
}

bool endsWith(const std::string &text, const std::string &end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class TraceStream : public HostServiceTest {
 protected:
  /* Opens the listener on a free loopback port, as the server task does at
   * start when streams are wanted. */
  void listen() {
    if (server_.Streams.Listener == INVALID_SOCKET) {
      ASSERT_EQ(Ths_openStreamListener(&server_.Streams, INADDR_LOOPBACK, 0), RC_OK);
    }
  }

  /* A node's stream, opened and answered, as the node's sender opens it. */
  std::unique_ptr<StreamPeer> open(uint32_t node) {
    listen();
    auto peer = std::make_unique<StreamPeer>(server_.Streams.Port, node);
    EXPECT_TRUE(peer->connected());
    EXPECT_TRUE(waitUntil([&] { return peer->replied(); }));
    EXPECT_NE(peer->session(), THS_STREAM_REFUSED);
    return peer;
  }

  /* Waits until the condition holds; false if it never did. */
  template <typename Condition>
  bool waitUntil(Condition condition) {
    for (int look = 0; look < kLookLimit; ++look) {
      if (condition()) {
        return true;
      }
      usleep(kLookUs);
    }
    return false;
  }

  bool fileHas(const char *name, size_t numbers) { return eventsOf(readFile(name)).numbers.size() >= numbers; }

  /* Whether a stream thread still runs. The console may be read only when
   * none does: the threads write their messages to it. */
  bool streamOpen() { return Ths_streamsRunning(&server_.Streams) > 0; }
};

TEST_F(TraceStream, OpenWritesTheHeaderAtOnceAndBatchesAppendWholeLinesUntilTheClose) {
  writeFile("Fennic_Node3.entities", "<node id=\"3\" name=\"N\">\n<tasks>\n</tasks>\n<hubs>\n</hubs>\n");
  const std::unique_ptr<StreamPeer> peer = open(3);
  const std::string header = readFile("Fennic_Node3.trace");
  EXPECT_EQ(header.find("<?xml"), 0u);
  EXPECT_NE(header.find("<node id=\"3\""), std::string::npos);
  EXPECT_TRUE(endsWith(header, "    </services>\n    <trace lowCounterHz=\"0\" highCounterHz=\"10000000\" >\n"));

  peer->batch(0, 3);
  ASSERT_TRUE(waitUntil([&] { return fileHas("Fennic_Node3.trace", 3); }));
  const std::string growing = readFile("Fennic_Node3.trace");
  EXPECT_TRUE(endsWith(growing, "highCounter=\"1002\" param1=\"0x2\" param2=\"0x0\" />\n")) << growing;

  peer->batch(3, 2);
  peer->close();
  ASSERT_TRUE(waitUntil([&] { return !streamOpen(); }));
  const std::string file = readFile("Fennic_Node3.trace");
  EXPECT_EQ(eventsOf(file).numbers, numbersFrom(0, 5));
  EXPECT_TRUE(endsWith(file, "param2=\"0x0\" />\n    </trace>\n</node>\n"));
  const std::unique_ptr<StreamPeer> next = open(3);
  EXPECT_NE(next->session(), peer->session()) << "the listener stays for the next stream";
}

TEST_F(TraceStream, CutStreamLeavesHeaderAndWholeLinesWithoutClosingLines) {
  const std::unique_ptr<StreamPeer> peer = open(4);
  peer->batch(0, 4);
  /* Half a batch: the node died while sending it. */
  peer->words({ThsTraceBatch_Command, peer->session(), 1, 4, 2, L1_KERNEL_SERVICING_REQUEST, 1004});
  peer->cut();
  ASSERT_TRUE(waitUntil([&] { return !streamOpen(); }));
  const std::string file = readFile("Fennic_Node4.trace");
  EXPECT_EQ(eventsOf(file).numbers, numbersFrom(0, 4));
  EXPECT_TRUE(endsWith(file, "param1=\"0x3\" param2=\"0x0\" />\n"));
  EXPECT_EQ(file.find("</trace>"), std::string::npos);
  EXPECT_NE(consoleOutput().find("the stream of node 4 ended without its close"), std::string::npos);
}

/* Batches that break the rules. A refused batch's entries are a gap the next
 * batch shows, recorded as a loss; a size beyond the bound loses the
 * stream's framing and ends it. */
struct BadBatchCase {
  const char *name;
  bool wrongSession;
  uint32_t count;
  const char *message;
  bool streamGoesOn;
};

class BadBatch : public TraceStream, public ::testing::WithParamInterface<BadBatchCase> {};

TEST_P(BadBatch, IsRefused) {
  const BadBatchCase &c = GetParam();
  const std::unique_ptr<StreamPeer> peer = open(5);
  peer->batch(0, 2);
  if (c.wrongSession) {
    peer->batch(2, c.count, peer->session() + 1);
  } else {
    peer->words({ThsTraceBatch_Command, peer->session(), 1, 2, c.count});
  }
  peer->batch(2 + 3, 2);
  peer->close();
  ASSERT_TRUE(waitUntil([&] { return !streamOpen(); }));
  EXPECT_NE(consoleOutput().find(c.message), std::string::npos) << consoleOutput();
  const std::string file = readFile("Fennic_Node5.trace");
  const FileEvents events = eventsOf(file);
  if (c.streamGoesOn) {
    EXPECT_EQ(events.numbers, (std::vector<uint32_t>{0, 1, 5, 6}));
    EXPECT_EQ(events.losses, std::vector<uint32_t>{3}) << "the refused batch's entries, counted";
    EXPECT_TRUE(endsWith(file, "</node>\n"));
  } else {
    EXPECT_EQ(events.numbers, (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(file.find("</trace>"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadBatch,
    ::testing::Values(BadBatchCase{"WrongSession", true, 3, "a batch for session", true},
                      BadBatchCase{"BeyondTheBound", false, THS_MAX_BATCH_ENTRIES + 1, "a batch of 4097 entries", false},
                      BadBatchCase{"HugeCount", false, 0xFFFFFFFFu, "a batch of 4294967295 entries", false}),
    [](const ::testing::TestParamInfo<BadBatchCase> &info) { return std::string(info.param.name); });

TEST_F(TraceStream, ConnectionThatBeginsWithoutAnOpenIsRefused) {
  listen();
  StreamPeer stranger(server_.Streams.Port, 6, true);
  stranger.words({ThsTraceBatch_Command, 1, 0, 0});
  /* The server ends the connection once it has refused it. */
  ASSERT_TRUE(waitUntil([&] { return stranger.replied(); }));
  ASSERT_TRUE(waitUntil([&] { return !streamOpen(); }));
  EXPECT_NE(consoleOutput().find("began with no open"), std::string::npos);
  const std::unique_ptr<StreamPeer> peer = open(6);
  peer->batch(0, 1);
  ASSERT_TRUE(waitUntil([&] { return fileHas("Fennic_Node6.trace", 1); }));
}

/* Nodes of a system start together: their opens arrive at once, in any
 * order and in pieces, and every one gets its own session and file. */
TEST_F(TraceStream, OpensArrivingTogetherAllOpen) {
  const uint32_t nodes = 5;
  listen();
  std::vector<std::unique_ptr<StreamPeer>> peers;
  for (uint32_t node = 0; node < nodes; ++node) {
    peers.push_back(std::make_unique<StreamPeer>(server_.Streams.Port, 20 + node));
  }
  ASSERT_TRUE(waitUntil([&] {
    return std::all_of(peers.begin(), peers.end(), [](const std::unique_ptr<StreamPeer> &p) { return p->replied(); });
  }));
  std::set<uint32_t> sessions;
  for (uint32_t node = 0; node < nodes; ++node) {
    sessions.insert(peers[node]->session());
    peers[node]->batch(0, node + 1);
    peers[node]->close();
  }
  EXPECT_EQ(sessions.size(), nodes);
  EXPECT_EQ(sessions.count(THS_STREAM_REFUSED), 0u);
  ASSERT_TRUE(waitUntil([&] { return !streamOpen(); }));
  for (uint32_t node = 0; node < nodes; ++node) {
    const std::string name = "Fennic_Node" + std::to_string(20 + node) + ".trace";
    EXPECT_EQ(eventsOf(readFile(name.c_str())).numbers, numbersFrom(0, node + 1)) << name;
  }
}

TEST_F(TraceStream, RestartedNodeBeginsANewFileThatTheOldStreamNeverReaches) {
  const std::unique_ptr<StreamPeer> old = open(8);
  old->batch(0, 3);
  ASSERT_TRUE(waitUntil([&] { return fileHas("Fennic_Node8.trace", 3); }));
  const std::unique_ptr<StreamPeer> restarted = open(8);
  EXPECT_NE(restarted->session(), old->session());
  EXPECT_EQ(eventsOf(readFile("Fennic_Node8.trace")).numbers.size(), 0u);
  old->batch(3, 5);
  restarted->batch(0, 2);
  restarted->close();
  ASSERT_TRUE(waitUntil([&] { return !streamOpen(); }));
  EXPECT_EQ(eventsOf(readFile("Fennic_Node8.trace")).numbers, numbersFrom(0, 2));
}

/* A file size limit stands in for a full disk: writes beyond it fail. */
class FullDisk : public TraceStream {
 protected:
  void SetUp() override {
    TraceStream::SetUp();
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved_), 0);
    previousHandler_ = signal(SIGXFSZ, SIG_IGN);
  }
  void TearDown() override {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, previousHandler_);
    TraceStream::TearDown();
  }
  void limitFilesTo(rlim_t bytes) {
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  }
  rlimit saved_{};
  void (*previousHandler_)(int) = nullptr;
};

TEST_F(FullDisk, StopsTheRecordingWithAMessageAndKeepsWhatWasWritten) {
  const std::unique_ptr<StreamPeer> peer = open(9);
  peer->batch(0, 2);
  ASSERT_TRUE(waitUntil([&] { return fileHas("Fennic_Node9.trace", 2); }));
  const std::string before = readFile("Fennic_Node9.trace");
  limitFilesTo(before.size() + 1000);
  peer->batch(2, 100);
  ASSERT_TRUE(waitUntil([&] { return !streamOpen(); }));
  setrlimit(RLIMIT_FSIZE, &saved_);
  EXPECT_NE(consoleOutput().find("writing Fennic_Node9.trace failed"), std::string::npos) << consoleOutput();
  const std::string file = readFile("Fennic_Node9.trace");
  EXPECT_EQ(file.compare(0, before.size(), before), 0) << "what was written stays";
  EXPECT_LE(file.size(), before.size() + 1000);
}

/* The server task serves its console while two busy streams run: the
 * streams never pass through it, and neither waits for the other. */
TEST_F(TraceStream, ConsoleIsServedWhileTwoStreamsRun) {
  const uint32_t batches = 6;
  const std::unique_ptr<StreamPeer> a = open(10);
  const std::unique_ptr<StreamPeer> b = open(11);
  for (uint32_t i = 0; i < batches; ++i) {
    a->batch(i * THS_MAX_BATCH_ENTRIES, THS_MAX_BATCH_ENTRIES);
    fake::post(P, fake::words({SHS_PUT_STRING, 0x2E000000u}, 8));
    Shs_serveTurn(&server_, &kernel_.ServerPacket);
    b->batch(i * THS_MAX_BATCH_ENTRIES, THS_MAX_BATCH_ENTRIES);
  }
  a->close();
  b->close();
  ASSERT_TRUE(waitUntil([&] { return !streamOpen(); }));
  EXPECT_EQ(consoleOutput(), std::string(batches, '.')) << "one console message served per message posted";
  EXPECT_EQ(eventsOf(readFile("Fennic_Node10.trace")).numbers, numbersFrom(0, batches * THS_MAX_BATCH_ENTRIES));
  EXPECT_EQ(eventsOf(readFile("Fennic_Node11.trace")).numbers, numbersFrom(0, batches * THS_MAX_BATCH_ENTRIES));
}

}  // namespace
