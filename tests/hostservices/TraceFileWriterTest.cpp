/* The trace file text, compared byte for byte with hand-written fixtures. */
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "hostservices/TraceFileWriter.h"
#include "tests/hostservices/TempWorkingDirectory.h"

namespace {

/* The events of the small fixture: type codes 0, 1, 255, 250 and 2, zero and
 * large parameters, low counters in the upper 24 bits of param0. */
const L1_TraceEvent kSmallEvents[] = {
    {0x500, 1000, 0x1, 0x103},
    {0x01, 1010, 0x209, 0},
    {0xFF, 1020, 0x100, 256},
    {0xFA, 4294967295u, 0x103, 0x10005},
    {0xFFFFFF02u, 0, 0xFFFFFFFFu, 0},
};
const uint32_t kSmallCount = sizeof kSmallEvents / sizeof kSmallEvents[0];

/* Captures what a writer puts into a stream. */
class Capture {
 public:
  // buffer_ and size_ are declared before stream_, so their default initializers run before
  // open_memstream receives their addresses rather than after it.
  Capture() : stream_(open_memstream(&buffer_, &size_)) {}
  // fclose comes before free because closing the stream writes its last contents into buffer_. If
  // open_memstream failed, buffer_ stays null and free does nothing.
  ~Capture() {
    if (stream_ != nullptr) {
      fclose(stream_);
    }
    free(buffer_);
  }
  FILE *stream() { return stream_; }
  std::string text() {
    // fflush brings buffer_ and size_ up to date with everything written so far; without it the
    // returned text could lack the latest output.
    fflush(stream_);
    return std::string(buffer_, size_);
  }

