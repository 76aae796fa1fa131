/*
 * The parts of fennic-run that need no running system: its command line,
 * the manifest, splitting console output into named lines, and telling a
 * complete trace file from one being written.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "runner/LinePrefixer.h"
#include "runner/RunOptions.h"
#include "runner/SystemManifest.h"
#include "runner/TraceFiles.h"

using namespace fennic::run;

// Each case runs through parseRunOptions and only its error is compared. The first case, which is
// accepted in full, is then checked field by field.
TEST(RunOptions, ReadsOptionsAndRefusesWhatItDoesNotKnow) {
  struct Case {
    std::vector<std::string> arguments;
    std::string error;  // empty: accepted
  };
  const Case cases[] = {
      {{"sys", "--out", "dir", "--headless", "--timeout", "2.5"}, ""},
      {{"--timeout", "0.5", "sys"}, ""},
      {{}, "no SYSTEM directory given"},
      {{"sys", "other"}, "one SYSTEM only, not also 'other'"},
      {{"sys", "--out"}, "--out needs a value"},
      {{"sys", "--timeout", "0"}, "--timeout needs a number of seconds above 0, not '0'"},
      {{"sys", "--timeout", "5s"}, "--timeout needs a number of seconds above 0, not '5s'"},
      {{"sys", "--fast"}, "unknown option --fast"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments.front() + " ...");
    EXPECT_EQ(parseRunOptions(c.arguments).error, c.error);
  }
  const RunOptions options = parseRunOptions(cases[0].arguments).options;
  EXPECT_EQ(options.systemDir, "sys");
  EXPECT_EQ(options.outDir, "dir");
  EXPECT_TRUE(options.headless);
  EXPECT_EQ(options.timeoutSeconds, 2.5);
  // Without --timeout the option has no value, which runSystem takes as no limit.
  EXPECT_FALSE(parseRunOptions({"sys"}).options.timeoutSeconds.has_value());
  // help is set even with an unknown option after it; main checks help before it looks at the
  // error.
  EXPECT_TRUE(parseRunOptions({"sys", "--help", "--fast"}).options.help);
}

TEST(SystemManifest, ReadsEntriesWithPathsFromTheSystemDirectory) {
  // Covers the parser's rules: '#' and empty lines are skipped, "system pipe line" keeps its
  // space, "progs/A" is joined to the system directory, and the absolute "/bin/B b" is kept as it
  // is, with its space.
  const SystemManifest manifest = parseManifest(
      "# comment\n\nsystem pipe line\ndescription /src/system.yaml\nnode A progs/A\nnode B /bin/B b\n"
      "viewer /v/Tessary\n",
      "/build/sys", "m");
  EXPECT_EQ(manifest.system, "pipe line");
  EXPECT_EQ(manifest.description, "/src/system.yaml");
  EXPECT_EQ(manifest.programs.at("A"), "/build/sys/progs/A");
  EXPECT_EQ(manifest.programs.at("B"), "/bin/B b");
  EXPECT_EQ(manifest.viewer, "/v/Tessary");
}

TEST(SystemManifest, RefusesWhatItCannotRun) {
  const std::string head = "system s\ndescription d.yaml\n";
  const std::pair<std::string, std::string> cases[] = {
      {head + "node A a\nnode A b\n", "m:4: node 'A' given twice"},
      {head + "node A\n", "m:3: node 'A' without a program"},
      {head + "viewer\n", "m:3: 'viewer' without a value"},
      {head + "nodes A a\n", "m:3: unknown entry 'nodes'"},
      {head, "m: needs the entries system, description and node"},
      {"node A a\n", "m: needs the entries system, description and node"},
  };
  for (const auto &[text, message] : cases) {
    SCOPED_TRACE(text);
    try {
      parseManifest(text, "/sys", "m");
      ADD_FAILURE() << "accepted";
    } catch (const CannotRun &error) {
      EXPECT_EQ(error.what(), message);
    }
  }
}

// take returns only whole lines, each with the prefix, and keeps the unfinished rest until more
// bytes or flush arrive.
TEST(LinePrefixer, GivesWholeLinesEachWithTheName) {
  LinePrefixer lines("[A] ");
  EXPECT_EQ(lines.take("one\ntw"), "[A] one\n");
  EXPECT_TRUE(lines.holdsPartialLine());
  EXPECT_EQ(lines.take("o\n\nthree"), "[A] two\n[A] \n");
  EXPECT_EQ(lines.flush(), "[A] three\n");
  EXPECT_FALSE(lines.holdsPartialLine());
  EXPECT_EQ(lines.flush(), "");
  // What follows a flushed part comes as a line of its own.
  EXPECT_EQ(lines.take("Press enter: "), "");
  EXPECT_EQ(lines.flush(), "[A] Press enter: \n");
  EXPECT_EQ(lines.take("ok\n"), "[A] ok\n");
}

/* A file in a directory of the test's own. */
class TraceFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/fennic-run-parts-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  // Only node 0's file is removed, because write always writes that one path and each case
  // overwrites the one before.
  void TearDown() override {
    std::remove(traceFilePath(dir_, 0).c_str());
    rmdir(dir_.c_str());
  }
  std::string write(const std::string &content) {
    const std::string path = traceFilePath(dir_, 0);
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  std::string dir_;
};

TEST_F(TraceFileTest, CompleteOnceItsClosingLineIsWritten) {
  const std::string events = "<node>\n  <trace>\n    <event type=\"4\" />\n    <event type=\"6\" />\n";
  // "</no" fails because only a full closing tag counts. An empty file fails because nothing is
  // left once blanks are skipped. A bare "</node>\n" passes because only the end of the file is
  // looked at.
  const std::pair<std::string, bool> cases[] = {
      {events + "  </trace>\n</node>\n", true},
      {events + "  </trace>\n</node>\r\n\n", true},
      {events + "  </trace>\n</node>", true},
      {events + "  </trace>\n</no", false},
      {events, false},
      {"", false},
      {"</node>\n", true},
  };
  for (const auto &[content, complete] : cases) {
    SCOPED_TRACE(content);
    EXPECT_EQ(traceFileComplete(write(content)), complete);
  }
  EXPECT_EQ(countTraceEvents(write(events)), 2);
  // Node 1's file is never written, so it cannot be opened and counts as not complete.
  EXPECT_FALSE(traceFileComplete(traceFilePath(dir_, 1)));
}
