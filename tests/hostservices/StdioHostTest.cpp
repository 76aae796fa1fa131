/* Stdio host client calls against the server, through the fake kernel. */
#include <string.h>

#include <string>
#include <vector>

#include "fennic/StdioHostClient.h"
#include "tests/hostservices/HostServiceFixture.h"

namespace {

using StdioHost = HostServiceTest;

// Reduces messages to their DataSize values, the form the cases compare against.
std::vector<uint32_t> sizesOf(const std::vector<fake::Message> &messages) {
  std::vector<uint32_t> sizes;
  for (const fake::Message &m : messages) {
    sizes.push_back(m.DataSize);
  }
  return sizes;
}

// Cycles through 26 letters from first, so bytes(28) is the alphabet followed by "ab" and a
// misplaced piece shows in the text.
std::string bytes(size_t n, char first = 'a') {
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += static_cast<char>(first + i % 26);
  }
  return s;
}

/* ---- Console output ------------------------------------------------------ */

TEST_F(StdioHost, PutStringCutsTextIntoPiecesOf27Characters) {
  struct Case {
    size_t length;
    std::vector<uint32_t> sizes;
  };
  // A piece is a 4-byte command word, up to 27 characters and a zero (4 + 27 + 1 = 32); a last
  // piece of k characters sends 4 + k + 1, so 28 characters give 32 then 6, and empty text sends
  // nothing.
  const Case cases[] = {{0, {}}, {1, {6}}, {27, {32}}, {28, {32, 6}}, {54, {32, 32}}, {55, {32, 32, 6}}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.length);
    // Clears the log so clientSends sees only this case; the console output keeps growing across
    // cases, hence the offset.
    kernel_.Log.clear();
    const size_t before = consoleOutput().size();
    const std::string text = bytes(c.length);
    EXPECT_EQ(Shs_putString_W(P, text.c_str()), RC_OK);
    // Putting text never receives, so its pieces wait on P until drain serves them.
    fake::drain();
    EXPECT_EQ(sizesOf(fake::clientSends()), c.sizes);
    EXPECT_EQ(consoleOutput().substr(before), text);
    expectExchangeClosed();
  }
}

TEST_F(StdioHost, PutStringStopsAtTheFirstFailedSendAndUnlocks) {
  // The first send fails, so ClientSends stops at 1 and the later pieces of the 60 characters are
  // never tried.
  kernel_.FailClientSend = 0;
  EXPECT_EQ(Shs_putString_W(P, bytes(60).c_str()), RC_FAIL);
  EXPECT_EQ(kernel_.ClientSends, 1);
  expectExchangeClosed();
  EXPECT_EQ(Shs_putString_W(P, nullptr), RC_FAIL);
}

TEST_F(StdioHost, PutIntPrintsInTheRequestedBase) {
  struct Case {
    int32_t value;
    char format;
    const char *printed;
  };
  // 'q' is no known base and prints in decimal; -1 in hex prints its 32-bit two's complement.
  const Case cases[] = {{255, 'x', "ff"}, {255, 'o', "377"}, {255, 'd', "255"},
                        {255, 'q', "255"}, {-1, 'd', "-1"},  {-1, 'x', "ffffffff"}};
  for (const Case &c : cases) {
    const size_t before = consoleOutput().size();
    EXPECT_EQ(Shs_putInt_W(P, c.value, c.format), RC_OK);
    fake::drain();
    EXPECT_EQ(consoleOutput().substr(before), c.printed) << c.value << " " << c.format;
  }
  EXPECT_FALSE(kernel_.Locked);
  // Each putInt is one 9-byte packet whatever its value or base, six cases giving six sends.
  EXPECT_EQ(sizesOf(fake::clientSends()), std::vector<uint32_t>(6, 9));
}

TEST_F(StdioHost, PutFloatAndPutCharPrint) {
  EXPECT_EQ(Shs_putFloat_W(P, 2.5f, 0x102), RC_OK);  /* only the low byte counts: 2 decimals */
  EXPECT_EQ(Shs_putChar_W(P, '!'), RC_OK);
  fake::drain();
  EXPECT_EQ(consoleOutput(), "2.50!");
}

