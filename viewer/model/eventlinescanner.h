#pragma once

#include "tracereader.h"

#include <cstddef>
#include <vector>

// Reads the event lines the trace host server writes, in their one fixed
// form, without an XML parser:
//
//   <spaces><event type="N" lowCounter="N" highCounter="N" param1="N" param2="N" /><line end>
//
// with the attributes in this order, single spaces between them, each value
// made only of digits, hexadecimal letters, 'x' and a sign, and a line end of
// CR LF or LF. Any other line is not an event line here, however valid as
// XML: the caller hands it to the XML parser, which reads it as before.
namespace EventLineScanner {

// Longer than any line of the fixed form (five values of at most
// MaxValueBytes, the names and an indentation of at most MaxIndent spaces):
// a line start seen without its end after this many bytes is no event line.
constexpr std::size_t MaxLineBytes = 512;
// The writer indents by a few levels of four spaces.
constexpr std::size_t MaxIndent = 64;
// A 32-bit number in any base with its sign and prefix, with room to spare
// for leading zeros.
constexpr std::size_t MaxValueBytes = 40;

enum class Verdict {
    Event,       // a whole event line
    Other,       // not an event line of the fixed form
    Incomplete,  // the bytes end inside the element of what may still become an event line
};

struct Line
{
    Verdict verdict = Verdict::Other;
    RawEvent event{};
    std::size_t length = 0;   // bytes of the line, line end included (Event only)
    bool crlf = false;        // whether it ends in CR LF rather than LF (Event only)
};

// Reads the line that starts at bytes; size bytes are there to read.
Line scanLine(const char *bytes, std::size_t size);

// Consecutive event lines of one line end, bytes [begin, end) of a buffer,
// whose events are events[firstEvent .. firstEvent + count - 1].
struct EventRun
{
    std::size_t begin;
    std::size_t end;
    std::size_t firstEvent;
    std::size_t count;
    bool crlf;
};

// The event lines found in a buffer, in buffer order.
struct ScannedLines
{
    std::vector<RawEvent> events;
    std::vector<EventRun> runs;
};

// The first line start at or after `at` in bytes [0, size): 0, or a byte
// after a LF. startsLine tells whether byte 0 starts a line. Returns size if
// there is none.
std::size_t lineStartFrom(const char *bytes, std::size_t size, std::size_t at, bool startsLine);

// Scans the lines of bytes [0, size) that start in [from, to), from being a
// line start, and appends their event lines to scanned. A line may run past
// `to`; one cut by `size` is left out.
void scanLines(const char *bytes, std::size_t size, std::size_t from, std::size_t to, ScannedLines &scanned);

// The same for every line that starts in bytes [0, size), in `pieces` pieces
// scanned at once, one thread each.
ScannedLines scanInPieces(const char *bytes, std::size_t size, bool startsLine, int pieces);

}
