/**
 * @file
 * Builders for the records every node program configures, so that a node's
 * tables read as one line per task, packet, hub and hub state. The tables
 * fennic-gen writes for a system are made of them.
 */
#ifndef L1_NODE_TABLES_H
#define L1_NODE_TABLES_H

#include "fennic/L1_hub_api.h"
#include "fennic/L1_node_config.h"
#include "fennic/L1_types.h"

/** @addtogroup configuration
 * @{ */

/** A task's own request packet: it names its task as requester and carries
 * the task's priority in both links; everything else starts zeroed. */
inline L1_Packet L1_requestPacket(L1_TaskID task, L1_Priority priority) {
  L1_Packet packet = {};
  packet.ListElement.Priority = priority;
  packet.RequestingTaskID = task;
  packet.PendingRequestListElement.Priority = priority;
  return packet;
}

/** A task started at node start, with its own input port and request packet. */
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

/** The same for the task whose index (the low byte of its identifier) is its
 * place in the node's tables: its input port is the L1_TaskInputPorts
 * element and its request packet the requestPackets element of that index. */
inline L1_TaskControlRecord L1_startedTaskAt(L1_TaskID task, L1_TaskFunction entry, L1_TaskArguments arguments,
                                             L1_Priority priority, L1_Packet requestPackets[]) {
  return L1_startedTask(task, entry, arguments, priority, &L1_TaskInputPorts[L1_INDEX_OF(task)],
                        &requestPackets[L1_INDEX_OF(task)]);
}

/** A hub with an empty waiting list. */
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

/* ---- One builder per kind of hub, with the kernel's functions for it. */

/** A semaphore hub; its state gives the starting Count. */
inline L1_Hub L1_semaphoreHub(L1_Semaphore_HubState *state) {
  return L1_hub(L1_SEMAPHORE, SemaphoreUpdate, SemaphoreSyncCondition, NULL, state);
}

/** A port hub. Ports have no state: a send and a receive always wait for each other. */
inline L1_Hub L1_portHub(void) { return L1_hub(L1_PORT, NULL, LocalPortSyncCondition, NULL, NULL); }

/** A resource hub; its state from L1_freeResource(). */
inline L1_Hub L1_resourceHub(L1_Resource_HubState *state) {
  return L1_hub(L1_RESOURCE, ResourceUpdate, ResourceSyncCondition, NULL, state);
}

/** A packet pool hub; its state from an L1_PacketPoolTable. */
inline L1_Hub L1_packetPoolHub(L1_PacketPool_HubState *state) {
  return L1_hub(L1_PACKETPOOL, PacketPoolUpdate, PacketPoolSyncCondition, PacketPoolIoctl, state);
}

/** The state of a resource that starts free, with its ceiling priority. */
inline L1_Resource_HubState L1_freeResource(L1_Priority ceiling) {
  return L1_Resource_HubState{L1_FALSE, 0, ceiling, L1_NOT_BOOSTED};
}

/** A packet pool's packets and its hub state, defined as one; the free list
 * is filled when the kernel opens the hub.
 * @tparam Size the number of packets. */
template <uint16_t Size>
struct L1_PacketPoolTable {
  L1_Packet Packets[Size];  ///< The pool's packets.
  L1_PacketPool_HubState State = {Size, Packets, {}};  ///< The hub state; give &State to L1_packetPoolHub().
};

/** The idle task of every node on this platform: sleeps its thread for ever,
 * so an idle node uses no processor time. It never issues a request and so
 * stays in the ready list, chosen whenever nothing more urgent is ready. */
void L1_idleTask(L1_TaskArguments arguments);

/** @} */

#endif
