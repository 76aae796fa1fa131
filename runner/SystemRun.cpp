/*
 * Runs a plan's nodes as child processes in one process group and relays their output until the
 * run ends. Run owns one RunningNode per node: startNodes starts them, and watch loops over stop
 * signals from the self-pipe, ended children, the trace files' ends and the deadline. Between
 * those checks it polls the signal pipe, fennic-run's input and every open node stream, and passes
 * ready bytes through each stream's LinePrefixer. stopNodes sends SIGTERM to the group, allows a
 * grace period, then sends SIGKILL, reaps each node and drains its streams. The destructor calls
 * stopNodes too, so a throw out of startNodes or watch still stops whatever was started.
 */
#include "runner/SystemRun.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "runner/ExitCodes.h"
#include "runner/LinePrefixer.h"
#include "runner/NodeProcess.h"
#include "runner/SignalPipe.h"
#include "runner/TraceFiles.h"

namespace fennic::run {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

/* The host server writes a trace file without telling anyone: the run looks
 * at the files' ends this often, which ends a run soon after its last file
 * at no cost worth counting. */
constexpr milliseconds TRACE_CHECK_INTERVAL{200};
/* A line without its end (a prompt) is shown after this long without more. */
constexpr milliseconds PARTIAL_LINE_WAIT{200};
/* What the nodes get between SIGTERM and SIGKILL. */
constexpr milliseconds STOP_GRACE{2000};
/* Bytes taken from a node's stream at once. */
constexpr std::size_t READ_CHUNK = 4096;

/* One stream of a node, passed on to one of fennic-run's. */
struct Stream {
  // pollSet and passReadyStreams skip a stream once this is -1; stopNodes' final drain loops until
  // it is.
  int from = -1;  /* -1 once closed */
  int to = -1;
  LinePrefixer lines;
  // Set only when pass goes from holding no partial line to holding one, so more bytes without a
  // line end do not push the flush back.
  Clock::time_point partialSince;
};

struct RunningNode {
  const PlannedNode *plan = nullptr;
  pid_t pid = -1;
  int input = -1;
  Stream output;
  Stream errors;
  bool ended = false;
  int status = 0;  /* waitpid's, once ended */
};

// Loops because write may take only part of the text. EINTR retries; any other failure, or a zero
// count, gives up with the rest unwritten.
void writeAll(int fd, const std::string &text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) {
      continue;
    }
    if (wrote <= 0) {
      return;  // a reader that went away misses the rest
    }
    done += static_cast<std::size_t>(wrote);
  }
}

// Any partial line goes out first, with the line end flush adds, and only then is the descriptor
// closed.
void closeStream(Stream &stream) {
  writeAll(stream.to, stream.lines.flush());
  close(stream.from);
  stream.from = -1;
}

/* Passes on what the stream holds now; closes it at its end. */
void pass(Stream &stream) {
  char bytes[READ_CHUNK];
  // Exactly one read per call, so a busy node cannot hold up the loop; whatever is left makes poll
  // report the stream again.
  const ssize_t got = read(stream.from, bytes, sizeof bytes);
  if (got < 0 && errno == EINTR) {
    return;
  }
  // Zero marks the stream's end. Any error other than EINTR is treated as the end too, so a
  // failing stream cannot keep waking poll.
  if (got <= 0) {
    closeStream(stream);
    return;
  }
  const bool hadPartial = stream.lines.holdsPartialLine();
  writeAll(stream.to, stream.lines.take(std::string(bytes, static_cast<std::size_t>(got))));
  if (!hadPartial && stream.lines.holdsPartialLine()) {
    stream.partialSince = Clock::now();
  }
}

void flushOldPartialLine(Stream &stream, Clock::time_point now) {
  // Example: a prompt "Press enter: " read at time t is shown as its own line at the first wakeup
  // at or after t+200 ms. poll waits at most TRACE_CHECK_INTERVAL, which bounds that delay.
  if (stream.lines.holdsPartialLine() && now - stream.partialSince >= PARTIAL_LINE_WAIT) {
    writeAll(stream.to, stream.lines.flush());
  }
}

std::string nodeLabel(const RunningNode &node) {
  return node.plan->name + " (node " + std::to_string(node.plan->number) + ")";
}

std::string howItEnded(int status) {
  if (WIFSIGNALED(status)) {
    return "killed by signal " + std::to_string(WTERMSIG(status));
  }
  return "exited with code " + std::to_string(WEXITSTATUS(status));
}

