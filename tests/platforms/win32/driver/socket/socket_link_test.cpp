/* The TCP socket link over loopback: set-up, sending, receiving and losing the peer. */
#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "fennic/L1_packet_api.h"
#include "fennic/detail/win32SocketCom.h"
#include "tests/platforms/win32/driver/socket/socket_test_node.h"

namespace {

using Bytes = std::vector<L1_BYTE>;

/* Guard against a hang only; every wait normally ends far sooner. */
constexpr std::chrono::milliseconds kGuard(10000);

/* Standard error redirected into a temporary file for the life of the object. */
class StderrCapture {
 public:
  StderrCapture() {
    char path[] = "/tmp/fennic_link_stderr_XXXXXX";
    file_ = mkstemp(path);
    unlink(path);
    fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    dup2(file_, STDERR_FILENO);
  }
  ~StderrCapture() {
    fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    close(file_);
  }
  std::string text() const {
    std::string all;
    char buffer[512];
    off_t offset = 0;
    ssize_t got;
    while ((got = pread(file_, buffer, sizeof buffer, offset)) > 0) {
      all.append(buffer, static_cast<size_t>(got));
      offset += got;
    }
    return all;
  }
  /* Waits until the text contains `part` (or the guard time passed). */
  std::string waitFor(const std::string &part) const {
    const auto end = std::chrono::steady_clock::now() + kGuard;
    std::string now = text();
    while (now.find(part) == std::string::npos && std::chrono::steady_clock::now() < end) {
      Sleep(5);
      now = text();
    }
    return now;
  }

 private:
  int file_ = -1;
  int saved_ = -1;
};

size_t occurrences(const std::string &text, const std::string &part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    count++;
  }
  return count;
}

sockaddr_in loopback(uint16_t port) {
  sockaddr_in address;
  memset(&address, 0, sizeof address);
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  return address;
}

/* A port nobody listens on right now. */
uint16_t freePort() {
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = loopback(0);
  EXPECT_EQ(0, bind(probe, reinterpret_cast<sockaddr *>(&address), sizeof address));
  socklen_t size = sizeof address;
  getsockname(probe, reinterpret_cast<sockaddr *>(&address), &size);
  close(probe);
  return ntohs(address.sin_port);
}

int listenOn(uint16_t port) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = loopback(port);
  EXPECT_EQ(0, bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address));
  EXPECT_EQ(0, listen(listener, 1));
  return listener;
}

