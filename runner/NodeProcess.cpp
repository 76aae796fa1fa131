#include "runner/NodeProcess.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "runner/SignalPipe.h"

extern char **environ;

namespace fennic::run {

namespace {

/* The exit code of a child whose program could not be started, as shells use it. */
constexpr int EXIT_CANNOT_EXECUTE = 127;

/* Environment variables that would move the node's links or its trace
 * stream's listener elsewhere. */
constexpr const char *LINK_VARIABLES[] = {"FENNIC_LINKS=", "FENNIC_LINK_PORT=", "FENNIC_TRACE_STREAM_SERVER="};
constexpr const char *STREAM_SERVER_VARIABLE = "FENNIC_TRACE_STREAM_SERVER=";

struct Pipe {
  int read = -1;
  int write = -1;
};

Pipe makePipe() {
  int ends[2];
  if (pipe(ends) != 0) {
    throw std::runtime_error(std::string("cannot make a pipe: ") + std::strerror(errno));
  }
  // fennic-run's ends must not reach the other nodes.
  fcntl(ends[0], F_SETFD, FD_CLOEXEC);
  fcntl(ends[1], F_SETFD, FD_CLOEXEC);
  return {ends[0], ends[1]};
}

bool isLinkVariable(const char *entry) {
  for (const char *variable : LINK_VARIABLES) {
    if (std::strncmp(entry, variable, std::strlen(variable)) == 0) {
      return true;
    }
  }
  return false;
}

/* fennic-run's environment without the link variables, and the stream
 * listener chosen for the run in streamServer ("NAME=VALUE"), kept alive by
 * the caller. */
std::vector<char *> nodeEnvironment(std::string &streamServer) {
  std::vector<char *> variables;
  for (char **entry = environ; *entry != nullptr; ++entry) {
    if (!isLinkVariable(*entry)) {
      variables.push_back(*entry);
    }
  }
  if (!streamServer.empty()) {
    variables.push_back(streamServer.data());
  }
  variables.push_back(nullptr);
  return variables;
}

std::vector<char *> commandLine(const PlannedNode &node) {
  std::vector<char *> words{const_cast<char *>(node.program.c_str())};
  for (const std::string &argument : node.arguments) {
    words.push_back(const_cast<char *>(argument.c_str()));
  }
  words.push_back(nullptr);
  return words;
}

/* The child's side: only async-signal-safe calls between fork and exec. */
[[noreturn]] void becomeNode(const PlannedNode &node, const std::string &workDir, pid_t group, int input,
                             const Pipe &output, const Pipe &errors, char *const *words, char *const *variables) {
  setpgid(0, group);
  restoreDefaultSignals();
  dup2(input, STDIN_FILENO);
  dup2(output.write, STDOUT_FILENO);
  dup2(errors.write, STDERR_FILENO);
  const char *failure = "cannot enter the run's directory: ";
  if (chdir(workDir.c_str()) == 0) {
    execve(node.program.c_str(), words, variables);
    failure = "cannot start the program: ";
  }
  const char *reason = strerror(errno);
  (void)!write(STDERR_FILENO, failure, strlen(failure));
  (void)!write(STDERR_FILENO, reason, strlen(reason));
  (void)!write(STDERR_FILENO, "\n", 1);
  _exit(EXIT_CANNOT_EXECUTE);
}

}  // namespace

NodeProcess startNode(const PlannedNode &node, const std::string &workDir, pid_t group, bool takesInput) {
  const Pipe output = makePipe();
  const Pipe errors = makePipe();
  Pipe input{-1, -1};
  if (takesInput) {
    input = makePipe();
  } else {
    input.read = open("/dev/null", O_RDONLY | O_CLOEXEC);
  }
  std::vector<char *> words = commandLine(node);
  std::string streamServer = node.streamServer.empty() ? "" : STREAM_SERVER_VARIABLE + node.streamServer;
  std::vector<char *> variables = nodeEnvironment(streamServer);
  const pid_t pid = fork();
  if (pid == 0) {
    becomeNode(node, workDir, group, input.read, output, errors, words.data(), variables.data());
  }
  const int forkErrno = errno;
  close(output.write);
  close(errors.write);
  close(input.read);
  if (pid < 0) {
    close(output.read);
    close(errors.read);
    close(input.write);
    throw std::runtime_error(std::string("cannot start ") + node.name + ": " + std::strerror(forkErrno));
  }
  // Also here, so that the group exists before the next node joins it and
  // before any signal to it, whichever of parent and child runs first.
  setpgid(pid, group == 0 ? pid : group);
  return {pid, output.read, errors.read, input.write};
}

}  // namespace fennic::run