bool endedWell(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

class Run {
 public:
  Run(const RunPlan &plan, const std::string &workDir, int signalPipe)
      : plan_(plan), workDir_(workDir), signalPipe_(signalPipe) {}

  Run(const Run &) = delete;
  Run &operator=(const Run &) = delete;

  // runSystem already calls stopNodes, which leaves group_ at 0, so the call here then only closes
  // the input ends.
  ~Run() {
    stopNodes();
    for (RunningNode &node : nodes_) {
      close(node.input);
    }
  }

  void startNodes();
  RunResult watch(std::optional<double> timeoutSeconds);
  void stopNodes();

 private:
  std::vector<pollfd> pollSet() const;
  void passReadyStreams(const std::vector<pollfd> &polled, Clock::time_point now);
  void forwardInput();
  /* Collects the nodes that ended; the first that ended badly, killed
   * ones before those that exited (a killed node is the cause rather than
   * the consequence), or nullptr. */
  const RunningNode *collectEndedNodes();
  bool allTraceFilesComplete() const;
  bool allNodesEnded() const;
  std::optional<int> takeStopSignal();

  const RunPlan &plan_;
  std::string workDir_;
  int signalPipe_;
  pid_t group_ = 0;
  bool forwardsInput_ = false;
  std::vector<RunningNode> nodes_;
};

void Run::startNodes() {
  nodes_.reserve(plan_.nodes.size());
  for (std::size_t i = 0; i < plan_.nodes.size(); ++i) {
    const PlannedNode &planned = plan_.nodes[i];
    // A negative hostNode matches no index, so then no node is the host and no input is forwarded.
    const bool isHost = static_cast<int>(i) == plan_.hostNode;
    // group_ is still 0 for the first node. Its pid then becomes group_ and is passed for every
    // later node, and stopNodes signals them all at once through -group_. If startNode throws, the
    // destructor stops the nodes pushed so far.
    const NodeProcess process = startNode(planned, workDir_, group_, isHost);
    const std::string prefix = "[" + planned.name + "] ";
    nodes_.push_back(RunningNode{&planned, process.pid, process.input,
                                 Stream{process.output, STDOUT_FILENO, LinePrefixer(prefix), {}},
                                 Stream{process.errors, STDERR_FILENO, LinePrefixer(prefix), {}}});
    if (group_ == 0) {
      group_ = process.pid;
    }
    // Input is forwarded when stdin is not a terminal, or when fennic-run's process group is that
    // terminal's foreground group.
    if (isHost) {
      // Reading a terminal from the background would stop fennic-run.
      forwardsInput_ = !isatty(STDIN_FILENO) || tcgetpgrp(STDIN_FILENO) == getpgrp();
    }
  }
}

std::vector<pollfd> Run::pollSet() const {
  // The signal pipe is always in the set, so a signal wakes poll even after every stream has
  // closed and input is no longer forwarded.
  std::vector<pollfd> set{{signalPipe_, POLLIN, 0}};
  if (forwardsInput_) {
    set.push_back({STDIN_FILENO, POLLIN, 0});
  }
  for (const RunningNode &node : nodes_) {
    for (const Stream *stream : {&node.output, &node.errors}) {
      if (stream->from >= 0) {
        set.push_back({stream->from, POLLIN, 0});
      }
    }
  }
  return set;
}

void Run::passReadyStreams(const std::vector<pollfd> &polled, Clock::time_point now) {
  // Any nonzero revents counts as ready, POLLHUP and POLLERR included, so a hung-up stream is
  // read, returns 0 and is closed.
  auto ready = [&polled](int fd) {
    return std::any_of(polled.begin(), polled.end(),
                       [fd](const pollfd &entry) { return entry.fd == fd && entry.revents != 0; });
  };
  for (RunningNode &node : nodes_) {
    for (Stream *stream : {&node.output, &node.errors}) {
      if (stream->from >= 0 && ready(stream->from)) {
        pass(*stream);
      }
      // Checked again because pass may just have closed the stream. Partial lines are aged on
      // every wakeup, not only when their stream was ready.
      if (stream->from >= 0) {
        flushOldPartialLine(*stream, now);
      }
    }
  }
  if (forwardsInput_ && ready(STDIN_FILENO)) {
    forwardInput();
  }
}

void Run::forwardInput() {
  RunningNode &host = nodes_[static_cast<std::size_t>(plan_.hostNode)];
  char bytes[READ_CHUNK];
  const ssize_t got = read(STDIN_FILENO, bytes, sizeof bytes);
  if (got < 0 && errno == EINTR) {
    return;
  }
  if (got <= 0) {
    // The end of fennic-run's input is the end of the host node's.
    forwardsInput_ = false;
    close(host.input);
    host.input = -1;
    return;
  }
  writeAll(host.input, std::string(bytes, static_cast<std::size_t>(got)));
}

const RunningNode *Run::collectEndedNodes() {
  const RunningNode *exited = nullptr;
  const RunningNode *killed = nullptr;
  for (RunningNode &node : nodes_) {
    // Only a return equal to the pid counts as ended: 0 means the node is still running, and -1
    // leaves it unmarked.
    if (node.ended || waitpid(node.pid, &node.status, WNOHANG) != node.pid) {
      continue;
    }
    node.ended = true;
    // Example: in one pass node 1 exits with code 3 and node 2 is killed by a signal; exited
    // becomes node 1 and killed becomes node 2, and node 2 is returned. An exit with code 0 sets
    // neither.
    if (WIFSIGNALED(node.status) && killed == nullptr) {
      killed = &node;
    } else if (!endedWell(node.status) && exited == nullptr) {
      exited = &node;
    }
  }
  return killed != nullptr ? killed : exited;
}

bool Run::allTraceFilesComplete() const {
  return std::all_of(nodes_.begin(), nodes_.end(), [this](const RunningNode &node) {
    return traceFileComplete(traceFilePath(workDir_, node.plan->number));
  });
}

bool Run::allNodesEnded() const {
  return std::all_of(nodes_.begin(), nodes_.end(), [](const RunningNode &node) { return node.ended; });
}

// Drains every byte the pipe holds. SIGCHLD bytes are dropped because collectEndedNodes calls
// waitpid on every round anyway, and any stop signal after the first is lost with the rest.
std::optional<int> Run::takeStopSignal() {
  for (const int caught : takeCaughtSignals(signalPipe_)) {
    if (caught == SIGINT || caught == SIGTERM) {
      return caught;
    }
  }
  return std::nullopt;
}

// The checks run in a fixed order each round. A stop signal beats a failed node, a failed node
// beats complete trace files, and those beat all nodes having ended, so a node that dies in the
// same round its trace completes still gives EXIT_NODE_FAILED.
RunResult Run::watch(std::optional<double> timeoutSeconds) {
  const Clock::time_point start = Clock::now();
  std::optional<Clock::time_point> deadline;
  if (timeoutSeconds) {
    deadline = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(*timeoutSeconds));
  }
  for (;;) {
    if (const std::optional<int> stop = takeStopSignal()) {
      return {EXIT_SIGNAL_BASE + *stop, std::string("interrupted by ") + (*stop == SIGINT ? "SIGINT" : "SIGTERM")};
    }
    if (const RunningNode *failed = collectEndedNodes()) {
      return {EXIT_NODE_FAILED, nodeLabel(*failed) + " died: " + howItEnded(failed->status)};
    }
    if (allTraceFilesComplete()) {
      return {EXIT_RUN_COMPLETE, "every node's trace file is complete"};
    }
    if (allNodesEnded()) {
      return {EXIT_RUN_COMPLETE, "every node has ended"};
    }
    const Clock::time_point now = Clock::now();
    if (deadline && now >= *deadline) {
      std::ostringstream message;
      message << "the run was not over after " << *timeoutSeconds << " s";
      return {EXIT_TIMED_OUT, message.str()};
    }
    // The wait is at most 200 ms, and the rest of the deadline is rounded up so poll does not wake
    // just short of it and spin; for example, 1.2 ms left gives 2 ms.
    milliseconds wait = TRACE_CHECK_INTERVAL;
    if (deadline) {
      wait = std::min(wait, std::chrono::ceil<milliseconds>(*deadline - now));
    }
    std::vector<pollfd> set = pollSet();
    // EINTR is expected whenever a handler writes to the pipe; the round goes on, and the next
    // round reads the pipe.
    if (poll(set.data(), set.size(), static_cast<int>(wait.count())) < 0 && errno != EINTR) {
      throw std::runtime_error(std::string("poll failed: ") + std::strerror(errno));
    }
    // A fresh time after poll, so partial lines are aged against the moment poll returned.
    passReadyStreams(set, Clock::now());
  }
}