int connectRetrying(uint16_t port) {
  const sockaddr_in address = loopback(port);
  for (;;) {
    const int peer = socket(AF_INET, SOCK_STREAM, 0);
    if (connect(peer, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) {
      return peer;
    }
    close(peer);
    Sleep(10);
  }
}

void sendAll(int peer, const Bytes &bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t result = send(peer, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    ASSERT_GT(result, 0);
    sent += static_cast<size_t>(result);
  }
}

Bytes receiveExactly(int peer, size_t count) {
  Bytes bytes(count);
  size_t got = 0;
  while (got < count) {
    const ssize_t result = recv(peer, bytes.data() + got, count - got, 0);
    if (result <= 0) {
      break;
    }
    got += static_cast<size_t>(result);
  }
  bytes.resize(got);
  return bytes;
}

bool noDelayIsOn(SOCKET socketToAsk) {
  int value = 0;
  socklen_t size = sizeof value;
  return getsockopt(socketToAsk, IPPROTO_TCP, TCP_NODELAY, &value, &size) == 0 && value != 0;
}

/* Records live as long as the process: receive threads keep using them. */
Win32SocketConnection *newConnection(uint16_t port) {
  Win32SocketConnection *connection = new Win32SocketConnection{};
  connection->portNumber = port;
  connection->host = "127.0.0.1";
  return connection;
}

L1_XferPacket makeXfer(uint32_t dataSize, L1_BYTE seed, L1_PortID destination) {
  L1_Packet packet;
  memset(&packet, 0, sizeof packet);
  packet.ServiceID = 0x0209;
  packet.ListElement.Priority = 3;
  packet.RequestingTaskID = 0x103;
  packet.DestinationPortID = destination;
  packet.SequenceNumber = seed;
  packet.DataSize = dataSize;
  for (uint32_t i = 0; i < dataSize; i++) {
    packet.Data[i] = static_cast<L1_BYTE>(seed + i);
  }
  L1_XferPacket xfer;
  L1_copyToXferPacket(&xfer, &packet);
  return xfer;
}

Bytes wireBytes(const L1_XferPacket &xfer) {
  const L1_BYTE *first = reinterpret_cast<const L1_BYTE *>(&xfer);
  return Bytes(first, first + L1_XFER_HEADER_SIZE + L1_XferPacket_dataSize(&xfer));
}

/* A packet announcing dataSize bytes above the limit, with all the bytes it announces. */
/* A header announcing dataSize payload bytes, followed by a packet's worth
 * of filler (whatever the announcement, the receiver must not read on). */
Bytes oversizeBytes(uint32_t dataSize) {
  Bytes bytes(L1_XFER_PACKET_SIZE, 0x99);
  const uint32_t size = hton32(dataSize);
  memcpy(bytes.data(), &size, sizeof size);
  return bytes;
}

void append(Bytes *stream, const Bytes &more) { stream->insert(stream->end(), more.begin(), more.end()); }

/* Processor time a thread has used so far. */
std::chrono::nanoseconds cpuTimeOf(pthread_t thread) {
  clockid_t clock;
  timespec now{};
  if (pthread_getcpuclockid(thread, &clock) == 0) {
    clock_gettime(clock, &now);
  }
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

/* Whether the other end closed the connection (an orderly end or a reset)
 * within the guard time. */
bool peerSeesTheEnd(SOCKET peer) {
  timeval limit{};
  limit.tv_sec = std::chrono::duration_cast<std::chrono::seconds>(kGuard).count();
  setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  char byte = 0;
  const ssize_t result = recv(peer, &byte, 1, 0);
  return result == 0 || (result < 0 && errno == ECONNRESET);
}

/* Starts the receive interrupt thread of a connection; it never ends. */
pthread_t startReceiver(Win32SocketConnection *connection) {
  std::thread receiver(win32SocketCom_RxIsr, connection);
  const pthread_t handle = receiver.native_handle();
  receiver.detach();
  return handle;
}

class SocketLink : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv(WIN32SOCKETCOM_PORT_VARIABLE);
    resetInjections(0);
    for (uint32_t node = 0; node < kTestNodes; node++) {
      linkPort_RoutingTable[node] = NULL;
    }
  }
  void TearDown() override { unsetenv(WIN32SOCKETCOM_PORT_VARIABLE); }

  /* Server and client set-up of one connection, run side by side. */
  void connectPair(Win32SocketConnection *server, Win32SocketConnection *client) {
    L1_BOOL serverResult = L1_FALSE;
    std::thread serverThread([&] { serverResult = win32SocketCom_initServer(NULL, server); });
    const L1_BOOL clientResult = win32SocketCom_initClient(NULL, client);
    serverThread.join();
    ASSERT_EQ(L1_TRUE, serverResult);
    ASSERT_EQ(L1_TRUE, clientResult);
  }

  /* Ends a receive thread's connection and waits until it has noticed. */
  void closePeerOf(Win32SocketConnection *receiving, SOCKET peer) {
    close(peer);
    const auto end = std::chrono::steady_clock::now() + kGuard;
    while (receiving->lost.load() == 0u && std::chrono::steady_clock::now() < end) {
      Sleep(5);
    }
  }
};

TEST_F(SocketLink, ServerSetUpPrintsItsStepsAndAcceptsWithNoDelay) {
  const uint16_t port = freePort();
  Win32SocketConnection *server = newConnection(port);
  int peer = -1;
  std::string messages;
  {
    StderrCapture capture;
    L1_BOOL result = L1_FALSE;
    std::thread serverThread([&] { result = win32SocketCom_initServer(NULL, server); });
    /* The set-up writes the bound port back into its record: read it only
     * once the set-up is over. */
    peer = connectRetrying(port);
    serverThread.join();
    messages = capture.text();
    ASSERT_EQ(L1_TRUE, result);
  }
  char accepted[64];
  snprintf(accepted, sizeof accepted, "win32SocketCom_initServer: accpeted 0x%x\n",
           static_cast<unsigned int>(server->rxSocket));
  EXPECT_EQ(std::string("win32SocketCom_initServer: called!\n"
                        "win32SocketCom_initServer: WSA started up!\n"
                        "win32SocketCom_initServer: called!\n"
                        "win32SocketCom_initServer: getting host\n"
                        "win32SocketCom_initServer: bound socket\n"
                        "win32SocketCom_initServer: TCP_NODELAY enabled\n"
                        "win32SocketCom_initServer: now trying to listen\n"
                        "win32SocketCom_initServer: ready to accept a connection\n") +
                accepted,
            messages);
  EXPECT_EQ(server->rxSocket, server->txSocket);
  EXPECT_TRUE(noDelayIsOn(server->rxSocket));
  close(peer);
}

