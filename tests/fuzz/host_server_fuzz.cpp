/*
 * Fuzz target: the stdio and trace host server's message handling. A client
 * may send any sequence of packets to the server's input port; the server
 * reads each message with its continuation packets from the same port, as
 * the server task does. The host service tests' fake kernel turns ports into
 * queues, so a whole run is one thread.
 *
 * Input: byte 0 is the length n of the console input that follows it (what
 * the server's stdin gives to get-char, get-int and get-string); the rest is
 * packets of 1 + 32 bytes each: the DataSize the packet claims (any byte, so
 * sizes past the payload too) and its payload, zero-filled at the end of the
 * input.
 *
 * The server opens any file name a client sends: that is the service it
 * lends. Each run works in a scratch working directory, and the server's
 * opens refuse names with a directory part (fuzz_file_sandbox.cpp), so no
 * input can reach a file outside it.
 */
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "fennic/detail/StdioHostServer.h"
#include "tests/hostservices/FakeKernel.h"

namespace {

/* The server's input port P on node 1; answers go to P + 1. */
constexpr L1_HubID kServerPort = 0x101;
/* One packet of the input: its claimed DataSize byte and its payload. */
constexpr size_t kPacketRecordSize = 1 + L1_PACKET_DATA_SIZE;

std::filesystem::path scratch;
/* The fuzzer's own working directory: its relative corpus and artifact
 * paths mean this one, so each run enters the scratch directory and leaves. */
std::filesystem::path home;
FILE *consoleOut = nullptr;

/* Removes what the previous run left, so runs do not depend on each other. */
void emptyScratch() {
  std::error_code ignored;
  for (const auto &entry : std::filesystem::directory_iterator(scratch, ignored)) {
    std::filesystem::remove_all(entry.path(), ignored);
  }
}

void removeScratch() {
  std::error_code ignored;
  std::filesystem::remove_all(scratch, ignored);
}

/* The console input: the text, or the null device for none (fmemopen refuses
 * an empty buffer). */
FILE *openConsoleIn(const uint8_t *text, size_t length) {
  if (length == 0) {
    return fopen("/dev/null", "r");
  }
  return fmemopen(const_cast<uint8_t *>(text), length, "r");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  (void)argc;
  (void)argv;
  std::string pattern = (std::filesystem::temp_directory_path() / "fennic-fuzz-host-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    perror("mkdtemp");
    abort();
  }
  scratch = pattern;
  home = std::filesystem::current_path();
  atexit(removeScratch);
  consoleOut = fopen("/dev/null", "w");
  if (consoleOut == nullptr) {
    abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) {
    return 0;
  }
  const size_t consoleLength = data[0] < size - 1 ? data[0] : size - 1;
  const uint8_t *packets = data + 1 + consoleLength;
  const size_t packetBytes = size - 1 - consoleLength;

  /* fmemopen reads from the buffer it is given: a copy the run may keep. */
  std::string consoleText(reinterpret_cast<const char *>(data + 1), consoleLength);
  FILE *consoleIn = openConsoleIn(reinterpret_cast<const uint8_t *>(consoleText.data()), consoleLength);
  if (consoleIn == nullptr) {
    abort();
  }

  std::filesystem::current_path(scratch);
  fake::Kernel kernel;
  Shs_Server server{};
  Shs_initServer(&server, kServerPort, consoleIn, consoleOut);
  fake::install(&kernel, kServerPort, &server, 1);
  for (size_t offset = 0; offset < packetBytes; offset += kPacketRecordSize) {
    fake::Message message{packets[offset], {}};
    const size_t payload = packetBytes - offset - 1 < L1_PACKET_DATA_SIZE ? packetBytes - offset - 1
                                                                          : L1_PACKET_DATA_SIZE;
    memcpy(message.Data.data(), packets + offset + 1, payload);
    fake::post(kServerPort, message);
  }

  fake::drain();

  Shs_shutdownServer(&server);
  fclose(consoleIn);
  emptyScratch();
  std::filesystem::current_path(home);
  return 0;
}
