/* The trace host server's session handling. */
#include "hostservices/TraceHostServer.h"

#include <stdlib.h>

#include "hostservices/EntitiesFile.h"
#include "hostservices/HostFiles.h"
#include "hostservices/HostMessage.h"
#include "hostservices/HostProtocol.h"
#include "hostservices/TraceFileWriter.h"
#include "fennic/L1_list_api.h"
#include "fennic/L1_packet_api.h"

/* Message offsets. */
static const uint32_t OFFSET_SESSION = 4;
// Same layout as the client's messages; status and session in the reply share bytes 4 to 8.
static const uint32_t OFFSET_NODE = 4;
static const uint32_t OFFSET_COUNT = 8;
static const uint32_t OFFSET_HIGH_HZ = 12;
static const uint32_t OFFSET_LOW_HZ = 16;
static const uint32_t OFFSET_PARAM0 = 8;
static const uint32_t OFFSET_STATUS = 4;
static const uint32_t OFFSET_REPLY_SESSION = 5;
static const uint32_t REPLY_ACCEPTED_SIZE = 9;
static const uint32_t REPLY_REFUSED_SIZE = 5;

/* Room for "Fennic_Node%u.trace". */
static const size_t FILE_NAME_SIZE = 256;

/* Allocates a session record and enters it in the table under the smallest
 * free identifier. RC_FAIL, nothing kept, when either cannot be had. */
static L1_Status createClientSession(L1_IndexedList *List, ThsClientSession **pThsCs, uint32_t *SessionID) {
  // calloc leaves traceFileHandle and traceBuffer null, so destroyClientSession works on a record
  // that failed before either was set.
  ThsClientSession *session = static_cast<ThsClientSession *>(calloc(1, sizeof(ThsClientSession)));
  if (session == nullptr) {
    return RC_FAIL;
  }
  L1_IndexedListElement_init(&session->ListElement);
  if (L1_IndexedList_insert(List, &session->ListElement, SessionID) != RC_OK) {
    free(session);
    return RC_FAIL;
  }
  *pThsCs = session;
  return RC_OK;
}

/* Takes the session out of the table and frees it with its buffer; closes
 * its file if it still has one. */
static void destroyClientSession(ThsClientSession *ThsCs) {
  // This is null when the open failed before the file was created.
  if (ThsCs->traceFileHandle != nullptr) {
    fclose(ThsCs->traceFileHandle);
  }
  free(ThsCs->traceBuffer);
  L1_IndexedList_remove(&ThsCs->ListElement);
  free(ThsCs);
}

/* Allocates the element buffer for count elements; a count of 0 needs none.
 * RC_FAIL above the session bound or when memory cannot be had. */
static L1_Status allocateTraceBuffer(ThsClientSession *session, uint32_t count) {
  session->traceBuffer = nullptr;
  // The bound is checked before any allocation; 2^20+1 is refused. With a count of 0 there is no
  // buffer, and Ths_TraceData refuses every element because 0 >= 0.
  if (count > THS_MAX_TRACE_ELEMENTS) {
    return RC_FAIL;
  }
  if (count == 0) {
    return RC_OK;
  }
  session->traceBuffer = static_cast<L1_TraceEvent *>(calloc(count, sizeof(L1_TraceEvent)));
  return session->traceBuffer != nullptr ? RC_OK : RC_FAIL;
}

/* Creates the trace file and writes its declaration and the entities copy. */
static L1_Status createTraceFile(ThsClientSession *session, FILE *console) {
  char name[FILE_NAME_SIZE];
  // Node 3 gives "Fennic_Node3.trace". "wb" truncates any earlier file of that name and keeps
  // Ths_LineEnd unchanged.
  snprintf(name, sizeof name, "Fennic_Node%u.trace", static_cast<unsigned>(session->nodeId));
  session->traceFileHandle = Shs_openHostFile(name, "wb");
  if (session->traceFileHandle == nullptr) {
    return RC_FAIL;
  }
  // Failures of the declaration or the entities copy are ignored; once the file exists the session
  // is accepted.
  Ths_writeDeclaration_xml(session->traceFileHandle, Ths_LineEnd);
  FILE *entities = Ths_openEntitiesFile(session->nodeId);
  if (entities != nullptr) {
    Ths_copyEntities(session->traceFileHandle, entities, console);
    fclose(entities);
  }
  return RC_OK;
}

