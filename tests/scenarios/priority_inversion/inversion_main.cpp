/* The inversion node's program: boots the node; the director gives the verdict. */
#include "inversion_node.h"

/* Far beyond the course's own length (a few milliseconds). */
#define INVERSION_WATCHDOG_MS 30000u

int main() {
  runScenarioNode("priority inversion", INVERSION_NUMBER_OF_TASKS, INVERSION_NUMBER_OF_HUBS, INVERSION_WATCHDOG_MS);
}