TEST_F(StdioHost, PutFloatWithoutValueFormatPrintsZero) {
  // A raw put-float request: command word, 3 at byte 4, the float at bytes 5 to 8 and 2 at byte 9;
  // with that byte 4 the server prints 0, not 7.75.
  fake::Message message = fake::words({SHS_PUT_FLOAT}, 10);
  message.Data[4] = 3;
  const float value = 7.75f;
  memcpy(&message.Data[5], &value, sizeof value);
  message.Data[9] = 2;
  fake::post(P, message);
  fake::drain();
  EXPECT_EQ(consoleOutput(), "0");
}

/* ---- Console input ------------------------------------------------------- */

TEST_F(StdioHost, GetCharGetIntGetFloatReadTheConsole) {
  // Calls read one console in order: 'x', then 42 and -7, then "abc" gives 0 and loses the rest of
  // its line, so getFloat reads 3.25 from the next line.
  setConsoleInput("x 42 -7 abc\n3.25\n");
  char c = 0;
  int32_t first = 0;
  int32_t second = 0;
  int32_t notANumber = 99;
  float f = 0.0f;
  EXPECT_EQ(Shs_getChar_W(P, &c), RC_OK);
  EXPECT_EQ(Shs_getInt_W(P, &first), RC_OK);
  EXPECT_EQ(Shs_getInt_W(P, &second), RC_OK);
  /* No number: answers 0 and drops the rest of the line. */
  EXPECT_EQ(Shs_getInt_W(P, &notANumber), RC_OK);
  EXPECT_EQ(Shs_getFloat_W(P, &f), RC_OK);
  EXPECT_EQ(c, 'x');
  EXPECT_EQ(first, 42);
  EXPECT_EQ(second, -7);
  EXPECT_EQ(notANumber, 0);
  EXPECT_EQ(f, 3.25f);
  expectExchangeClosed();
}

// The fixture's default console is the null device, so getChar meets end of input.
TEST_F(StdioHost, GetCharAtEndOfInputAnswersZero) {
  char c = 'q';
  EXPECT_EQ(Shs_getChar_W(P, &c), RC_OK);
  EXPECT_EQ(c, '\0');
}

TEST_F(StdioHost, GetIntRefusesAnAnswerWithAnotherCommand) {
  // With an answer already queued, serveUntilAnswered never runs the server; that answer carries
  // getChar's reply command, so getInt refuses it and leaves value at 1234.
  fake::post(Answers, fake::words({SHS_REPLY_GET_CHAR, 5}, 8));
  int32_t value = 1234;
  EXPECT_EQ(Shs_getInt_W(P, &value), RC_FAIL);
  EXPECT_EQ(value, 1234);
  expectExchangeClosed();
  EXPECT_EQ(Shs_getInt_W(P, nullptr), RC_FAIL);
  EXPECT_EQ(Shs_getChar_W(P, nullptr), RC_FAIL);
  EXPECT_EQ(Shs_getFloat_W(P, nullptr), RC_FAIL);
}

TEST_F(StdioHost, GetFloatWithoutValueFormatAnswersNoValue) {
  setConsoleInput("1.5\n");
  // A raw 5-byte get-float request with 3 at byte 4; only the answer's size and its reply command
  // at byte 3 are checked.
  fake::Message request = fake::words({SHS_GET_FLOAT}, 5);
  request.Data[4] = 3;
  fake::post(P, request);
  fake::drain();
  const std::vector<fake::Message> answers = fake::takeAll(Answers);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].DataSize, 5u);
  EXPECT_EQ(fake::words({SHS_REPLY_GET_FLOAT}, 4).Data[3], answers[0].Data[3]);
}

