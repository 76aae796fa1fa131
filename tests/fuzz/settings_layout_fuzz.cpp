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
#include <stdlib.h>

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <memory>

#include "settingswindow.h"
#include "tracer.h"

namespace {

struct Harness {
  std::unique_ptr<QTemporaryDir> scratch;
  std::unique_ptr<QApplication> application;
  std::unique_ptr<Tracer> tracer;
  QString layoutPath;
};

Harness *harness = nullptr;

void require(bool condition) {
  if (!condition) {
    abort();
  }
}

int treeItemCount(QTreeWidget *tree) {
  int count = 0;
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    ++count;
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QStandardPaths::setTestModeEnabled(true);
  harness = new Harness;
  harness->scratch = std::make_unique<QTemporaryDir>();
  require(harness->scratch->isValid());
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(harness->scratch->filePath(QStringLiteral("config"))));
  QCoreApplication::setOrganizationName(QStringLiteral("FennicFuzz"));
  QCoreApplication::setApplicationName(QStringLiteral("settings_layout_fuzz"));
  harness->application = std::make_unique<QApplication>(*argc, *argv);
  harness->tracer = std::make_unique<Tracer>();
  harness->layoutPath = harness->scratch->filePath(QStringLiteral("settings.xml"));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  {
    QFile file(harness->layoutPath);
    require(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    require(file.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size));
  }
  QSettings().clear();

  SettingsWindow window(nullptr, harness->layoutPath);
  require(window.pages()->count() == treeItemCount(window.pageTree()));
  window.on_settings_Apply_pressed();
  return 0;
}
