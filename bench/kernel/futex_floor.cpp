/*
 * Two threads on one CPU take turns: each waits until the shared word names
 * it, passes the turn on and wakes the other. Every turn is one wake and one
 * switch between the two threads, nothing else.
 */
#include "bench/kernel/futex_floor.h"

#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

namespace {

struct Baton {
  std::atomic<uint32_t> turn{0};
  uint32_t rounds = 0;
  int cpu = 0;
};

struct Player {
  Baton *baton;
  uint32_t me;
};

long futexCall(std::atomic<uint32_t> *word, int op, uint32_t value) {
  return syscall(SYS_futex, reinterpret_cast<uint32_t *>(word), op, value, nullptr, nullptr, 0);
}

/* The first CPU this process may run on, as the node's platform picks it. */
int firstAllowedCpu() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) != 0) {
    return 0;
  }
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &set)) {
      return cpu;
    }
  }
  return 0;
}

void pinTo(int cpu) {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  pthread_setaffinity_np(pthread_self(), sizeof(set), &set);
}

void *play(void *argument) {
  Player *player = static_cast<Player *>(argument);
  Baton *baton = player->baton;
  pinTo(baton->cpu);
  for (uint32_t i = 0; i < baton->rounds; ++i) {
    uint32_t seen;
    while ((seen = baton->turn.load(std::memory_order_acquire)) != player->me) {
      futexCall(&baton->turn, FUTEX_WAIT_PRIVATE, seen);
    }
    baton->turn.store(1u - player->me, std::memory_order_release);
    futexCall(&baton->turn, FUTEX_WAKE_PRIVATE, 1);
  }
  return nullptr;
}

double nowNanoseconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec);
}

}  // namespace

double FutexFloor_measureHandover(uint32_t handovers) {
  Baton baton;
  baton.rounds = (handovers + 1u) / 2u;
  baton.cpu = firstAllowedCpu();
  Player first = {&baton, 0u};
  Player second = {&baton, 1u};
  cpu_set_t callerSet;
  CPU_ZERO(&callerSet);
  pthread_getaffinity_np(pthread_self(), sizeof(callerSet), &callerSet);
  double start = nowNanoseconds();
  pthread_t other;
  if (pthread_create(&other, nullptr, play, &first) != 0) {
    return -1.0;
  }
  play(&second);
  pthread_join(other, nullptr);
  double elapsed = nowNanoseconds() - start;
  pthread_setaffinity_np(pthread_self(), sizeof(callerSet), &callerSet);
  return elapsed / (2.0 * baton.rounds);
}
