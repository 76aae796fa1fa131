/*
 * Decides how complete trace files are shown. With no executable viewer, or no traces, it only
 * says so. With a display and without headless, it starts the viewer on the traces in its own
 * session and returns without waiting. Otherwise it runs the viewer with --snapshot and the path
 * <system>.png in the run directory, waits for it and reports how it went. Both paths go through
 * startViewer, which restores the default signal actions and points the child's standard streams
 * at /dev/null.
 */
#include "runner/TraceViewer.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "runner/ExitCodes.h"
#include "runner/SignalPipe.h"

namespace fennic::run {

namespace {

bool hasDisplay() {
  // Either variable counts as a display, but only when it is set and not empty.
  for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char *value = std::getenv(variable);
    if (value != nullptr && *value != '\0') {
      return true;
    }
  }
  return false;
}

/* Starts `words` (program first) with its output silenced; `ownSession`
 * detaches it from fennic-run's terminal and process group. Returns the
 * process, or -1. */
pid_t startViewer(const std::vector<std::string> &words, bool ownSession) {
  std::vector<char *> argv;
  for (const std::string &word : words) {
    argv.push_back(const_cast<char *>(word.c_str()));
  }
  argv.push_back(nullptr);
  const pid_t pid = fork();
  // In the parent, fork's -1 is returned as it is, and the callers treat it as failure.
  if (pid == 0) {
    if (ownSession) {
      setsid();
    }
    // The child inherited the self-pipe's handlers and the ignored SIGPIPE; the default actions
    // are restored before exec.
    restoreDefaultSignals();
    const int quiet = open("/dev/null", O_RDWR);
    dup2(quiet, STDIN_FILENO);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    execv(argv[0], argv.data());
    // _exit rather than exit, so the forked copy runs no atexit handlers and flushes none of the
    // parent's stdio buffers.
    _exit(EXIT_FAILURE);
  }
  return pid;
}

bool endedWell(pid_t pid) {
  int status = 0;
  // Retries on EINTR; any other waitpid failure counts as the viewer not ending well.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      return false;
    }
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::string snapshotPath(const RunPlan &plan, const std::string &dir) { return dir + "/" + plan.system + ".png"; }

int showTraces(const RunPlan &plan, const std::string &dir, const std::vector<std::string> &traces, bool headless) {
  if (plan.viewer.empty() || access(plan.viewer.c_str(), X_OK) != 0) {
    std::printf("Tessary is not available (this build has none): open the trace files with it elsewhere.\n");
    return EXIT_RUN_COMPLETE;
  }
  if (traces.empty()) {
    std::printf("No complete trace file to show in Tessary.\n");
    return EXIT_RUN_COMPLETE;
  }
  std::vector<std::string> words{plan.viewer};
  if (!headless && hasDisplay()) {
    words.insert(words.end(), traces.begin(), traces.end());
    std::printf("Opening them in Tessary.\n");
    // The windowed viewer is not waited for, so only a fork failure is seen here.
    return startViewer(words, true) > 0 ? EXIT_RUN_COMPLETE : EXIT_VIEWER_FAILED;
  }
  const std::string snapshot = snapshotPath(plan, dir);
  words.insert(words.end(), {"--snapshot", snapshot});
  words.insert(words.end(), traces.begin(), traces.end());
  // Flushed so that what was printed so far is out before the wait on the viewer, which may be
  // long.
  std::fflush(stdout);
  const pid_t viewer = startViewer(words, false);
  if (viewer < 0 || !endedWell(viewer)) {
    std::fprintf(stderr, "fennic-run: Tessary could not save a snapshot of the trace files as %s\n",
                 snapshot.c_str());
    return EXIT_VIEWER_FAILED;
  }
  std::printf("%s: saved Tessary's view of all nodes as %s\n", headless ? "Headless" : "No display",
              snapshot.c_str());
  return EXIT_RUN_COMPLETE;
}

}  // namespace fennic::run
