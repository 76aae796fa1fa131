/*
 * Fuzz target: the trace file loader. The input is the whole content of a
 * trace file; it is opened as the viewer opens a file the user picked, so
 * the Node is built by the streaming reader and joins a fresh project.
 * Either the node loads and its project holds it (with one message when the
 * recording ended early, none otherwise), or the failure is reported once
 * and leaves no project behind and tells the item tree of nothing. Read
 * with the event line scanner on two threads and with the XML parser alone,
 * the input gives the same content calls, message and ending.
 *
 * Runs headless (offscreen platform); the settings store and every file live
 * in a scratch directory, never in the user's.
 */
#include <stddef.h>
#include <stdint.h>

#include <memory>

#include <QBuffer>

#include "node.h"
#include "project.h"
#include "qt_fuzz_environment.h"
#include "traceload.h"
#include "tracerecorder.h"
#include "workspace.h"

namespace {

// Counts the nodes it tells the item tree of.
class CountingWorkspace : public Workspace {
 public:
  int told = 0;

 protected:
  void nodeOpened(Node *) override { ++told; }
};

struct Harness {
  std::unique_ptr<QtFuzzEnvironment> environment;
  std::unique_ptr<CountingWorkspace> workspace;
  QString tracePath;
  int messages = 0;  // what the loader reported
};

Harness *harness = nullptr;

// What one way of reading gives: the content calls, the message, the ending.
struct Reading {
  QStringList calls;
  QString message;
  bool whole = false;
};

Reading readAs(const uint8_t *data, size_t size, TraceParsing parsing, int threads) {
  Reading reading;
  TraceRecorder recorder;
  QBuffer file;
  file.setData(reinterpret_cast<const char *>(data), qsizetype(size));
  file.open(QIODevice::ReadOnly);
  try {
    TraceReader reader(QStringLiteral("Fennic_Node1.trace"), recorder, parsing);
    TraceLoad::readWhole(file, reader, threads);
    reading.whole = reader.finish();
  } catch (const QString &message) {
    reading.message = message;
  }
  reading.calls = recorder.lines;
  return reading;
}

void requireSameAsParser(const uint8_t *data, size_t size) {
  const Reading parsed = readAs(data, size, TraceParsing::ExpatOnly, 1);
  const Reading scanned = readAs(data, size, TraceParsing::EventLines, 2);
  require(scanned.calls == parsed.calls);
  require(scanned.message == parsed.message);
  require(scanned.whole == parsed.whole);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  harness = new Harness;
  harness->environment = std::make_unique<QtFuzzEnvironment>(argc, argv);
  harness->workspace = std::make_unique<CountingWorkspace>();
  harness->workspace->setMessageSink([](const QString &) { ++harness->messages; });
  harness->tracePath = harness->environment->scratchFile(QStringLiteral("Fennic_Node1.trace"));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  writeFuzzInput(harness->tracePath, data, size);
  requireSameAsParser(data, size);

  harness->messages = 0;
  CountingWorkspace &workspace = *harness->workspace;
  workspace.told = 0;
  Node *node = workspace.openNode(harness->tracePath, Workspace::FROM_TRACER);
  if (node == nullptr) {
    require(harness->messages == 1);
    require(workspace.projects().isEmpty());
    require(workspace.told == 0);
    return 0;
  }
  require(harness->messages == (node->endedEarly() ? 1 : 0));
  require(workspace.projects().size() == 1);
  Project *project = workspace.projects().first().data();
  require(project->nodes().size() == 1 && project->nodes().first().data() == node);
  require(workspace.told == 1 && node->treeEntry().text == node->title());
  for (const auto &entry : node->packetIndex()) {
    require(entry.second.eventIndex >= 0 && std::size_t(entry.second.eventIndex) < node->events().size());
  }
  workspace.removeProject(project);
  require(workspace.projects().isEmpty());
  return 0;
}
