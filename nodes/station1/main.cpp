#include "kernel/L1_api.h"
#include "nodes/station1/L1_node_config.h"

int main() {
  return L1_runFennic(STATION1_NUMBER_OF_TASKS, STATION1_NUMBER_OF_HUBS);
}
