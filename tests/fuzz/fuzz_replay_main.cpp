/*
 * The driver of a fuzz target built without libFuzzer (gcc, or clang without
 * FENNIC_FUZZ): runs LLVMFuzzerTestOneInput once for every file named on the
 * command line, and for every file inside a named directory, so the
 * corpora replay as ordinary tests. Exits 1 when an argument cannot be read;
 * a fault in the code under test ends the process as it would in a fuzzer.
 */
#include <stddef.h>
#include <stdint.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

/* Optional, as with libFuzzer: a target that needs no set-up leaves it out. */
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

bool runFile(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "cannot read " << path << "\n";
    return false;
  }
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
  return true;
}

/* A directory's regular files in name order, so a run is repeatable. */
std::vector<std::filesystem::path> filesIn(const std::filesystem::path &directory) {
  std::vector<std::filesystem::path> files;
  for (const auto &entry : std::filesystem::directory_iterator(directory)) {
    if (entry.is_regular_file()) {
      files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

int main(int argc, char **argv) {
  if (LLVMFuzzerInitialize != nullptr) {
    LLVMFuzzerInitialize(&argc, &argv);
  }
  int inputs = 0;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path path(argv[i]);
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
      for (const auto &file : filesIn(path)) {
        if (!runFile(file)) {
          return 1;
        }
        ++inputs;
      }
    } else if (runFile(path)) {
      ++inputs;
    } else {
      return 1;
    }
  }
  std::cout << "replayed " << inputs << " inputs\n";
  return 0;
}