TEST_F(SocketLink, ClientSetUpPrintsItsStepsAndConnectsWithNoDelay) {
  const uint16_t port = freePort();
  const int listener = listenOn(port);
  Win32SocketConnection *client = newConnection(port);
  std::string messages;
  {
    StderrCapture capture;
    ASSERT_EQ(L1_TRUE, win32SocketCom_initClient(NULL, client));
    messages = capture.text();
  }
  EXPECT_EQ("win32SocketCom_initServer: WSA started up!\n"
            "win32SocketCom_initClient: TCP_NODELAY enabled\n",
            messages);
  EXPECT_EQ(client->rxSocket, client->txSocket);
  EXPECT_TRUE(noDelayIsOn(client->txSocket));
  close(accept(listener, NULL, NULL));
  close(listener);
}

struct SetUpFailure {
  const char *name;
  bool server;
  bool record;
  const char *host;
  const char *portVariable;
  const char *expected;
};

TEST_F(SocketLink, SetUpFailsWithItsMessageForBadArguments) {
  const SetUpFailure cases[] = {
      {"client without record", false, false, "127.0.0.1", NULL, ""},
      {"client without host", false, true, NULL, NULL, "win32SocketCom_initClient: no host specified\n"},
      {"client with a bad port variable", false, true, "127.0.0.1", "70000",
       "win32SocketCom_initClient: FENNIC_LINK_PORT is not a port number\n"},
      {"server without record", true, false, "127.0.0.1", NULL,
       "win32SocketCom_initServer: called!\nwin32SocketCom_initServer: win32SocketCom is NULL!\n"},
      {"server without host", true, true, NULL, NULL,
       "win32SocketCom_initServer: called!\nwin32SocketCom_initServer: no address specified\n"},
      {"server with a bad port variable", true, true, "127.0.0.1", "12ab",
       "win32SocketCom_initServer: called!\nwin32SocketCom_initServer: FENNIC_LINK_PORT is not a port number\n"},
  };
  for (const SetUpFailure &failure : cases) {
    SCOPED_TRACE(failure.name);
    if (failure.portVariable != NULL) {
      setenv(WIN32SOCKETCOM_PORT_VARIABLE, failure.portVariable, 1);
    } else {
      unsetenv(WIN32SOCKETCOM_PORT_VARIABLE);
    }
    Win32SocketConnection *connection = NULL;
    if (failure.record) {
      connection = newConnection(freePort());
      connection->host = failure.host;
    }
    std::string messages;
    L1_BOOL result;
    {
      StderrCapture capture;
      result = failure.server ? win32SocketCom_initServer(NULL, connection) : win32SocketCom_initClient(NULL, connection);
      messages = capture.text();
    }
    EXPECT_EQ(L1_FALSE, result);
    EXPECT_EQ(failure.expected, messages);
  }
}

TEST_F(SocketLink, ServerReportsAPortInUse) {
  const uint16_t port = freePort();
  const int holder = listenOn(port);
  Win32SocketConnection *server = newConnection(port);
  std::string messages;
  {
    StderrCapture capture;
    EXPECT_EQ(L1_FALSE, win32SocketCom_initServer(NULL, server));
    messages = capture.text();
  }
  EXPECT_NE(std::string::npos, messages.find("win32SocketCom_initServer: failed to bind\n"));
  close(holder);
}