/* Sends the open reply on packet. */
static void sendOpenReply(L1_HubID ServerOutputPort, L1_Packet *packet, bool accepted, uint32_t sessionID) {
  Shs_startMessage(packet, ThsOpenSession_Reply, accepted ? REPLY_ACCEPTED_SIZE : REPLY_REFUSED_SIZE);
  L1_Packet_setUINT8(packet, OFFSET_STATUS, accepted ? THS_STATUS_ACCEPTED : THS_STATUS_REFUSED);
  if (accepted) {
    L1_Packet_setUINT32(packet, OFFSET_REPLY_SESSION, sessionID);
  }
  // The reply reuses the request packet and blocks until inserted. DataSize is cleared afterwards.
  L1_buildAndInsertPacket(ServerOutputPort, packet, L1_PORT_SEND, L1_INFINITE_TIMEOUT);
  packet->DataSize = 0;
}

L1_Status Ths_OpenSession(L1_IndexedList *ClientSessions, L1_HubID ServerOutputPort, L1_Packet *packet,
                          FILE *console) {
  ThsClientSession *session = nullptr;
  uint32_t sessionID = 0;
  if (ClientSessions == nullptr || createClientSession(ClientSessions, &session, &sessionID) != RC_OK) {
    sendOpenReply(ServerOutputPort, packet, false, 0);
    return RC_FAIL;
  }
  // These fields must be read before sendOpenReply, because the reply overwrites the same packet.
  session->nodeId = Shs_readWord(packet, OFFSET_NODE);
  session->nbrOfTraceLines = Shs_readWord(packet, OFFSET_COUNT);
  session->highCounterHz = Shs_readWord(packet, OFFSET_HIGH_HZ);
  session->lowCounterHz = Shs_readWord(packet, OFFSET_LOW_HZ);
  session->addedTracelines = 0;
  // Buffer first, file second: a refused count returns before createTraceFile, so an existing
  // trace file is not truncated.
  if (allocateTraceBuffer(session, session->nbrOfTraceLines) != RC_OK ||
      createTraceFile(session, console) != RC_OK) {
    destroyClientSession(session);
    sendOpenReply(ServerOutputPort, packet, false, 0);
    return RC_FAIL;
  }
  sendOpenReply(ServerOutputPort, packet, true, sessionID);
  return RC_OK;
}

ThsClientSession *Ths_findClientSession(L1_IndexedList *List, uint32_t SessionID) {
  if (List == nullptr) {
    return nullptr;
  }
  /* The list element is the record's first field. */
  return reinterpret_cast<ThsClientSession *>(L1_IndexedList_findElement(List, SessionID));
}

L1_Status Ths_TraceData(L1_IndexedList *ClientSessions, const L1_Packet *packet, FILE *console) {
  // Elements for an unknown session are dropped with RC_OK.
  ThsClientSession *session = Ths_findClientSession(ClientSessions, Shs_readWord(packet, OFFSET_SESSION));
  if (session == nullptr) {
    return RC_OK;
  }
  if (session->addedTracelines >= session->nbrOfTraceLines) {
    if (console != nullptr) {
      fputs("TraceHostServer: Client tries to add more tracelines than previously specified\n", console);
      fflush(console);
    }
    return RC_FAIL;
  }
  // Elements are stored in arrival order.
  L1_TraceEvent *element = &session->traceBuffer[session->addedTracelines];
  element->param0 = Shs_readWord(packet, OFFSET_PARAM0);
  element->param1 = Shs_readWord(packet, OFFSET_PARAM0 + 4);
  element->param2 = Shs_readWord(packet, OFFSET_PARAM0 + 8);
  element->param3 = Shs_readWord(packet, OFFSET_PARAM0 + 12);
  session->addedTracelines++;
  return RC_OK;
}

L1_Status Ths_CloseSession(L1_IndexedList *ClientSessions, const L1_Packet *packet) {
  ThsClientSession *session = Ths_findClientSession(ClientSessions, Shs_readWord(packet, OFFSET_SESSION));
  if (session == nullptr) {
    return RC_FAIL;
  }
  // Only the elements that arrived are written, even if fewer than announced. The tail's result is
  // ignored and the session ends either way.
  Ths_writeTraceTail(session->traceFileHandle, Ths_ServiceNames, session->lowCounterHz, session->highCounterHz,
                     session->traceBuffer, session->addedTracelines, Ths_LineEnd);
  destroyClientSession(session);
  return RC_OK;
}

void Ths_destroyAllSessions(L1_IndexedList *ClientSessions) {
  // Each destroy removes the head, so the loop ends. The files keep only their declaration and
  // entities copy.
  while (!L1_IndexedList_isEmpty(ClientSessions)) {
    destroyClientSession(reinterpret_cast<ThsClientSession *>(L1_IndexedList_getHeadElement(ClientSessions)));
  }
}
