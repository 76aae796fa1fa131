/*
 * What a fuzz target that runs Qt needs, made once in LLVMFuzzerInitialize:
 * the offscreen platform, a scratch directory that holds the settings store
 * and the input file, never the user's, and the application object.
 */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <QApplication>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class QtFuzzEnvironment {
 public:
  QtFuzzEnvironment(int *argc, char ***argv);

  // A file in the scratch directory.
  QString scratchFile(const QString &name) const;

 private:
  QTemporaryDir scratch_;
  std::unique_ptr<QApplication> application_;
};

// Ends the run as a finding when the condition does not hold.
void require(bool condition);

// Replaces the content of the file at path with the input.
void writeFuzzInput(const QString &path, const uint8_t *data, size_t size);
