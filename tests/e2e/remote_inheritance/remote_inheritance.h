/*
 * Remote priority inheritance between two nodes joined by a TCP link.
 *
 * The resource node (node 0, link server) holds the resource and High. The
 * owner node (node 1, link client) holds Low, who locks that resource from
 * afar, Mid, a busy task more urgent than Low, and the director. When High
 * waits for the resource, node 0 sends Low a change-priority packet: Low,
 * raised to the resource's ceiling, runs before the busy Mid on its own
 * node, unlocks, and drops back to its own priority.
 *
 * This header holds what both nodes must agree on: identifiers and the
 * priorities that decide the course.
 */
#ifndef REMOTE_INHERITANCE_H
#define REMOTE_INHERITANCE_H

#include "fennic/L1_types.h"

#define RESOURCE_NODE 0u
#define OWNER_NODE 1u
/* Node numbers both routing tables cover. */
#define INHERITANCE_NODES 2u

#define INHERITANCE_ID(node, index) ((uint32_t)(((node) << 8) | (index)))

/* Resource node: task indexes. */
enum ResourceNodeTask : uint32_t {
  RESOURCE_NODE_KERNEL = 0,
  RESOURCE_NODE_IDLE = 1,
  RESOURCE_NODE_LINK_DRIVER = 2,
  RESOURCE_NODE_HIGH = 3,
  RESOURCE_NODE_NUMBER_OF_TASKS = 4
};

/* Resource node: hub indexes. */
enum ResourceNodeHub : uint32_t {
  RESOURCE_NODE_RESOURCE = 0, /* the lock Low holds and High waits for */
  RESOURCE_NODE_GO = 1,       /* semaphore: Low holds the lock, High may start */
  RESOURCE_NODE_RX_POOL = 2,
  RESOURCE_NODE_KERNEL_POOL = 3,
  RESOURCE_NODE_NUMBER_OF_HUBS = 4
};

/* Owner node: hub indexes. */
enum OwnerNodeHub : uint32_t {
  OWNER_NODE_MID_GO = 0, /* semaphore High signals: Mid starts being busy */
  OWNER_NODE_LOW_GO = 1, /* semaphore Mid signals: Low is ready again */
  OWNER_NODE_DONE = 2,   /* semaphore Low and High signal when their part is over */
  OWNER_NODE_RX_POOL = 3,
  OWNER_NODE_KERNEL_POOL = 4,
  OWNER_NODE_NUMBER_OF_HUBS = 5
};

/* Owner node: task indexes. */
enum OwnerNodeTask : uint32_t {
  OWNER_NODE_KERNEL = 0,
  OWNER_NODE_IDLE = 1,
  OWNER_NODE_LINK_DRIVER = 2,
  OWNER_NODE_DIRECTOR = 3,
  OWNER_NODE_LOW = 4,
  OWNER_NODE_MID = 5,
  OWNER_NODE_NUMBER_OF_TASKS = 6
};

#define INHERITANCE_RESOURCE_ID INHERITANCE_ID(RESOURCE_NODE, RESOURCE_NODE_RESOURCE)
#define INHERITANCE_GO_ID INHERITANCE_ID(RESOURCE_NODE, RESOURCE_NODE_GO)
#define INHERITANCE_MID_GO_ID INHERITANCE_ID(OWNER_NODE, OWNER_NODE_MID_GO)
#define INHERITANCE_LOW_GO_ID INHERITANCE_ID(OWNER_NODE, OWNER_NODE_LOW_GO)
#define INHERITANCE_DONE_ID INHERITANCE_ID(OWNER_NODE, OWNER_NODE_DONE)
#define INHERITANCE_LOW_ID INHERITANCE_ID(OWNER_NODE, OWNER_NODE_LOW)

/* Priorities, smaller is more urgent. The ceiling lies between High and Mid:
 * Low is raised above Mid, but not as far as High's own priority. The link
 * drivers (3) stay above everything that takes part. */
#define INHERITANCE_PRIO_KERNEL 1
#define INHERITANCE_PRIO_LINK_DRIVER 3
#define INHERITANCE_PRIO_DIRECTOR 5
#define INHERITANCE_PRIO_HIGH 10
#define INHERITANCE_CEILING 20
#define INHERITANCE_PRIO_MID 50
#define INHERITANCE_PRIO_LOW 200
#define INHERITANCE_PRIO_IDLE 255

#endif