TEST_F(StdioHost, GetStringAnswersInPacketsOf28And32Bytes) {
  struct Case {
    std::string line;
    uint32_t maxLength;
    uint32_t length;    /* L: text and its zero */
    size_t answers;     /* packets on P + 1 */
  };
  // The first answer packet carries the length word and 28 bytes, later ones 32, so L = 28 fits
  // one packet and L = 29 needs a second; "hello\n" keeps its line feed, making L = 7.
  const Case cases[] = {
      {"hello\n", 10, 7, 1},
      {bytes(27), 100, 28, 1},
      {bytes(28), 100, 29, 2},
      {bytes(58) + "\n", 100, 60, 3},  /* L - 28 = 32: the last packet holds only zeros */
      {bytes(14) + "\n", 10, 10, 1},   /* the line is cut at the buffer size */
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    setConsoleInput(c.line);
    kernel_.Log.clear();
    char text[128];
    // The '#' fill shows any byte stored past L.
    memset(text, '#', sizeof text);
    uint32_t length = 0;
    EXPECT_EQ(Shs_getString_W(P, c.maxLength, text, &length), RC_OK);
    EXPECT_EQ(length, c.length);
    EXPECT_EQ(fake::serverAnswers().size(), c.answers);
    for (const fake::Message &answer : fake::serverAnswers()) {
      EXPECT_EQ(answer.DataSize, 32u);
    }
    EXPECT_EQ(std::string(text, c.length - 1), c.line.substr(0, c.length - 1));
    EXPECT_EQ(text[c.length - 1], '\0');
    EXPECT_EQ(text[c.length], '#') << "stored more than L bytes";
    expectExchangeClosed();
  }
}

TEST_F(StdioHost, GetStringWithL60EndsWithAnAllZeroPacket) {
  setConsoleInput(bytes(58) + "\n");
  char text[60];
  uint32_t length = 0;
  EXPECT_EQ(Shs_getString_W(P, sizeof text, text, &length), RC_OK);
  const std::vector<fake::Message> answers = fake::serverAnswers();
  ASSERT_EQ(answers.size(), 3u);
  for (uint8_t byte : answers[2].Data) {
    EXPECT_EQ(byte, 0);
  }
  EXPECT_EQ(length, 60u);
}

TEST_F(StdioHost, GetStringRejectsMissingArgumentsBeforeSending) {
  char text[8];
  uint32_t length = 0;
  EXPECT_EQ(Shs_getString_W(P, 0, text, &length), RC_FAIL);
  EXPECT_EQ(Shs_getString_W(P, 8, nullptr, &length), RC_FAIL);
  EXPECT_EQ(Shs_getString_W(P, 8, text, nullptr), RC_FAIL);
  // An empty log means not even the resource lock was requested: the arguments are checked first.
  EXPECT_TRUE(kernel_.Log.empty());
}

TEST_F(StdioHost, GetStringNeverStoresMoreThanTheCallersBuffer) {
  /* A faulty answer claiming 40 bytes for a buffer of 8. */
  fake::post(Answers, fake::words({40, 0x41414141, 0x41414141, 0x41414141}, 32));
  // Both answers wait before the call, so the server never runs and the client request stays on P.
  fake::post(Answers, fake::words({0x42424242}, 32));
  char text[16];
  memset(text, '#', sizeof text);
  uint32_t length = 0;
  // Only maxLength 8 bytes land, despite the claimed 40 and the second packet of 'B's.
  EXPECT_EQ(Shs_getString_W(P, 8, text, &length), RC_OK);
  EXPECT_EQ(std::string(text, 8), "AAAAAAAA");
  EXPECT_EQ(text[8], '#');
  expectExchangeClosed();
  // Removes the unserved request the client left on P.
  fake::takeAll(P);
}

/* ---- Files --------------------------------------------------------------- */

TEST_F(StdioHost, OpenFileSendsOneNamePacketPer32Characters) {
  struct Case {
    size_t nameLength;
    std::vector<uint32_t> sizes;
  };
  // A 32-byte request comes first, then the name in whole 32-byte packets with the rest last: 1
  // character gives 32,1, 32 give 32,32 and 33 give 32,32,1.
  const Case cases[] = {{1, {32, 1}}, {32, {32, 32}}, {33, {32, 32, 1}}, {64, {32, 32, 32}}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.nameLength);
    kernel_.Log.clear();
    const std::string name = bytes(c.nameLength);
    uint32_t handle = 0;
    EXPECT_EQ(Shs_openFile_W(P, name.c_str(), "w", &handle), RC_OK);
    EXPECT_NE(handle, 0u);
    EXPECT_EQ(sizesOf(fake::clientSends()), c.sizes);
    EXPECT_TRUE(std::filesystem::exists(name));
    EXPECT_EQ(Shs_closeFile_W(P, handle), RC_OK);
    // Serves the queued close before the next case opens another file.
    fake::drain();
    expectExchangeClosed();
  }
}