 private:
  char *buffer_ = nullptr;
  size_t size_ = 0;
  FILE *stream_;
};

// Turns each LF into CRLF so the LF fixtures can be checked against CRLF output, e.g. "a\nb"
// becomes "a\r\nb".
std::string replaceLineEnds(const std::string &text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

/* The event line formatter at the edges of every field, against the
 * file format's printf formats. */
TEST(TraceFileWriter, FormattedEventLineMatchesTheFormatAtEveryEdge) {
  // The type is the low byte of param0 read as signed and lowCounter is the upper 24 bits: 0x80
  // gives type -128, and 0xFFFFFFFF gives type -1 with lowCounter 16777215.
  const L1_TraceEvent events[] = {
      {0x00, 0, 0, 0},                              /* zeros: type 0, 0x0 */
      {0x7F, 9, 10, 0xF},                           /* largest positive type; one and two digits */
      {0x80, 99, 100, 0x10},                        /* most negative type */
      {0xFFFFFFFFu, 4294967295u, 0xFFFFFFFFu, 0xFFFFFFFFu}, /* every field at its widest */
      {0x12345610u, 1000000000u, 0xABCDEF, 0x80000000u},
  };
  // Each level indents by four spaces, so level 2 puts 8 spaces before "<event".
  const unsigned levels[] = {0, 2, THS_MAX_EVENT_INDENTATION};
  for (const L1_TraceEvent &e : events) {
    for (unsigned level : levels) {
      // One byte more than line, for snprintf's terminating NUL; the formatter's output is
      // compared only up to the length it returns.
      char expected[THS_MAX_EVENT_LINE + 1];
      // "%*s" with width level * 4 and an empty string produces the indentation.
      snprintf(expected, sizeof expected,
               "%*s<event type=\"%d\" lowCounter=\"%u\" highCounter=\"%u\" param1=\"0x%x\" param2=\"0x%x\" />\r\n",
               static_cast<int>(level * 4), "", static_cast<int>(static_cast<int8_t>(e.param0 & 0xFFu)),
               static_cast<unsigned>(e.param0 >> 8), static_cast<unsigned>(e.param1),
               static_cast<unsigned>(e.param2), static_cast<unsigned>(e.param3));
      char line[THS_MAX_EVENT_LINE];
      const size_t length = Ths_formatEventLine(line, &e, level, "\r\n");
      EXPECT_EQ(std::string(line, length), expected) << "level " << level;
    }
  }
}

TEST(TraceFileWriter, SmallFileWithEntitiesMatchesFixture) {
  FILE *entities = fopen(fixturePath("Station2.entities").c_str(), "rb");
  ASSERT_NE(entities, nullptr);
  Capture out;
  // Low counter 0 Hz and high counter 10000000 Hz appear in the fixture's trace start line.
  EXPECT_EQ(Ths_writeTraceFile(out.stream(), entities, stderr, Ths_ServiceNames, 0, 10000000, kSmallEvents,
                               kSmallCount, "\n"),
            RC_OK);
  fclose(entities);
  EXPECT_EQ(out.text(), readFile(fixturePath("small_with_entities.trace")));
}

TEST(TraceFileWriter, WithoutEntitiesWritesLinesOneAndThreeToNine) {
  Capture out;
  EXPECT_EQ(Ths_writeTraceFile(out.stream(), nullptr, stderr, Ths_ServiceNames, 0, 10000000, kSmallEvents,
                               kSmallCount, "\n"),
            RC_OK);
  EXPECT_EQ(out.text(), readFile(fixturePath("small_without_entities.trace")));
}

TEST(TraceFileWriter, LineEndIsTheCallersEvenCrLf) {
  Capture out;
  // Same events as the LF fixture, so the only difference allowed is the line end.
  Ths_writeTraceFile(out.stream(), nullptr, stderr, Ths_ServiceNames, 0, 10000000, kSmallEvents, kSmallCount,
                     "\r\n");
  EXPECT_EQ(out.text(), replaceLineEnds(readFile(fixturePath("small_without_entities.trace"))));
}

TEST(TraceFileWriter, EmptyTraceHasStartLineFollowedByEndLine) {
  Capture out;
  // With no events and level 1, only the start and end lines are written, each indented four
  // spaces, and the two frequencies are printed as given.
  Ths_writeOutTraceLines_xml(out.stream(), 32768, 3579545, nullptr, 0, 1, "\n");
  EXPECT_EQ(out.text(), "    <trace lowCounterHz=\"32768\" highCounterHz=\"3579545\" >\n    </trace>\n");
}

TEST(TraceFileWriter, ServiceSectionFollowsTheTableUpToItsEnd) {
  // The nullptr ends the table; each id is the entry's index in hex.
  const char *const names[] = {"A", "B", nullptr};
  Capture out;
  Ths_writeOutSIDs_xml(out.stream(), names, 1, "\n");
  EXPECT_EQ(out.text(),
            "    <services>\n"
            "        <service id=\"0x0\" name=\"A\"/>\n"
            "        <service id=\"0x1\" name=\"B\"/>\n"
            "    </services>\n");
}

TEST(TraceFileWriter, UnreadableEntitiesReportAndStopTheCopy) {
  TempWorkingDirectory dir;
  ASSERT_TRUE(dir.ready());
  writeFile("Station.entities", "<node id=\"1\">\n");
  // An append-only stream cannot be read, so the copy fails at its first read; it must report on
  // the console, write nothing to out and return RC_FAIL.
  FILE *writeOnly = fopen("Station.entities", "ab");
  ASSERT_NE(writeOnly, nullptr);
  Capture out;
  Capture console;
  EXPECT_EQ(Ths_copyEntities(out.stream(), writeOnly, console.stream()), RC_FAIL);
  fclose(writeOnly);
  EXPECT_EQ(console.text(), "Error copying header file\n");
  EXPECT_EQ(out.text(), "");
}

TEST(TraceFileWriter, EntitiesLargerThanOneBlockAreCopiedWhole) {
  TempWorkingDirectory dir;
  ASSERT_TRUE(dir.ready());
  std::string big;
  // Appends lines until the text exceeds 3000 bytes, so a single read block cannot hold it and the
  // copy has to loop.
  for (int i = 0; big.size() <= 3000; ++i) {
    big += "        <task id=\"" + std::to_string(i) + "\" name=\"T\"/>\n";
  }
  writeFile("big.entities", big);
  FILE *entities = fopen("big.entities", "rb");
  ASSERT_NE(entities, nullptr);
  Capture out;
  EXPECT_EQ(Ths_copyEntities(out.stream(), entities, stderr), RC_OK);
  fclose(entities);
  EXPECT_EQ(out.text(), big);
}

}  // namespace
