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
#include <stdlib.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidgetItem>

#include <memory>

#include "node.h"
#include "project.h"
#include "workspace.h"

namespace {

struct Harness {
  std::unique_ptr<QTemporaryDir> scratch;
  std::unique_ptr<QApplication> application;
  std::unique_ptr<Workspace> workspace;
  QString tracePath;
  int failures = 0;
};

Harness *harness = nullptr;

void require(bool condition) {
  if (!condition) {
    abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QStandardPaths::setTestModeEnabled(true);
  harness = new Harness;
  harness->scratch = std::make_unique<QTemporaryDir>();
  require(harness->scratch->isValid());
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(harness->scratch->filePath(QStringLiteral("config"))));
  harness->application = std::make_unique<QApplication>(*argc, *argv);
  harness->workspace = std::make_unique<Workspace>();
  harness->workspace->setMessageSink([](const QString &) { ++harness->failures; });
  harness->tracePath = harness->scratch->filePath(QStringLiteral("Fennic_Node1.trace"));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  {
    QFile file(harness->tracePath);
    require(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    require(file.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size));
  }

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
