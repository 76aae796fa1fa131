/* The scenario node's program: boots the node; the director gives the verdict. */
#include "scenario_node.h"

int main() {
  runScenarioNode("scenario", SCENARIO_NUMBER_OF_TASKS, SCENARIO_NUMBER_OF_HUBS, SCENARIO_WATCHDOG_MS);
}