/* The client may start first: it keeps retrying and connects once the server listens. */
TEST_F(SocketLink, ClientKeepsRetryingUntilTheServerListens) {
  const uint16_t port = freePort();
  Win32SocketConnection *server = newConnection(port);
  Win32SocketConnection *client = newConnection(port);
  std::atomic<bool> clientDone{false};
  L1_BOOL clientResult = L1_FALSE;
  std::thread clientThread([&] {
    clientResult = win32SocketCom_initClient(NULL, client);
    clientDone = true;
  });
  Sleep(3 * WIN32SOCKETCOM_RETRY_MS + WIN32SOCKETCOM_RETRY_MS / 2);
  EXPECT_FALSE(clientDone.load()) << "the client gave up while nobody listened";
  EXPECT_EQ(L1_TRUE, win32SocketCom_initServer(NULL, server));
  clientThread.join();
  ASSERT_EQ(L1_TRUE, clientResult);

  linkPort_RoutingTable[0] = client;
  L1_XferPacket xfer = makeXfer(3, 1, 0x0002);
  EXPECT_EQ(L1_TRUE, win32SocketCom_sendPacket(&xfer, 35));
  EXPECT_EQ(wireBytes(xfer), receiveExactly(server->rxSocket, 35));
}

TEST_F(SocketLink, PortComesFromTheEnvironmentWhenSet) {
  const uint16_t port = freePort();
  setenv(WIN32SOCKETCOM_PORT_VARIABLE, std::to_string(port).c_str(), 1);
  Win32SocketConnection *server = newConnection(3000);
  Win32SocketConnection *client = newConnection(3000);
  connectPair(server, client);
  EXPECT_EQ(port, server->portNumber);
  EXPECT_EQ(port, client->portNumber);
  sockaddr_in peer;
  socklen_t size = sizeof peer;
  ASSERT_EQ(0, getpeername(client->txSocket, reinterpret_cast<sockaddr *>(&peer), &size));
  EXPECT_EQ(port, ntohs(peer.sin_port));
}

/* The link's send function picks the connection of the destination node and
 * sends exactly 32 + datasize bytes; anything it cannot route is not sent. */
TEST_F(SocketLink, SendGoesOutOnTheDestinationNodesConnection) {
  Win32SocketConnection *server = newConnection(freePort());
  Win32SocketConnection *client = newConnection(server->portNumber);
  connectPair(server, client);
  linkPort_RoutingTable[0] = client;

  L1_XferPacket empty = makeXfer(0, 1, 0x0002);
  L1_XferPacket full = makeXfer(32, 2, 0x0005);
  EXPECT_EQ(L1_TRUE, win32SocketCom_sendPacket(&empty, 32));
  EXPECT_EQ(L1_TRUE, win32SocketCom_sendPacket(&full, 64));
  Bytes expected = wireBytes(empty);
  append(&expected, wireBytes(full));
  EXPECT_EQ(expected, receiveExactly(server->rxSocket, 96));

  L1_XferPacket toThisNode = makeXfer(0, 3, 0x0102);
  L1_XferPacket toUnknownNode = makeXfer(0, 4, 0x0702);
  EXPECT_EQ(L1_FALSE, win32SocketCom_sendPacket(&toThisNode, 32));
  EXPECT_EQ(L1_FALSE, win32SocketCom_sendPacket(&toUnknownNode, 32));
  EXPECT_EQ(L1_FALSE, win32SocketCom_sendPacket(&empty, 31));
  EXPECT_EQ(L1_FALSE, win32SocketCom_sendPacket(&full, 65));
  EXPECT_EQ(L1_FALSE, win32SocketCom_sendPacket(NULL, 32));
}

/* A node with several links names each link's peer: the first node a link
 * reaches in the routing table need not be it. */
TEST_F(SocketLink, LostLinkNamesThePeerTheRecordStates) {
  Win32SocketConnection *server = newConnection(freePort());
  Win32SocketConnection *client = newConnection(server->portNumber);
  connectPair(server, client);
  server->peerNode = 5;
  linkPort_RoutingTable[0] = server;
  StderrCapture capture;
  startReceiver(server);
  closePeerOf(server, client->txSocket);
  EXPECT_EQ("link to node 5 lost\n", capture.waitFor(" lost\n"));
}

/* The set-up makes the node report packets without a route: one line for
 * each node the first time, whatever the number. */
