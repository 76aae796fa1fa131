/**
 * @file
 * Everything a task or a node program uses of the kernel: include this one
 * header. The host service clients and the table builders have headers of
 * their own.
 */
#ifndef L1_API_H
#define L1_API_H

#include "fennic/L1_types.h"
#include "fennic/L1_list_api.h"
#include "fennic/L1_packet_api.h"
#include "fennic/L1_kernel_api.h"
#include "fennic/L1_hub_api.h"
#include "fennic/L1_trace_api.h"
#include "fennic/L1_platform_api.h"
#include "fennic/L1_node_config.h"

#endif
