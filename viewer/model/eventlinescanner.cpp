#include "eventlinescanner.h"

#include "numbertext.h"

#include <QByteArrayView>

#include <algorithm>
#include <cstring>
#include <future>

namespace EventLineScanner {

namespace {

// Reads one line left to right; stops at the first byte that rules the form
// out, or at the end of the bytes.
class Cursor
{
public:
    Cursor(const char *bytes, std::size_t size) : m_at(bytes), m_end(bytes + size) {}

    // Steps over text if it is next. Sets the verdict when it is not.
    bool expect(const char *text, std::size_t length)
    {
        const std::size_t available = std::size_t(m_end - m_at);
        const std::size_t compared = std::min(available, length);
        if (std::memcmp(m_at, text, compared) != 0)
            return fail(Verdict::Other);
        if (compared < length)
            return fail(Verdict::Incomplete);
        m_at += length;
        return true;
    }

    template <std::size_t N>
    bool expect(const char (&text)[N])
    {
        return expect(text, N - 1);
    }

    // Steps over up to MaxIndent spaces.
    bool indentation()
    {
        const char *start = m_at;
        while (m_at < m_end && *m_at == ' ')
            ++m_at;
        if (std::size_t(m_at - start) > MaxIndent)
            return fail(Verdict::Other);
        return m_at < m_end || fail(Verdict::Incomplete);
    }

    // Steps over a value up to its closing quote, the quote included.
    bool value(QByteArrayView &text)
    {
        const char *start = m_at;
        while (m_at < m_end && isValueByte(*m_at)) {
            if (std::size_t(m_at - start) == MaxValueBytes)
                return fail(Verdict::Other);
            ++m_at;
        }
        if (m_at == m_end)
            return fail(Verdict::Incomplete);
        // An empty value counts as a missing attribute: the parser reports it.
        if (*m_at != '"' || m_at == start)
            return fail(Verdict::Other);
        text = QByteArrayView(start, m_at - start);
        ++m_at;
        return true;
    }

    // Steps over CR LF or LF.
    bool lineEnd(bool &crlf)
    {
        crlf = m_at < m_end && *m_at == '\r';
        return crlf ? expect("\r\n") : expect("\n");
    }

    Verdict verdict() const { return m_verdict; }
    const char *at() const { return m_at; }

private:
    // Bytes a number of NumberText may hold that the parser hands over as
    // they stand: no blank (normalised in attribute values), no entity.
    static bool isValueByte(char c)
    {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == 'x'
               || c == 'X' || c == '-' || c == '+';
    }

    bool fail(Verdict verdict)
    {
        m_verdict = verdict;
        return false;
    }

    const char *m_at;
    const char *m_end;
    Verdict m_verdict = Verdict::Other;
};

}

Line scanLine(const char *bytes, std::size_t size)
{
    Cursor cursor(bytes, size);
    QByteArrayView type, lowCounter, highCounter, param1, param2;
    bool crlf = false;
    const bool element = cursor.indentation() && cursor.expect("<event type=\"") && cursor.value(type)
                         && cursor.expect(" lowCounter=\"") && cursor.value(lowCounter)
                         && cursor.expect(" highCounter=\"") && cursor.value(highCounter)
                         && cursor.expect(" param1=\"") && cursor.value(param1) && cursor.expect(" param2=\"")
                         && cursor.value(param2) && cursor.expect(" />");
    const bool event = element && cursor.lineEnd(crlf);
    Line line;
    if (!event) {
        // Only a prefix shorter than any whole line can still become one. An
        // element complete but for its line end is the parser's: it hands
        // the event over now, as a reader of a growing file expects.
        line.verdict = cursor.verdict() == Verdict::Incomplete && !element && size < MaxLineBytes
                           ? Verdict::Incomplete
                           : Verdict::Other;
        return line;
    }
    line.verdict = Verdict::Event;
    line.event = {NumberText::toInt32(type), NumberText::toUInt32(lowCounter), NumberText::toUInt32(highCounter),
                  NumberText::toWord32(param1), NumberText::toWord32(param2)};
    line.length = std::size_t(cursor.at() - bytes);
    line.crlf = crlf;
    return line;
}

std::size_t lineStartFrom(const char *bytes, std::size_t size, std::size_t at, bool startsLine)
{
    if (at == 0 && startsLine)
        return 0;
    if (at == 0)
        at = 1;
    if (at > size)
        return size;
    const void *lineFeed = std::memchr(bytes + at - 1, '\n', size - (at - 1));
    return lineFeed ? std::size_t(static_cast<const char *>(lineFeed) - bytes) + 1 : size;
}

void scanLines(const char *bytes, std::size_t size, std::size_t from, std::size_t to, ScannedLines &scanned)
{
    std::size_t at = from;
    while (at < to && at < size) {
        const Line line = scanLine(bytes + at, size - at);
        if (line.verdict != Verdict::Event) {
            at = lineStartFrom(bytes, size, at + 1, false);
            continue;
        }
        EventRun *run = scanned.runs.empty() ? nullptr : &scanned.runs.back();
        if (!run || run->end != at || run->crlf != line.crlf) {
            scanned.runs.push_back({at, at, scanned.events.size(), 0, line.crlf});
            run = &scanned.runs.back();
        }
        scanned.events.push_back(line.event);
        run->end = at + line.length;
        ++run->count;
        at += line.length;
    }
}

ScannedLines scanInPieces(const char *bytes, std::size_t size, bool startsLine, int pieces)
{
    pieces = std::max(pieces, 1);
    // Each piece takes the lines that start in its share of the bytes.
    std::vector<std::size_t> bounds;
    for (int piece = 0; piece <= pieces; ++piece) {
        const std::size_t share = std::size_t(double(size) * piece / pieces);
        bounds.push_back(lineStartFrom(bytes, size, piece == pieces ? size : share, startsLine));
    }
    std::vector<std::future<ScannedLines>> scans;
    for (int piece = 0; piece < pieces; ++piece) {
        scans.push_back(std::async(std::launch::async, [=] {
            ScannedLines scanned;
            scanLines(bytes, size, bounds[piece], bounds[piece + 1], scanned);
            return scanned;
        }));
    }
    ScannedLines joined;
    for (auto &scan : scans) {
        ScannedLines part = scan.get();
        const std::size_t offset = joined.events.size();
        joined.events.insert(joined.events.end(), part.events.begin(), part.events.end());
        for (EventRun run : part.runs) {
            run.firstEvent += offset;
            joined.runs.push_back(run);
        }
    }
    return joined;
}

}
