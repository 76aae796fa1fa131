/*
 * A node whose platform cannot be set up ends before any task runs, with one
 * line on standard error and the platform's failure exit code.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>

#include "fennic/L1_node_config.h"
#include "fennic/L1_platform_api.h"
#include "scripted_node.h"

/* Room left for the layer's small allocations, far below a thread's stack. */
#define FAILURE_ADDRESS_SPACE_SLACK (1024L * 1024L)

/* Bytes of address space the process uses, from /proc/self/statm. */
static long usedAddressSpace(void) {
  long pages = 0;
  FILE *statm = fopen("/proc/self/statm", "r");
  if (statm != NULL) {
    if (fscanf(statm, "%ld", &pages) != 1) {
      pages = 0;
    }
    fclose(statm);
  }
  return pages * sysconf(_SC_PAGESIZE);
}

/* No thread stack can be mapped any more, so every thread creation fails. */
static void initializeWithoutRoomForThreads(void) {
  struct rlimit limit;
  limit.rlim_cur = (rlim_t)(usedAddressSpace() + FAILURE_ADDRESS_SPACE_SLACK);
  limit.rlim_max = RLIM_INFINITY;
  setrlimit(RLIMIT_AS, &limit);
  L1_initializePlatform(NUMBER_OF_TASKS);
}

static void initializeWithKernelTaskInactive(void) {
  L1_TaskControlBlock[KERNEL].TaskState = L1_INACTIVE;
  L1_initializePlatform(NUMBER_OF_TASKS);
}

/* The first thread the platform creates is the scheduler thread (mediated
 * hand-over) or the first interrupt thread (direct). */
TEST(PlatformFailure, ThreadCreationFailingEndsTheNodeWithAMessage) {
  EXPECT_EXIT(initializeWithoutRoomForThreads(), ::testing::ExitedWithCode(L1_WIN32_PLATFORM_FAILURE_EXIT_CODE),
              "^Fennic platform: cannot create (the scheduler thread|an interrupt thread or its events)\n$");
}

TEST(PlatformFailure, NodeWithoutKernelTaskEndsWithAMessage) {
  EXPECT_EXIT(initializeWithKernelTaskInactive(), ::testing::ExitedWithCode(L1_WIN32_PLATFORM_FAILURE_EXIT_CODE),
              "^Fennic platform: the kernel task is not started\n$");
}
