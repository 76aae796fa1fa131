/*
 * A stdio host server on port P = 0x101 of node 1, its console replaced by
 * an input text and a captured output, running in a temporary working
 * directory, with the fake kernel connecting the client task to it.
 */
#ifndef TESTS_HOSTSERVICES_HOST_SERVICE_FIXTURE_H
#define TESTS_HOSTSERVICES_HOST_SERVICE_FIXTURE_H

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "hostservices/HostProtocol.h"
#include "fennic/detail/StdioHostServer.h"
#include "tests/hostservices/FakeKernel.h"
#include "tests/hostservices/TempWorkingDirectory.h"

class HostServiceTest : public ::testing::Test {
 protected:
  static constexpr L1_HubID P = 0x101;
  static constexpr L1_HubID Answers = P + 1;

  void SetUp() override {
    ASSERT_TRUE(dir_.ready());
    out_ = open_memstream(&outBuffer_, &outSize_);
    setConsoleInput("");
    Shs_initServer(&server_, P, in_, out_);
    fake::install(&kernel_, P, &server_, 1);
  }

  void TearDown() override {
    Shs_shutdownServer(&server_);
    fclose(in_);
    fclose(out_);
    free(outBuffer_);
  }

  void setConsoleInput(const std::string &text) {
    if (in_ != nullptr) {
      fclose(in_);
    }
    input_ = text;
    /* fmemopen refuses an empty buffer; an empty console is the null device. */
    in_ = input_.empty() ? fopen("/dev/null", "r") : fmemopen(input_.data(), input_.size(), "r");
    server_.ConsoleIn = in_;
  }

  std::string consoleOutput() {
    fflush(out_);
    return std::string(outBuffer_, outSize_);
  }

  /* The client call left the resource free and the client packet empty. */
  void expectExchangeClosed() {
    EXPECT_FALSE(kernel_.Locked);
    EXPECT_EQ(kernel_.ClientPacket.DataSize, 0u);
  }

  TempWorkingDirectory dir_;
  fake::Kernel kernel_;
  Shs_Server server_{};
  std::string input_;
  FILE *in_ = nullptr;
  FILE *out_ = nullptr;
  char *outBuffer_ = nullptr;
  size_t outSize_ = 0;
};

#endif