void Run::stopNodes() {
  // group_ is 0 before any node started and after an earlier stop, which makes a repeated call do
  // nothing.
  if (group_ == 0) {
    return;
  }
  kill(-group_, SIGTERM);
  const Clock::time_point giveUp = Clock::now() + STOP_GRACE;
  // Streams are still passed during the grace period, so output written while the nodes shut down
  // is shown.
  for (Clock::time_point now = Clock::now(); now < giveUp; now = Clock::now()) {
    collectEndedNodes();
    if (allNodesEnded() || takeStopSignal()) {
      break;  // a second Ctrl+C does not wait for the grace period
    }
    std::vector<pollfd> set = pollSet();
    // The timeout is the whole remaining grace period. A node's SIGCHLD byte on the signal pipe
    // wakes poll early, so the loop rechecks at once.
    poll(set.data(), set.size(), static_cast<int>(std::chrono::ceil<milliseconds>(giveUp - now).count()));
    passReadyStreams(set, Clock::now());
  }
  // Also whatever a node started and left in the group.
  kill(-group_, SIGKILL);
  for (RunningNode &node : nodes_) {
    if (!node.ended) {
      // Blocks until the SIGKILL takes the node; EINTR restarts the wait.
      while (waitpid(node.pid, &node.status, 0) < 0 && errno == EINTR) {
      }
      node.ended = true;
    }
    // Every writer has gone: what the streams still hold ends in their end.
    for (Stream *stream : {&node.output, &node.errors}) {
      // pass reads once per call and returns on EINTR without closing, so this loops until each
      // stream reads its end.
      while (stream->from >= 0) {
        pass(*stream);
      }
    }
  }
  group_ = 0;
}

}  // namespace

RunResult runSystem(const RunPlan &plan, const std::string &workDir, int signalPipe,
                    std::optional<double> timeoutSeconds) {
  // The result of watch is kept and returned after stopNodes, even when stopping takes the full
  // grace period.
  Run run(plan, workDir, signalPipe);
  run.startNodes();
  const RunResult result = run.watch(timeoutSeconds);
  run.stopNodes();
  return result;
}

}  // namespace fennic::run