TEST_F(StdioHost, OpenFileFailures) {
  uint32_t handle = 77;
  EXPECT_EQ(Shs_openFile_W(P, "missing.txt", "r", &handle), RC_FAIL);
  // A failed open still overwrites the caller's 77 with 0.
  EXPECT_EQ(handle, 0u);
  expectExchangeClosed();
  /* An empty name sends no name packet and opens nothing. */
  kernel_.Log.clear();
  EXPECT_EQ(Shs_openFile_W(P, "", "w", &handle), RC_FAIL);
  EXPECT_EQ(fake::clientSends().size(), 1u);
  /* A mode the message cannot carry, and missing arguments, send nothing. */
  kernel_.Log.clear();
  EXPECT_EQ(Shs_openFile_W(P, "a.txt", "rrrrrrrrrrrrrrrrrrrrr", &handle), RC_FAIL);
  EXPECT_EQ(Shs_openFile_W(P, nullptr, "w", &handle), RC_FAIL);
  EXPECT_EQ(Shs_openFile_W(P, "a.txt", "w", nullptr), RC_FAIL);
  EXPECT_TRUE(kernel_.Log.empty());
}

TEST_F(StdioHost, OpenFileWhoseFirstSendFailsDoesNotWaitForAnAnswer) {
  // The first request send fails, so no answer is awaited and handle stays 5, unlike the refused
  // open above.
  kernel_.FailClientSend = 0;
  uint32_t handle = 5;
  EXPECT_EQ(Shs_openFile_W(P, "name.txt", "w", &handle), RC_FAIL);
  EXPECT_EQ(kernel_.ClientSends, 1);
  EXPECT_EQ(handle, 5u);
  expectExchangeClosed();
}

TEST_F(StdioHost, OpenFileStripsALineFeedFromNameAndMode) {
  uint32_t handle = 0;
  EXPECT_EQ(Shs_openFile_W(P, "typed.txt\n", "w\n", &handle), RC_OK);
  EXPECT_TRUE(std::filesystem::exists("typed.txt"));
}

TEST_F(StdioHost, WriteToFileSendsContinuationsBeyond20Bytes) {
  struct Case {
    uint32_t count;
    std::vector<uint32_t> sizes;
  };
  // The first packet holds a 12-byte header (command, handle, count) and 20 data bytes,
  // continuations 32: 21 bytes need 32,1, 52 = 20 + 32 fit two, 53 spill one byte, and 0 still
  // sends the header packet.
  const Case cases[] = {{0, {32}}, {20, {32}}, {21, {32, 1}}, {52, {32, 32}}, {53, {32, 32, 1}}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.count);
    const std::string name = "w" + std::to_string(c.count) + ".bin";
    uint32_t handle = 0;
    ASSERT_EQ(Shs_openFile_W(P, name.c_str(), "wb", &handle), RC_OK);
    // Cleared after the open so only the write's packets are compared.
    kernel_.Log.clear();
    const std::string data = bytes(c.count, 'A');
    uint32_t written = 0xDEAD;
    EXPECT_EQ(Shs_writeToFile_W(P, handle, data.data(), c.count, &written), RC_OK);
    EXPECT_EQ(written, 0xDEADu) << "the server reports no count";
    fake::drain();
    EXPECT_EQ(sizesOf(fake::clientSends()), c.sizes);
    expectExchangeClosed();
    EXPECT_EQ(Shs_closeFile_W(P, handle), RC_OK);
    fake::drain();
    EXPECT_EQ(readFile(name), data);
  }
}

TEST_F(StdioHost, WriteToFileFailingMidwayUnlocks) {
  uint32_t handle = 0;
  ASSERT_EQ(Shs_openFile_W(P, "x.bin", "wb", &handle), RC_OK);
  kernel_.ClientSends = 0;
  // The open's sends were counted, hence the reset; send 1, the write's second packet, fails after
  // the first was queued.
  kernel_.FailClientSend = 1;
  uint32_t written = 0;
  EXPECT_EQ(Shs_writeToFile_W(P, handle, bytes(100).data(), 100, &written), RC_FAIL);
  EXPECT_EQ(kernel_.ClientSends, 2);
  expectExchangeClosed();
  EXPECT_EQ(Shs_writeToFile_W(P, handle, nullptr, 1, &written), RC_FAIL);
  EXPECT_EQ(Shs_writeToFile_W(P, handle, "a", 1, nullptr), RC_FAIL);
  // Discards the write's first packet, still queued on P.
  fake::takeAll(P);
}

