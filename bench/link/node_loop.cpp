#include "bench/link/node_loop.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

/* Both nodes run 1000 iterations before Station2 dumps; on a loaded
 * machine that can take a while. */
#define RUN_LIMIT_MS 120000
#define POLL_MS 50
/* The event that starts an iteration: Station2's example task asks for node
 * 0's semaphore hub 0x000 (type 1, service 0x209). */
static const char *const ITERATION_START = "type=\"1\" ";
static const char *const REMOTE_TEST = "param1=\"0x209\" param2=\"0x0\" ";

static int pickFreePort(void) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = -1;
  if (fd >= 0 && bind(fd, (sockaddr *)&address, sizeof address) == 0 &&
      getsockname(fd, (sockaddr *)&address, &length) == 0) {
    port = ntohs(address.sin_port);
  }
  if (fd >= 0) {
    close(fd);
  }
  return port;
}

/* Starts program in dir with the link port set; its standard input is
 * stdinFd, its output goes to /dev/null. */
static pid_t startNode(const char *program, const char *dir, int port, int stdinFd) {
  pid_t pid = fork();
  if (pid != 0) {
    return pid;
  }
  int devNull = open("/dev/null", O_WRONLY);
  if (chdir(dir) != 0 || devNull < 0) {
    _exit(127);
  }
  dup2(stdinFd, 0);
  dup2(devNull, 1);
  dup2(devNull, 2);
  std::string value = std::to_string(port);
  setenv("FENNIC_LINK_PORT", value.c_str(), 1);
  execl(program, program, (char *)NULL);
  _exit(127);
}

static bool copyFile(const std::string &from, const std::string &to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary);
  out << in.rdbuf();
  return in.good() && out.good();
}

static std::string readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

/* A trace file is written whole once its last line closes the node. */
static bool isComplete(const std::string &text) {
  static const std::string closing = "</node>";
  size_t end = text.find_last_not_of(" \r\n");
  return end != std::string::npos && end + 1 >= closing.size() &&
         text.compare(end + 1 - closing.size(), closing.size(), closing) == 0;
}

static uint64_t readAttribute(const std::string &line, const char *name) {
  std::string key = std::string(name) + "=\"";
  size_t at = line.find(key);
  return at == std::string::npos ? 0 : strtoull(line.c_str() + at + key.size(), NULL, 0);
}

/* The median time between consecutive iteration starts, converted with the
 * file's high counter rate; negative when the file holds too few. */
static double computeMedianIterationNs(const std::string &trace) {
  std::istringstream lines(trace);
  std::string line;
  uint64_t hz = 0;
  std::vector<uint32_t> starts;
  while (std::getline(lines, line)) {
    if (line.find("<trace ") != std::string::npos) {
      hz = readAttribute(line, "highCounterHz");
    } else if (line.find(ITERATION_START) != std::string::npos && line.find(REMOTE_TEST) != std::string::npos) {
      starts.push_back((uint32_t)readAttribute(line, "highCounter"));
    }
  }
  if (hz == 0 || starts.size() < 2) {
    return -1.0;
  }
  std::vector<uint32_t> gaps;
  for (size_t i = 1; i < starts.size(); ++i) {
    gaps.push_back(starts[i] - starts[i - 1]);
  }
  std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
  return (double)gaps[gaps.size() / 2] * 1e9 / (double)hz;
}

static void sleepMs(long ms) {
  struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&ts, NULL);
}

static void removeDirectory(const std::string &dir) {
  for (const char *name : {"Fennic_Node0.entities", "Fennic_Node1.entities", "Fennic_Node0.trace",
                           "Fennic_Node1.trace"}) {
    unlink((dir + "/" + name).c_str());
  }
  rmdir(dir.c_str());
}

double NodeLoop_measureIteration(const char *station1, const char *station2, const char *entitiesDir) {
  char dirTemplate[] = "/tmp/fennic-bench-link-XXXXXX";
  int port = pickFreePort();
  if (mkdtemp(dirTemplate) == NULL || port < 0) {
    fprintf(stderr, "node loop: no temporary directory or free port\n");
    return -1.0;
  }
  std::string dir = dirTemplate;
  for (const char *name : {"Fennic_Node0.entities", "Fennic_Node1.entities"}) {
    copyFile(std::string(entitiesDir) + "/" + name, dir + "/" + name);
  }
  /* Station2 waits for a key after its dump: an open, silent pipe keeps it there. */
  int keys[2];
  if (pipe(keys) != 0) {
    removeDirectory(dir);
    return -1.0;
  }
  pid_t node0 = startNode(station1, dir.c_str(), port, keys[0]);
  pid_t node1 = startNode(station2, dir.c_str(), port, keys[0]);
  std::string tracePath = dir + "/Fennic_Node1.trace";
  std::string trace;
  pid_t nodes[2] = {node0, node1};
  bool running[2] = {node0 > 0, node1 > 0};
  for (long waited = 0; waited < RUN_LIMIT_MS && running[0] && running[1] && !isComplete(trace); waited += POLL_MS) {
    sleepMs(POLL_MS);
    trace = readFile(tracePath);
    for (int i = 0; i < 2; ++i) {
      running[i] = waitpid(nodes[i], NULL, WNOHANG) == 0;
    }
  }
  for (int i = 0; i < 2; ++i) {
    if (running[i]) {
      kill(nodes[i], SIGKILL);
      waitpid(nodes[i], NULL, 0);
    }
  }
  close(keys[0]);
  close(keys[1]);
  removeDirectory(dir);
  if (!isComplete(trace)) {
    fprintf(stderr, "node loop: Station2 wrote no complete trace file\n");
    return -1.0;
  }
  return computeMedianIterationNs(trace);
}
