/*
 * Sets up a headless Qt process whose settings and files go to a temporary directory, and gives
 * fuzz targets two helpers that abort on failure.
 */
#include "qt_fuzz_environment.h"

#include <stdlib.h>

#include <QFile>
#include <QStandardPaths>

QtFuzzEnvironment::QtFuzzEnvironment(int *argc, char ***argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QStandardPaths::setTestModeEnabled(true);
  require(scratch_.isValid());
  // Points the config home into the scratch directory before the application object is made.
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(scratchFile(QStringLiteral("config"))));
  application_ = std::make_unique<QApplication>(*argc, *argv);
}

QString QtFuzzEnvironment::scratchFile(const QString &name) const {
  return scratch_.filePath(name);
}

void require(bool condition) {
  if (!condition) {
    abort();
  }
}

void writeFuzzInput(const QString &path, const uint8_t *data, size_t size) {
  QFile file(path);
  require(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  require(file.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size));
}