TEST_F(StdioHost, ReadFromFileReceivesContinuationsBeyond28Bytes) {
  struct Case {
    uint32_t fileSize;
    uint32_t toRead;
    uint32_t got;
    std::vector<uint32_t> answerSizes;
  };
  // The first answer holds a 4-byte count and 28 bytes, continuations 32: 29 bytes give 32,1, 60 =
  // 28 + 32 give 32,32; asking 10 of 60 answers 10, and an empty file answers a count of 0 in one
  // packet.
  const Case cases[] = {{28, 100, 28, {32}}, {29, 100, 29, {32, 1}}, {60, 100, 60, {32, 32}},
                        {61, 100, 61, {32, 32, 1}}, {60, 10, 10, {32}}, {0, 10, 0, {32}}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.fileSize);
    const std::string content = bytes(c.fileSize, 'a');
    writeFile("r.bin", content);
    uint32_t handle = 0;
    ASSERT_EQ(Shs_openFile_W(P, "r.bin", "rb", &handle), RC_OK);
    kernel_.Log.clear();
    char buffer[128];
    memset(buffer, '#', sizeof buffer);
    uint32_t got = 0xFFFF;
    EXPECT_EQ(Shs_readFromFile_W(P, handle, buffer, c.toRead, &got), RC_OK);
    EXPECT_EQ(got, c.got);
    EXPECT_EQ(sizesOf(fake::serverAnswers()), c.answerSizes);
    EXPECT_EQ(std::string(buffer, got), content.substr(0, got));
    // buffer[got] still holds '#': nothing was stored past the count.
    EXPECT_EQ(buffer[got], '#');
    expectExchangeClosed();
    Shs_closeFile_W(P, handle);
    fake::drain();
  }
}

TEST_F(StdioHost, ReadFromFileNeverStoresMoreThanAsked) {
  /* A faulty answer: 100 bytes for a request of 10, with its continuations. */
  fake::post(Answers, fake::words({100, 0x41414141, 0x41414141, 0x41414141}, 32));
  // After 28 bytes, a count of 100 implies three continuations (28 + 3 * 32 = 124), all of which
  // must be consumed although only 10 bytes are stored.
  for (int i = 0; i < 3; ++i) {
    fake::post(Answers, fake::words({0x42424242}, 32));
  }
  char buffer[16];
  memset(buffer, '#', sizeof buffer);
  uint32_t got = 0;
  // Handle 9 was never opened; the queued answers stand in for the server, which never runs.
  EXPECT_EQ(Shs_readFromFile_W(P, 9, buffer, 10, &got), RC_OK);
  EXPECT_EQ(got, 10u);
  EXPECT_EQ(buffer[10], '#');
  EXPECT_TRUE(fake::takeAll(Answers).empty()) << "all continuations consumed";
  fake::takeAll(P);
  expectExchangeClosed();
}

TEST_F(StdioHost, ReadFromFileRejectsMissingArguments) {
  char buffer[4];
  uint32_t got = 0;
  EXPECT_EQ(Shs_readFromFile_W(P, 1, buffer, 0, &got), RC_FAIL);
  EXPECT_EQ(Shs_readFromFile_W(P, 1, nullptr, 4, &got), RC_FAIL);
  EXPECT_EQ(Shs_readFromFile_W(P, 1, buffer, 4, nullptr), RC_FAIL);
  // Handle 0 is refused before any request, like the missing arguments above.
  EXPECT_EQ(Shs_closeFile_W(P, 0), RC_FAIL);
  EXPECT_TRUE(kernel_.Log.empty());
}

