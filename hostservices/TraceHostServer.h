/*
 * The trace host server: collects the trace elements a node's dump sends and
 * writes the node's trace file "Fennic_Node%u.trace" in the working
 * directory when the dump's session closes. Its handlers run in the stdio
 * host server task, called with the received message in packet.
 */
#ifndef HOSTSERVICES_TRACE_HOST_SERVER_H
#define HOSTSERVICES_TRACE_HOST_SERVER_H

#include <stdio.h>

#include "fennic/L1_types.h"

/* Most elements one session may announce: 16 MiB of elements, 256 times the
 * delivered node's ring of 4096. Rings are static tables in a node's memory,
 * so a larger count cannot come from a real dump, and refusing it keeps a
 * client from making the server reserve memory it will never fill. */
#define THS_MAX_TRACE_ELEMENTS (1u << 20)

/* One open dump session. */
typedef struct ThsClientSession {
  L1_IndexedListElement ListElement;  /* Index: the session identifier */
  FILE *traceFileHandle;
  uint32_t nbrOfTraceLines;
  uint32_t addedTracelines;
  uint32_t lowCounterHz;
  uint32_t highCounterHz;
  uint32_t nodeId;
  L1_TraceEvent *traceBuffer;
} ThsClientSession;

/* Command 17: opens a session and answers on ServerOutputPort, accepted
 * (status 0 and the session identifier) or refused (status 1). The count is
 * checked and the element buffer allocated before the trace file is created,
 * so a refused session leaves an existing trace file untouched.
 * Server task only; packet holds the message and carries the reply. */
L1_Status Ths_OpenSession(L1_IndexedList *ClientSessions, L1_HubID ServerOutputPort, L1_Packet *packet,
                          FILE *console);

/* Command 20: stores one element in its session. Elements beyond the count
 * announced are refused with a message on console; unknown sessions are
 * ignored. Server task only. */
L1_Status Ths_TraceData(L1_IndexedList *ClientSessions, const L1_Packet *packet, FILE *console);

/* Command 19: writes the rest of the session's trace file, closes it and
 * ends the session; RC_FAIL for an unknown session. Server task only. */
L1_Status Ths_CloseSession(L1_IndexedList *ClientSessions, const L1_Packet *packet);

/* The open session with that identifier, or NULL. */
ThsClientSession *Ths_findClientSession(L1_IndexedList *List, uint32_t SessionID);

/* Ends every open session without completing its file (server shutdown). */
void Ths_destroyAllSessions(L1_IndexedList *ClientSessions);

#endif
