/*
 * A stand-in for the kernel, linked into the host service tests instead of
 * the real one. Ports are queues: a send to a port appends the message, a
 * receive takes the oldest. When a client waits for an answer that is not
 * there yet, the fake runs the stdio host server over the messages queued on
 * its input port, so client calls and server handlers meet without threads.
 * Every request is logged for the tests to inspect. The payload accessors
 * and the indexed list are the kernel's own, linked from kernel/.
 */
#ifndef TESTS_HOSTSERVICES_FAKE_KERNEL_H
#define TESTS_HOSTSERVICES_FAKE_KERNEL_H

#include <array>
#include <deque>
#include <map>
#include <vector>

#include "fennic/detail/StdioHostServer.h"
#include "fennic/L1_types.h"

namespace fake {

struct Message {
  uint32_t DataSize;
  std::array<uint8_t, L1_PACKET_DATA_SIZE> Data;
};

/* One kernel request as issued: the packet's payload at the time of the call. */
struct Request {
  L1_PortID Port;
  uint16_t ServiceID;
  bool FromServer;
  Message Payload;
};

struct Kernel {
  L1_HubID ServerPort = 0;
  Shs_Server *Server = nullptr;  /* run on demand when set */
  L1_Packet ServerPacket{};
  L1_Packet ClientPacket{};
  L1_TaskControlRecord ClientTask{};
  L1_TaskControlRecord KernelTask{};
  std::map<L1_PortID, std::deque<Message>> Queues;
  std::vector<Request> Log;
  bool Locked = false;
  /* The client send to the server port with this number (0 = first) fails. */
  int FailClientSend = -1;
  int ClientSends = 0;
  /* Trace ring state the dump reads. */
  uint32_t NextTraceLine = 0;
  uint32_t OldestTraceLine = 0;
  bool TracingDisabled = false;
  uint32_t HighCounterHz = 10000000;
  uint32_t LowCounterHz = 0;
};

/* Makes kernel the one the fake serves, with the calling "task" being its
 * client task on node `node`; server may be NULL. */
void install(Kernel *kernel, L1_HubID serverPort, Shs_Server *server, uint32_t node);
/* Serves every message queued on the server's input port. */
void drain();
/* Appends a raw message to a port's queue, as if some task had sent it. */
void post(L1_PortID port, const Message &message);
/* Builds a message from big-endian words followed by raw bytes. */
Message words(std::initializer_list<uint32_t> values, uint32_t dataSize);
/* The client's sends to the server's input port, in order. */
std::vector<Message> clientSends();
/* The server's answers, in order. */
std::vector<Message> serverAnswers();
/* Takes every message left on a port. */
std::vector<Message> takeAll(L1_PortID port);

}  // namespace fake

#endif
