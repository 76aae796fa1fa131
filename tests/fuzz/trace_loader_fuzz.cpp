/*
 * Fuzz target: the trace file loader. The input is the whole content of a
 * trace file; it is opened as the viewer opens a file the user picked, so
 * the Node is built by the streaming reader and joins a fresh project.
 * Either the node loads and its project holds it, or the failure is reported
 * once and leaves no project and no tree item behind.
 *
 * Runs headless (offscreen platform); the settings store and every file live
 * in a scratch directory, never in the user's.
 */
#include <stddef.h>
#include <stdint.h>

#include <QTreeWidgetItem>

#include <memory>

#include "node.h"
#include "project.h"
#include "qt_fuzz_environment.h"
#include "workspace.h"

namespace {

struct Harness {
  std::unique_ptr<QtFuzzEnvironment> environment;
  std::unique_ptr<Workspace> workspace;
  QString tracePath;
  int failures = 0;
};

Harness *harness = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  harness = new Harness;
  harness->environment = std::make_unique<QtFuzzEnvironment>(argc, argv);
  harness->workspace = std::make_unique<Workspace>();
  harness->workspace->setMessageSink([](const QString &) { ++harness->failures; });
  harness->tracePath = harness->environment->scratchFile(QStringLiteral("Fennic_Node1.trace"));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  writeFuzzInput(harness->tracePath, data, size);

  QTreeWidgetItem root;
  harness->failures = 0;
  Workspace &workspace = *harness->workspace;
  Node *node = workspace.openNode(harness->tracePath, &root, Workspace::FROM_TRACER);
  if (node == nullptr) {
    require(harness->failures == 1);
    require(workspace.projects().isEmpty());
    require(root.childCount() == 0);
    return 0;
  }
  require(harness->failures == 0);
  require(workspace.projects().size() == 1);
  Project *project = workspace.projects().first().data();
  require(project->nodes().size() == 1 && project->nodes().first().data() == node);
  require(node->rootItem() != nullptr && node->rootItem()->text(0) == node->title());
  for (const auto &entry : node->packetIndex()) {
    require(entry.second.eventIndex >= 0 && std::size_t(entry.second.eventIndex) < node->events().size());
  }
  workspace.removeProject(project);
  require(workspace.projects().isEmpty());
  require(root.childCount() == 0);
  return 0;
}
