/*
 * Runs a test inside a fresh temporary directory: created with mkdtemp,
 * made the working directory, and removed with its contents afterwards.
 */
#ifndef TESTS_HOSTSERVICES_TEMP_WORKING_DIRECTORY_H
#define TESTS_HOSTSERVICES_TEMP_WORKING_DIRECTORY_H

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class TempWorkingDirectory {
 public:
  TempWorkingDirectory() : previous_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "fennic-hostservices-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) {
      path_ = pattern;
      std::filesystem::current_path(path_);
    }
  }
  ~TempWorkingDirectory() {
    std::filesystem::current_path(previous_);
    if (!path_.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(path_, ignored);
    }
  }
  TempWorkingDirectory(const TempWorkingDirectory &) = delete;
  TempWorkingDirectory &operator=(const TempWorkingDirectory &) = delete;

  bool ready() const { return !path_.empty(); }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

/* The whole content of a file, or "" when it cannot be read. */
inline std::string readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string &path, const std::string &content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
}

inline std::string fixturePath(const char *name) { return std::string(FENNIC_HOSTSERVICES_FIXTURES) + "/" + name; }

#endif