TEST_F(SocketLink, SetUpInstallsTheNoRouteReportWhichSpeaksOncePerNode) {
  Win32SocketConnection *server = newConnection(freePort());
  Win32SocketConnection *client = newConnection(server->portNumber);
  connectPair(server, client);
  ASSERT_EQ(&win32SocketCom_reportNoRoute, installedNoRouteHandler());
  StderrCapture capture;
  for (const uint32_t node : {7u, 7u, 300u, 0xFFFFFFu, 8u, 7u}) {
    win32SocketCom_reportNoRoute(node);
  }
  EXPECT_EQ("no route to node 7: packets for it are dropped\n"
            "no route to node 300: packets for it are dropped\n"
            "no route to node 8: packets for it are dropped\n",
            capture.text());
}

TEST_F(SocketLink, DriverTaskRunsTheLoopWithTheSocketSender) {
  win32SocketCom_EntryPoint(NULL);
  EXPECT_EQ(&win32SocketCom_sendPacket, g_loopSendFunction);
}

/* Packets split over several segments or sharing one arrive as one whole
 * packet each, once, in order, inside an interrupt. */
TEST_F(SocketLink, ReceiverReassemblesSplitAndCoalescedPackets) {
  Win32SocketConnection *server = newConnection(freePort());
  Win32SocketConnection *client = newConnection(server->portNumber);
  connectPair(server, client);
  linkPort_RoutingTable[0] = server;
  startReceiver(server);

  const std::vector<L1_XferPacket> packets = {makeXfer(5, 10, 0x0100), makeXfer(0, 20, 0x0100),
                                              makeXfer(32, 30, 0x0100), makeXfer(7, 40, 0x0100)};
  const Bytes first = wireBytes(packets[0]);
  sendAll(client->txSocket, Bytes(first.begin(), first.begin() + 3));
  Sleep(20);
  sendAll(client->txSocket, Bytes(first.begin() + 3, first.begin() + 20));
  Sleep(20);
  sendAll(client->txSocket, Bytes(first.begin() + 20, first.end()));
  Bytes coalesced;
  for (size_t i = 1; i < packets.size(); i++) {
    append(&coalesced, wireBytes(packets[i]));
  }
  sendAll(client->txSocket, coalesced);

  const std::vector<L1_XferPacket> received = waitForInjections(packets.size(), kGuard);
  ASSERT_EQ(packets.size(), received.size());
  for (size_t i = 0; i < packets.size(); i++) {
    EXPECT_EQ(wireBytes(packets[i]), wireBytes(received[i])) << "packet " << i;
  }
  StderrCapture capture;
  closePeerOf(server, client->txSocket);
  capture.waitFor(" lost\n");
  EXPECT_EQ(0, isrNesting());
}

/* A header that announces more than a packet holds leaves the stream out of
 * step: the link is closed with one message naming the node and why, the
 * peer sees the end, nothing after it is injected, the sender stops, and the
 * peer's hang-up afterwards is not reported again. */