TEST_F(StdioHost, HandlesAreNonZeroUniqueAndDeadAfterClose) {
  uint32_t first = 0;
  uint32_t second = 0;
  ASSERT_EQ(Shs_openFile_W(P, "first.txt", "w", &first), RC_OK);
  ASSERT_EQ(Shs_closeFile_W(P, first), RC_OK);
  fake::drain();
  ASSERT_EQ(Shs_openFile_W(P, "second.txt", "w", &second), RC_OK);
  EXPECT_NE(first, 0u);
  EXPECT_NE(second, 0u);
  EXPECT_NE(first, second) << "a closed handle must not name the next file";
  // No live slot may use its stream's address as its handle.
  for (const Shs_OpenFile &file : server_.Files) {
    if (file.Handle != 0) {
      EXPECT_NE(static_cast<uintptr_t>(file.Handle), reinterpret_cast<uintptr_t>(file.Stream));
    }
  }
  uint32_t written = 0;
  // Writing and closing through the closed handle must not reach second.txt.
  Shs_writeToFile_W(P, first, "stale", 5, &written);
  Shs_closeFile_W(P, first);
  fake::drain();
  char buffer[8];
  uint32_t got = 99;
  EXPECT_EQ(Shs_readFromFile_W(P, first, buffer, sizeof buffer, &got), RC_OK);
  // A read through the dead handle answers 0 bytes.
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(Shs_writeToFile_W(P, second, "new", 3, &written), RC_OK);
  EXPECT_EQ(Shs_closeFile_W(P, second), RC_OK);
  fake::drain();
  // The stale write left first.txt empty and second.txt holds only "new".
  EXPECT_EQ(readFile("first.txt"), "");
  EXPECT_EQ(readFile("second.txt"), "new");
}

TEST_F(StdioHost, FileTableFullAnswersHandleZeroWithoutOpening) {
  // Fills every slot of the file table and closes none.
  for (uint32_t i = 0; i < SHS_MAX_OPEN_FILES; ++i) {
    uint32_t handle = 0;
    ASSERT_EQ(Shs_openFile_W(P, ("f" + std::to_string(i)).c_str(), "w", &handle), RC_OK);
  }
  writeFile("keep.txt", "content");
  uint32_t handle = 1;
  EXPECT_EQ(Shs_openFile_W(P, "keep.txt", "w", &handle), RC_FAIL);
  EXPECT_EQ(handle, 0u);
  EXPECT_EQ(readFile("keep.txt"), "content") << "a refused open must not truncate";
}

/* ---- Server against hostile input ---------------------------------------- */

TEST_F(StdioHost, ServerBoundsTextToThePacket) {
  /* 28 characters without a terminating zero, then a DataSize beyond the payload. */
  fake::Message unterminated = fake::words({SHS_PUT_STRING}, 32);
  // 28 'z's fill the payload after the command word, leaving no zero, so each message prints
  // exactly 28; the copy claiming 4000 bytes is still bounded to the packet, 56 in all.
  memset(&unterminated.Data[4], 'z', 28);
  fake::post(P, unterminated);
  fake::Message oversize = unterminated;
  oversize.DataSize = 4000;
  fake::post(P, oversize);
  fake::drain();
  EXPECT_EQ(consoleOutput(), std::string(56, 'z'));
}

TEST_F(StdioHost, ServerIgnoresBytesBeyondDataSize) {
  /* Leaves "old" in the server packet, then a message that carries none of it. */
  fake::Message first = fake::words({SHS_PUT_STRING}, 8);
  // "old" and its zero fill bytes 4 to 7; the next message's DataSize 4 copies only its command
  // word, so "old" stays in the server packet past DataSize but is not printed again.
  memcpy(&first.Data[4], "old", 4);
  fake::post(P, first);
  fake::Message shorter = fake::words({SHS_PUT_STRING}, 4);
  memcpy(&shorter.Data[4], "new", 4);
  fake::post(P, shorter);
  fake::drain();
  EXPECT_EQ(consoleOutput(), "old");
}

