/* The trace dump's client side. */
#include "fennic/TraceHostClient.h"

#include "hostservices/HostClientTransport.h"
#include "hostservices/HostMessage.h"
#include "hostservices/HostProtocol.h"
#include "fennic/L1_kernel_api.h"
#include "fennic/L1_node_config.h"
#include "fennic/L1_packet_api.h"
#include "fennic/L1_platform_api.h"
#include "fennic/L1_trace_api.h"

/* Message sizes and offsets. */
static const uint32_t OPEN_SIZE = 20;
// Open message: word 0 holds the command (the reply check reads it there), node at 4, count at 8,
// high Hz at 12, low Hz at 16, giving 20 bytes. Data: session at 4 and the four params at 8 to 23,
// giving 24 bytes. Close: 8 bytes.
static const uint32_t DATA_SIZE = 24;
static const uint32_t CLOSE_SIZE = 8;
static const uint32_t OFFSET_NODE = 4;
static const uint32_t OFFSET_COUNT = 8;
static const uint32_t OFFSET_HIGH_HZ = 12;
static const uint32_t OFFSET_LOW_HZ = 16;
static const uint32_t OFFSET_SESSION = 4;
static const uint32_t OFFSET_PARAM0 = 8;
// Reply: status is one byte at 4 and the session word sits at bytes 5 to 8, hence 9 bytes when
// accepted.
static const uint32_t OFFSET_STATUS = 4;
static const uint32_t OFFSET_REPLY_SESSION = 5;
/* Bytes of an accepted reply: the session identifier ends at byte 8. */
static const uint32_t ACCEPTED_REPLY_SIZE = 9;

/* Gives back the resource and enables tracing: the failure exit of the open. */
static L1_Status failOpen(L1_HubID ThsPort, L1_Packet *packet) {
  // Used only after the lock was taken. DumpTraceBuffer_W disabled tracing before the open, so
  // this turns it back on.
  Shs_unlockServer(ThsPort, packet);
  L1_Trace_enableTracing();
  return RC_FAIL;
}

L1_Status Ths_OpenSession_W(L1_HubID ThsPort, uint32_t *pSessionID, uint32_t nbrOfTraceLines) {
  L1_Packet *packet = Shs_requestPacket();
  packet->DataSize = 0;
  // Nothing to unlock here: either the lock was not obtained or it was never tried.
  if (pSessionID == nullptr || Shs_lockServer(ThsPort, packet) != RC_OK) {
    L1_Trace_enableTracing();
    return RC_FAIL;
  }
  Shs_startMessage(packet, ThsOpenSession_Command, OPEN_SIZE);
  L1_Packet_setUINT32(packet, OFFSET_NODE, L1_NODE_OF(L1_kernelTask()->TaskID));
  L1_Packet_setUINT32(packet, OFFSET_COUNT, nbrOfTraceLines);
  L1_Packet_setUINT32(packet, OFFSET_HIGH_HZ, L1_Trace_getHighCounterFrequency());
  L1_Packet_setUINT32(packet, OFFSET_LOW_HZ, L1_Trace_getLowCounterFrequency());
  if (Shs_sendToServer(ThsPort, packet) != RC_OK) {
    return failOpen(ThsPort, packet);
  }
  // Acceptance needs the reply command, the accepted status and at least 9 bytes so the session
  // word is present.
  if (Shs_receiveAnswer(ThsPort, packet) != RC_OK || Shs_readWord(packet, 0) != ThsOpenSession_Reply ||
      packet->Data[OFFSET_STATUS] != THS_STATUS_ACCEPTED || packet->DataSize < ACCEPTED_REPLY_SIZE) {
    return failOpen(ThsPort, packet);
  }
  *pSessionID = Shs_readWord(packet, OFFSET_REPLY_SESSION);
  Shs_unlockServer(ThsPort, packet);
  return RC_OK;
}

L1_Status Ths_SendTraceData_W(L1_HubID ThsPort, uint32_t SessionID, uint32_t nbrOfTraceLines,
                              const L1_TraceEvent *traceBuffer, uint32_t ringSize, uint32_t first) {
  // A count of 0 succeeds without touching the packet or the ring.
  if (nbrOfTraceLines == 0) {
    return RC_OK;
  }
  if (traceBuffer == nullptr || ringSize == 0) {
    return RC_FAIL;
  }
  L1_Packet *packet = Shs_requestPacket();
  // first may exceed the ring. With ringSize 4096, first 4094 and 5 lines, the indices are 4094,
  // 4095, 0, 1, 2.
  uint32_t index = first % ringSize;
  for (uint32_t i = 0; i < nbrOfTraceLines; ++i) {
    const L1_TraceEvent *element = &traceBuffer[index];
    Shs_startMessage(packet, ThsTraceData_Command, DATA_SIZE);
    L1_Packet_setUINT32(packet, OFFSET_SESSION, SessionID);
    L1_Packet_setUINT32(packet, OFFSET_PARAM0, element->param0);
    L1_Packet_setUINT32(packet, OFFSET_PARAM0 + 4, element->param1);
    L1_Packet_setUINT32(packet, OFFSET_PARAM0 + 8, element->param2);
    L1_Packet_setUINT32(packet, OFFSET_PARAM0 + 12, element->param3);
    // A failed send stops mid-session with no close message. Elements already sent stay at the
    // server.
    if (Shs_sendToServer(ThsPort, packet) != RC_OK) {
      return RC_FAIL;
    }
    index = (index + 1) % ringSize;
  }
  return RC_OK;
}

L1_Status Ths_CloseSession_W(L1_HubID ThsPort, uint32_t SessionID) {
  L1_Packet *packet = Shs_requestPacket();
  Shs_startMessage(packet, ThsCloseSession_Command, CLOSE_SIZE);
  L1_Packet_setUINT32(packet, OFFSET_SESSION, SessionID);
  // No reply is awaited; the result is that of the send alone.
  return Shs_sendToServer(ThsPort, packet);
}

L1_Status DumpTraceBuffer_W(L1_HubID ServerInputPort) {
  L1_Trace_disableTracing();
  /* With tracing off the ring holds still: the count announced is the count sent. */
  const uint32_t count = L1_Trace_getNumberOfAvailableTraceLines();
  uint32_t sessionID = 0;
  // On failure Ths_OpenSession_W has already turned tracing back on.
  if (Ths_OpenSession_W(ServerInputPort, &sessionID, count) != RC_OK) {
    return RC_FAIL;
  }
  const uint32_t ringSize = static_cast<uint32_t>(L1_Trace_NumberOfTraceElements);
  if (Ths_SendTraceData_W(ServerInputPort, sessionID, count, L1_Trace_TraceBuffer, ringSize,
                          L1_Trace_getOldestTraceLine()) != RC_OK ||
      Ths_CloseSession_W(ServerInputPort, sessionID) != RC_OK) {
    // A data or close failure returns with tracing still off; only the success path below enables
    // it.
    return RC_FAIL;
  }
  L1_Trace_enableTracing();
  return RC_OK;
}
