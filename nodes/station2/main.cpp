#include "kernel/L1_api.h"
#include "nodes/station2/L1_node_config.h"

int main() {
  return L1_runFennic(STATION2_NUMBER_OF_TASKS, STATION2_NUMBER_OF_HUBS);
}
