/*
 * Fuzz target: the settings layout document. The input is the layout the
 * settings window reads with the DOM parser; the window builds its pages and
 * controls from it, then Apply writes every control back to the settings
 * store, which reads the layout a second time. Whatever the document holds,
 * every section becomes exactly one page with one entry in the page tree.
 *
 * Runs headless (offscreen platform); the settings store lives in a scratch
 * directory and is emptied before every run, so runs do not depend on each
 * other and the user's settings are never touched.
 */
#include <stddef.h>
#include <stdint.h>

#include <QCoreApplication>
#include <QSettings>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <memory>

#include "qt_fuzz_environment.h"
#include "settingswindow.h"
#include "tracer.h"

namespace {

struct Harness {
  std::unique_ptr<QtFuzzEnvironment> environment;
  std::unique_ptr<Tracer> tracer;
  QString layoutPath;
};

Harness *harness = nullptr;

int treeItemCount(QTreeWidget *tree) {
  int count = 0;
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    ++count;
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  QCoreApplication::setOrganizationName(QStringLiteral("FennicFuzz"));
  QCoreApplication::setApplicationName(QStringLiteral("settings_layout_fuzz"));
  harness = new Harness;
  harness->environment = std::make_unique<QtFuzzEnvironment>(argc, argv);
  // Apply announces the changed settings through the application object.
  harness->tracer = std::make_unique<Tracer>();
  harness->layoutPath = harness->environment->scratchFile(QStringLiteral("settings.xml"));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  writeFuzzInput(harness->layoutPath, data, size);
  QSettings().clear();

  SettingsWindow window(nullptr, harness->layoutPath);
  require(window.pages()->count() == treeItemCount(window.pageTree()));
  window.on_settings_Apply_pressed();
  return 0;
}