TEST_F(SocketLink, OversizeAnnouncementClosesTheLinkWithOneMessage) {
  for (const uint32_t announced : {33u, 65536u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(announced);
    resetInjections(0);
    Win32SocketConnection *server = newConnection(freePort());
    Win32SocketConnection *client = newConnection(server->portNumber);
    connectPair(server, client);
    linkPort_RoutingTable[0] = server;
    StderrCapture capture;
    startReceiver(server);

    const L1_XferPacket before = makeXfer(4, 1, 0x0100);
    Bytes stream = wireBytes(before);
    append(&stream, oversizeBytes(announced));
    append(&stream, wireBytes(makeXfer(0, 2, 0x0100)));
    sendAll(client->txSocket, stream);

    const std::string message = capture.waitFor(" closed: a transfer packet announced more than 32 data bytes\n");
    EXPECT_EQ("link to node 0 closed: a transfer packet announced more than 32 data bytes\n", message);
    EXPECT_TRUE(peerSeesTheEnd(client->txSocket));
    const std::vector<L1_XferPacket> received = waitForInjections(1, kGuard);
    ASSERT_EQ(1u, received.size());
    EXPECT_EQ(wireBytes(before), wireBytes(received[0]));
    L1_XferPacket xfer = makeXfer(4, 3, 0x0003);
    EXPECT_EQ(L1_FALSE, win32SocketCom_sendPacket(&xfer, 36));
    close(client->txSocket);
    EXPECT_EQ(message, capture.text());
    EXPECT_EQ(1u, waitForInjections(1, kGuard).size());
    EXPECT_EQ(0, isrNesting());
  }
}

/* With the receive pool empty the packet waits in the receive thread (and
 * the rest in TCP) until the kernel gives a receive packet back: nothing is
 * lost, and without a packet coming back the thread offers nothing again. */
TEST_F(SocketLink, EmptyReceivePoolWaitsForAReturnedPacketWithoutLoss) {
  constexpr uint32_t kRefusals = 3;
  Win32SocketConnection *server = newConnection(freePort());
  Win32SocketConnection *client = newConnection(server->portNumber);
  connectPair(server, client);
  linkPort_RoutingTable[0] = server;
  resetInjections(kRefusals);
  startReceiver(server);

  const std::vector<L1_XferPacket> packets = {makeXfer(1, 1, 0x0100), makeXfer(2, 2, 0x0100),
                                              makeXfer(3, 3, 0x0100)};
  Bytes stream;
  for (const L1_XferPacket &packet : packets) {
    append(&stream, wireBytes(packet));
  }
  sendAll(client->txSocket, stream);

  for (uint32_t refusal = 1; refusal <= kRefusals; refusal++) {
    ASSERT_TRUE(waitForRefusals(refusal, kGuard));
    Sleep(50);
    EXPECT_EQ(refusal, refusedOffers()) << "offered again before a receive packet came back";
    EXPECT_TRUE(waitForInjections(1, std::chrono::milliseconds(0)).empty());
    returnRxPacket();
  }
  const std::vector<L1_XferPacket> received = waitForInjections(packets.size(), kGuard);
  ASSERT_EQ(packets.size(), received.size());
  for (size_t i = 0; i < packets.size(); i++) {
    EXPECT_EQ(wireBytes(packets[i]), wireBytes(received[i])) << "packet " << i;
  }
  EXPECT_EQ(kRefusals, refusedOffers());
  StderrCapture capture;
  closePeerOf(server, client->txSocket);
  capture.waitFor(" lost\n");
  EXPECT_EQ(0, isrNesting());
}

/* A peer that goes away is reported once, by whichever side notices first;
 * the receive thread then sleeps for good and the sender drops packets. */
TEST_F(SocketLink, LostPeerIsReportedOnceAndNothingSpins) {
  Win32SocketConnection *server = newConnection(freePort());
  Win32SocketConnection *client = newConnection(server->portNumber);
  connectPair(server, client);
  linkPort_RoutingTable[0] = server;
  StderrCapture capture;
  const pthread_t receiver = startReceiver(server);

  close(client->txSocket);
  const std::string first = capture.waitFor("link to node 0 lost\n");
  EXPECT_EQ(1u, occurrences(first, "lost"));

  L1_XferPacket xfer = makeXfer(4, 1, 0x0003);
  for (int attempt = 0; attempt < 3; attempt++) {
    EXPECT_EQ(L1_FALSE, win32SocketCom_sendPacket(&xfer, 36));
  }

  const std::chrono::nanoseconds before = cpuTimeOf(receiver);
  Sleep(300);
  const std::chrono::nanoseconds used = cpuTimeOf(receiver) - before;
  EXPECT_LT(used, std::chrono::milliseconds(30)) << "the receive thread keeps running after the loss";
  EXPECT_EQ("link to node 0 lost\n", capture.text());
}

/* A send that finds the connection broken reports the loss itself, and the
 * process survives the send on a closed connection. */
TEST_F(SocketLink, SenderNoticesABrokenConnection) {
  Win32SocketConnection *server = newConnection(freePort());
  Win32SocketConnection *client = newConnection(server->portNumber);
  connectPair(server, client);
  linkPort_RoutingTable[0] = client;
  close(server->rxSocket);
  StderrCapture capture;

  L1_XferPacket xfer = makeXfer(4, 1, 0x0002);
  L1_BOOL result = L1_TRUE;
  for (int attempt = 0; attempt < 100 && result == L1_TRUE; attempt++) {
    result = win32SocketCom_sendPacket(&xfer, 36);
    Sleep(5);
  }
  EXPECT_EQ(L1_FALSE, result);
  EXPECT_EQ(L1_FALSE, win32SocketCom_sendPacket(&xfer, 36));
  EXPECT_EQ("link to node 0 lost\n", capture.text());
}

}  // namespace
