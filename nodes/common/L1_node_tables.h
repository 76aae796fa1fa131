/*
 * Builders for the records every node program configures, so that a node's
 * tables read as one line per task, packet and hub.
 */
#ifndef L1_NODE_TABLES_H
#define L1_NODE_TABLES_H

#include "kernel/L1_types.h"

/* A task's own request packet: it names its task as requester and carries
 * the task's priority in both links; everything else starts zeroed. */
inline L1_Packet L1_requestPacket(L1_TaskID task, L1_Priority priority) {
  L1_Packet packet = {};
  packet.ListElement.Priority = priority;
  packet.RequestingTaskID = task;
  packet.PendingRequestListElement.Priority = priority;
  return packet;
}

/* A task started at node start, with its own input port and request packet. */
inline L1_TaskControlRecord L1_startedTask(L1_TaskID task, L1_TaskFunction entry, L1_TaskArguments arguments,
                                           L1_Priority priority, L1_Port *inputPort, L1_Packet *requestPacket) {
  L1_TaskControlRecord record = {};
  record.ListElement.Priority = priority;
  record.TaskID = task;
  record.EntryPoint = entry;
  record.Arguments = arguments;
  record.TaskState = L1_STARTED;
  record.IntrinsicPriority = priority;
  record.TaskInputPort = inputPort;
  record.RequestPacket = requestPacket;
  return record;
}

/* A hub with an empty waiting list. */
inline L1_Hub L1_hub(L1_ServiceType type, L1_HubStateUpdateFunction update, L1_HubSyncConditionFunction sync,
                     L1_HubControlFunction control, void *state) {
  L1_Hub hub = {};
  hub.HubType = type;
  hub.HubUpdateFunction = update;
  hub.HubSyncConditionFunction = sync;
  hub.HubControlFunction = control;
  hub.HubState = state;
  return hub;
}

/* The idle task of every node on this platform: sleeps its thread for ever,
 * so an idle node uses no processor time. It never issues a request and so
 * stays in the ready list, chosen whenever nothing more urgent is ready. */
void L1_idleTask(L1_TaskArguments arguments);

#endif