TEST_F(StdioHost, ServerKeepsInStepWithUnknownHandlesAndCommands) {
  /* A write of 53 bytes to a handle nobody opened: its two continuation
   * packets are taken, not mistaken for commands. */
  fake::post(P, fake::words({SHS_FILE_PUT_BUF, 0x1234, 53}, 32));
  // This packet and the next are the write's continuations (20 + 32 + 1 = 53), though they begin
  // with the put-char command; neither may print.
  fake::post(P, fake::words({SHS_PUT_CHAR, 0x41000000}, 32));
  fake::post(P, fake::words({SHS_PUT_CHAR, 0x42000000}, 1));
  // An unknown command word, to be skipped.
  fake::post(P, fake::words({99}, 4));
  fake::post(P, fake::words({SHS_FILE_CLOSE, 0x1234}, 8));
  // The only request answered: a count of 0 for the unknown handle.
  fake::post(P, fake::words({SHS_FILE_GET_BUF, 0x1234, 50}, 12));
  // The only put-char served as a command, printing C.
  fake::post(P, fake::words({SHS_PUT_CHAR, 0x43000000}, 5));
  fake::drain();
  EXPECT_EQ(consoleOutput(), "C");
  const std::vector<fake::Message> answers = fake::takeAll(Answers);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].Data[3], 0) << "unknown handle reads 0 bytes";
}

TEST_F(StdioHost, ServerGetStringOfSizeZeroOrOneAnswersTheEmptyText) {
  setConsoleInput("kept\n");
  for (uint32_t size : {0u, 1u}) {
    fake::Message request = fake::words({SHS_GET_STRING}, 8);
    // The size goes in host byte order at bytes 4 to 7, not big-endian as words writes.
    memcpy(&request.Data[4], &size, sizeof size);
    fake::post(P, request);
  }
  fake::drain();
  const std::vector<fake::Message> answers = fake::takeAll(Answers);
  ASSERT_EQ(answers.size(), 2u);
  for (const fake::Message &answer : answers) {
    EXPECT_EQ(answer.Data[3], 1) << "L = 1: just the zero";
    EXPECT_EQ(answer.Data[4], 0);
  }
  char c = 0;
  EXPECT_EQ(Shs_getChar_W(P, &c), RC_OK);
  EXPECT_EQ(c, 'k') << "the console line was not consumed";
}

TEST_F(StdioHost, ServerWritesOnlyBytesThePacketsCarry) {
  uint32_t handle = 0;
  ASSERT_EQ(Shs_openFile_W(P, "short.bin", "wb", &handle), RC_OK);
  /* Announces 30 bytes but carries 2 in the first packet and 3 in the next. */
  fake::Message first = fake::words({SHS_FILE_PUT_BUF, handle, 30}, 14);
  first.Data[12] = 'a';
  first.Data[13] = 'b';
  fake::post(P, first);
  // DataSize 3 carries three of the word's bytes, which join the first packet's 2; the announced
  // 30 are never reached.
  fake::Message next = fake::words({0x63646500}, 3);
  fake::post(P, next);
  fake::drain();
  Shs_closeFile_W(P, handle);
  fake::drain();
  EXPECT_EQ(readFile("short.bin"), "abcde");
}

/* ---- Sizes the client claims ---------------------------------------------
 * A request's size is the client's word: the server answers what the
 * console or the file really gives, and its buffers grow with that, not with
 * the claim (the fuzz corpus in tests/fuzz/corpus/host_server_fuzz replays
 * the 4 GiB claims under an allocation limit). */

/* The payload bytes of a text or read answer: after the first packet's
 * length word, then whole continuation packets. */
std::string answerBytes(const std::vector<fake::Message> &answers, uint32_t count) {
  // Skips the 4-byte count in the first packet, appends whole payloads until count bytes are
  // gathered, then cuts the surplus of the last packet.
  std::string out;
  for (size_t i = 0; i < answers.size() && out.size() < count; ++i) {
    const size_t skip = i == 0 ? 4 : 0;
    out.append(reinterpret_cast<const char *>(answers[i].Data.data()) + skip, L1_PACKET_DATA_SIZE - skip);
  }
  return out.substr(0, count);
}

// Reads the first packet's big-endian count word, the inverse of words.
uint32_t answerCount(const fake::Message &first) {
  return (uint32_t{first.Data[0]} << 24) | (uint32_t{first.Data[1]} << 16) | (uint32_t{first.Data[2]} << 8) |
         first.Data[3];
}

