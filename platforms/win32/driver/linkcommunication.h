/*
 * Byte-order helpers of links and host messages: hton16 / ntoh16 and
 * hton32 / ntoh32 convert between host order and network order (most
 * significant byte first). They are declared with the packet utilities in
 * fennic/L1_packet_api.h and defined in linkcommunication.cpp; they work on
 * hosts of either byte order. Any thread, interrupt code included.
 */
#ifndef LINKCOMMUNICATION_H
#define LINKCOMMUNICATION_H

#include "fennic/L1_packet_api.h"

#endif
