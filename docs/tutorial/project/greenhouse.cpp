/* The greenhouse's three tasks, one per node. */
#include <fennic/L1_api.h>
#include <fennic/StdioHostClient.h>
#include <fennic/TraceHostClient.h>

#include "Controller_ids.h"
#include "Sensor_ids.h"
#include "Valve_ids.h"

/* Readings Sensor takes before every node writes its trace. */
static const int READINGS = 5;

/* Every task sends its requests in the packet the kernel gave it. */
static L1_Packet *ownPacket(void) { return L1_CurrentTaskCR->RequestPacket; }

/* Sensor: reports a reading to Controller and waits until it is handled. */
void Measure(L1_TaskArguments arguments) {
  (void)arguments;
  for (int reading = 0; reading < READINGS; ++reading) {
    L1_buildAndInsertPacket(SENSOR_CONTROLLER_HUB_READING, ownPacket(), L1_SEMAPHORE_SIGNAL, L1_INFINITE_TIMEOUT);
    L1_buildAndInsertPacket(SENSOR_HUB_ACKNOWLEDGED, ownPacket(), L1_SEMAPHORE_TEST, L1_INFINITE_TIMEOUT);
  }
  Shs_putString_W(SENSOR_STDIO_SERVER_PORT, "Sensor: all readings handled\n");
  DumpTraceBuffer_W(SENSOR_STDIO_SERVER_PORT);
}

/* Controller: for every reading, opens the valve and acknowledges it. */
void Regulate(L1_TaskArguments arguments) {
  (void)arguments;
  for (int reading = 0; reading < READINGS; ++reading) {
    L1_buildAndInsertPacket(CONTROLLER_HUB_READING, ownPacket(), L1_SEMAPHORE_TEST, L1_INFINITE_TIMEOUT);
    L1_buildAndInsertPacket(CONTROLLER_VALVE_HUB_OPEN, ownPacket(), L1_SEMAPHORE_SIGNAL, L1_INFINITE_TIMEOUT);
    L1_buildAndInsertPacket(CONTROLLER_SENSOR_HUB_ACKNOWLEDGED, ownPacket(), L1_SEMAPHORE_SIGNAL,
                            L1_INFINITE_TIMEOUT);
  }
  Shs_putString_W(CONTROLLER_STDIO_SERVER_PORT, "Controller: all readings regulated\n");
  DumpTraceBuffer_W(CONTROLLER_STDIO_SERVER_PORT);
}

/* Valve: opens once for every reading. */
void Actuate(L1_TaskArguments arguments) {
  (void)arguments;
  for (int reading = 0; reading < READINGS; ++reading) {
    L1_buildAndInsertPacket(VALVE_HUB_OPEN, ownPacket(), L1_SEMAPHORE_TEST, L1_INFINITE_TIMEOUT);
  }
  Shs_putString_W(VALVE_STDIO_SERVER_PORT, "Valve: opened for every reading\n");
  DumpTraceBuffer_W(VALVE_STDIO_SERVER_PORT);
}