TEST_F(StdioHost, ServerReadsWhatTheFileHoldsWhateverTheClientAsks) {
  struct Case {
    uint32_t fileSize;
    uint32_t wanted;
  };
  /* Around the first buffer of 64 KiB and its doublings, and the largest claim. */
  const Case cases[] = {{100, 0xFFFFFFFFu}, {65536, 65536}, {65537, 0xFFFFFFFFu}, {200000, 131073}, {0, 0xFFFFFFFFu}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.fileSize);
    const std::string content = bytes(c.fileSize, 'a');
    writeFile("big.bin", content);
    uint32_t handle = 0;
    ASSERT_EQ(Shs_openFile_W(P, "big.bin", "rb", &handle), RC_OK);
    // Empties the answer port so answers[0] belongs to this read.
    fake::takeAll(Answers);
    fake::post(P, fake::words({SHS_FILE_GET_BUF, handle, c.wanted}, 12));
    fake::drain();
    const std::vector<fake::Message> answers = fake::takeAll(Answers);
    ASSERT_FALSE(answers.empty());
    // The answer is the smaller of file size and claim: 200000 bytes against a claim of 131073
    // answer 131073, and an empty file answers 0.
    const uint32_t expected = c.fileSize < c.wanted ? c.fileSize : c.wanted;
    EXPECT_EQ(answerCount(answers[0]), expected);
    EXPECT_EQ(answerBytes(answers, expected), content.substr(0, expected));
    Shs_closeFile_W(P, handle);
    fake::drain();
  }
}

TEST_F(StdioHost, ServerGetStringReadsOneLineWhateverTheBufferSize) {
  struct Case {
    uint32_t bufferSize;
    uint32_t length;  /* characters answered */
    char next;        /* the console's next character afterwards */
  };
  /* A line of 1000 characters and its line feed, longer than the first
   * buffer of 256 bytes: read whole, or cut at the client's size less one. */
  const Case cases[] = {{0xFFFFFFFFu, 1001, 'n'}, {1002, 1001, 'n'}, {1001, 1000, '\n'}, {301, 300, 'o'}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.bufferSize);
    const std::string line = bytes(1000, 'a') + "\n";
    setConsoleInput(line + "next\n");
    fake::Message request = fake::words({SHS_GET_STRING}, 8);
    memcpy(&request.Data[4], &c.bufferSize, sizeof c.bufferSize);
    fake::post(P, request);
    fake::drain();
    const std::vector<fake::Message> answers = fake::takeAll(Answers);
    ASSERT_FALSE(answers.empty());
    EXPECT_EQ(answerCount(answers[0]), c.length + 1) << "L counts the zero";
    EXPECT_EQ(answerBytes(answers, c.length), line.substr(0, c.length));
    char next = 0;
    // The client's getChar shows where the server left the console.
    EXPECT_EQ(Shs_getChar_W(P, &next), RC_OK);
    EXPECT_EQ(next, c.next);
  }
}

TEST_F(StdioHost, ServerRefusesANameLongerThanAnyPathAndKeepsInStep) {
  /* 32768 characters: one more than the longest path a host accepts. */
  constexpr uint32_t kNameLength = 32768;
  fake::Message request = fake::words({SHS_FILE_OPEN, 1, kNameLength}, 32);
  request.Data[12] = 'w';
  fake::post(P, request);
  // kNameLength / L1_PACKET_DATA_SIZE full packets carry the whole name, and the server must take
  // all of them before reading the put-char.
  for (uint32_t i = 0; i < kNameLength / L1_PACKET_DATA_SIZE; ++i) {
    fake::Message name{L1_PACKET_DATA_SIZE, {}};
    memset(name.Data.data(), 'n', L1_PACKET_DATA_SIZE);
    fake::post(P, name);
  }
  fake::post(P, fake::words({SHS_PUT_CHAR, 0x5A000000}, 5));
  fake::drain();
  const std::vector<fake::Message> answers = fake::takeAll(Answers);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].Data[3], SHS_REPLY_FILE_OPEN);
  EXPECT_EQ(answers[0].Data[7], 0) << "handle 0: nothing opened";
  EXPECT_EQ(consoleOutput(), "Z") << "every name packet was taken, the next command served";
  // Nothing was created in the temporary working directory.
  EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::current_path()));
}

}  // namespace
