/* The fake kernel: ports as queues, a resource as a flag, the trace ring as plain state. */
#include "tests/hostservices/FakeKernel.h"

#include <string.h>

#include "hostservices/HostProtocol.h"
#include "fennic/L1_api.h"

namespace fake {

// The kernel every fake function acts on; install must run first, since all of them dereference
// it.
static Kernel *current = nullptr;

void install(Kernel *kernel, L1_HubID serverPort, Shs_Server *server, uint32_t node) {
  current = kernel;
  kernel->ServerPort = serverPort;
  kernel->Server = server;
  // Task IDs put the node above the low byte: for node 1 the client task is 0x103 and the kernel
  // task 0x100.
  kernel->ClientTask.TaskID = (node << 8) | 3u;
  kernel->ClientTask.RequestPacket = &kernel->ClientPacket;
  kernel->KernelTask.TaskID = node << 8;
  L1_CurrentTaskCR = &kernel->ClientTask;
}

/* Moves the oldest message of the port into the packet, as a port receive does. */
static L1_Status deliver(L1_PortID port, L1_Packet *packet) {
  std::deque<Message> &queue = current->Queues[port];
  // An empty queue fails the receive at once instead of blocking.
  if (queue.empty()) {
    return RC_FAIL;
  }
  const Message message = queue.front();
  queue.pop_front();
  // DataSize is kept as sent even beyond the payload; only the copy is clamped, so a message
  // claiming 4000 bytes copies L1_PACKET_DATA_SIZE.
  packet->DataSize = message.DataSize;
  memcpy(packet->Data, message.Data.data(), message.DataSize < L1_PACKET_DATA_SIZE ? message.DataSize
                                                                                     : L1_PACKET_DATA_SIZE);
  return RC_OK;
}

/* Serves queued requests until an answer waits on P + 1 or P is empty. */
static void serveUntilAnswered() {
  const L1_PortID answers = current->ServerPort + SHS_OUTPUT_PORT_OFFSET;
  // Stops once any answer waits, so later requests stay queued for the next receive or for drain.
  while (current->Server != nullptr && current->Queues[answers].empty() &&
         deliver(current->ServerPort, &current->ServerPacket) == RC_OK) {
    Shs_handleMessage(current->Server, &current->ServerPacket);
  }
}

void drain() {
  // Runs until the input port is empty, for one-way commands whose sends never trigger the server.
  while (current->Server != nullptr && deliver(current->ServerPort, &current->ServerPacket) == RC_OK) {
    Shs_handleMessage(current->Server, &current->ServerPacket);
  }
}

void post(L1_PortID port, const Message &message) { current->Queues[port].push_back(message); }

Message words(std::initializer_list<uint32_t> values, uint32_t dataSize) {
  // Data starts zeroed and value i goes big-endian at offset 4*i; DataSize is set apart from the
  // word count, so a message may claim more or fewer bytes than were written.
  Message message{dataSize, {}};
  uint32_t offset = 0;
  for (uint32_t value : values) {
    message.Data[offset] = static_cast<uint8_t>(value >> 24);
    message.Data[offset + 1] = static_cast<uint8_t>(value >> 16);
    message.Data[offset + 2] = static_cast<uint8_t>(value >> 8);
    message.Data[offset + 3] = static_cast<uint8_t>(value);
    offset += 4;
  }
  return message;
}

std::vector<Message> clientSends() {
  std::vector<Message> sends;
  for (const Request &request : current->Log) {
    if (!request.FromServer && request.Port == current->ServerPort && request.ServiceID == L1_PORT_SEND) {
      sends.push_back(request.Payload);
    }
  }
  return sends;
}

std::vector<Message> serverAnswers() {
  std::vector<Message> answers;
  for (const Request &request : current->Log) {
    if (request.FromServer && request.ServiceID == L1_PORT_SEND) {
      answers.push_back(request.Payload);
    }
  }
  return answers;
}

std::vector<Message> takeAll(L1_PortID port) {
  std::vector<Message> all(current->Queues[port].begin(), current->Queues[port].end());
  current->Queues[port].clear();
  return all;
}

}  // namespace fake

using fake::current;

L1_TaskControlRecord *L1_CurrentTaskCR = nullptr;
L1_Trace_TraceBufferElement L1_Trace_TraceBuffer[4096];
const int32_t L1_Trace_NumberOfTraceElements = 4096;

L1_TaskControlRecord *L1_kernelTask(void) { return &current->KernelTask; }

L1_Status L1_buildAndInsertPacket(L1_PortID PortID, L1_Packet *packet, uint16_t ServiceID, L1_Timeout Timeout) {
  (void)Timeout;
  // A request is the server's exactly when it uses ServerPacket; any other packet counts as the
  // client's.
  const bool fromServer = packet == &current->ServerPacket;
  fake::Message payload{packet->DataSize, {}};
  memcpy(payload.Data.data(), packet->Data, L1_PACKET_DATA_SIZE);
  current->Log.push_back({PortID, ServiceID, fromServer, payload});
  switch (ServiceID) {
    case L1_RESOURCE_LOCK:
      if (current->Locked) {
        return RC_FAIL;
      }
      current->Locked = true;
      return RC_OK;
    case L1_RESOURCE_UNLOCK:
      if (!current->Locked) {
        return RC_FAIL;
      }
      current->Locked = false;
      return RC_OK;
    case L1_PORT_SEND:
      // ClientSends numbers client sends to the server port from 0; the one equal to
      // FailClientSend fails without being queued, and the default -1 never matches.
      if (!fromServer && PortID == current->ServerPort && current->ClientSends++ == current->FailClientSend) {
        return RC_FAIL;
      }
      current->Queues[PortID].push_back(payload);
      // A successful send leaves the packet empty.
      packet->DataSize = 0;
      return RC_OK;
    case L1_PORT_RECEIVE:
      if (!fromServer) {
        // A client receive first runs the server, so the answer is queued before deliver looks.
        fake::serveUntilAnswered();
      }
      return fake::deliver(PortID, packet);
    default:
      return RC_FAIL;
  }
}

/* ---- Trace ring and counters. */

uint32_t L1_Trace_getOldestTraceLine(void) { return current->OldestTraceLine; }

uint32_t L1_Trace_getNumberOfAvailableTraceLines(void) {
  const uint32_t size = static_cast<uint32_t>(L1_Trace_NumberOfTraceElements);
  // Counts from oldest to next modulo the ring, so a wrap works: next 5, oldest 4090 gives (5 +
  // 4096 - 4090) % 4096 = 11; equal positions give 0.
  return (current->NextTraceLine + size - current->OldestTraceLine) % size;
}

void L1_Trace_enableTracing(void) { current->TracingDisabled = false; }
void L1_Trace_disableTracing(void) { current->TracingDisabled = true; }
uint32_t L1_Trace_getHighCounterFrequency(void) { return current->HighCounterHz; }
uint32_t L1_Trace_getLowCounterFrequency(void) { return current->LowCounterHz; }
