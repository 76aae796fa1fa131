#pragma once

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <memory>
#include <string>

namespace EventLineScanner {
struct ScannedLines;
}

// One <event> element's numbers as the file writes them, not yet decoded.
struct RawEvent
{
    qint32 type;
    quint32 lowCounter;
    quint32 highCounter;
    qint32 param1;
    qint32 param2;
};

// Receives a trace file's content in file order, as the reader finds it: the
// declarations of the node, its tasks, hubs and services and its counters,
// then the events. What to make of a declaration seen twice is the
// receiver's choice.
class TraceContent
{
public:
    virtual ~TraceContent() = default;

    // name is empty when the <node> element names none.
    virtual void nodeDeclared(qint32 id, const QString &name) = 0;
    virtual void taskDeclared(qint32 id, const QString &name) = 0;
    virtual void hubDeclared(qint32 id, const QString &name) = 0;
    virtual void serviceDeclared(qint32 id, const QString &name) = 0;
    virtual void countersDeclared(quint32 lowCounterHz, quint32 highCounterHz) = 0;
    // Only after countersDeclared.
    virtual void eventRead(const RawEvent &event) = 0;
};

// How a reader parses: every byte with the XML parser (ExpatOnly), or the
// event lines of the form the trace host server writes with a scanner of its
// own and everything else with the XML parser (EventLines). Both hand over
// the same content and fail with the same messages; ExpatOnly is there to
// show that.
enum class TraceParsing { EventLines, ExpatOnly };

// Reads a trace file's XML as a stream of bytes and hands what it finds to a
// TraceContent as soon as each element is complete. A failure throws the
// message text (QString) naming the file and, for a parse error or a
// refused element, the line and column; after that the reader takes no more.
//
// Incremental use: feed() may be called any number of times with the next
// bytes of the file, in pieces of any size, before finish(). Each call hands
// over every element completed so far and keeps an element cut by the end of
// the piece until its remaining bytes come. A file still being written is
// read this way: feed what has been appended since the last call (a reader
// polls for it) and call finish() only once the file is complete. The
// receiver extends its data from the events of each call, so it can show
// what is there between calls. Pieces of BlockSize bytes keep the cost of
// scanning an element cut by a piece's end at most twice its length.
//
// A recording that ended early (its writer stopped before the closing lines,
// or the file was cut inside an event line) is read up to its last complete
// event: finish() says so instead of refusing the file, once the <trace>
// element has been read.
//
// With TraceParsing::EventLines, a line of the fixed event form (see
// EventLineScanner) that stands where the parser would read it as one more
// <event> (inside the root element after the <trace> element, right after a
// tag and its line end, in an ASCII-compatible encoding) is read by the
// scanner and never reaches the parser; the parser's line numbers are
// advanced by the lines it did not see. Anything else goes to the parser.
class TraceReader
{
public:
    // A trace's tags are short, and it holds no text or comment to speak of:
    // anything far longer is no trace and would only cost memory. A tag (its
    // names and values with it), a text or a comment is refused beyond this
    // many bytes, as soon as the reader has passed the bound, whether or not
    // the piece ever ends.
    static constexpr qint64 MaxPieceBytes = 64 * 1024;
    // Twice the longest piece: a piece is scanned at most twice (the parser
    // scans one that is incomplete at the end of a block again when the next
    // comes).
    static constexpr int BlockSize = int(2 * MaxPieceBytes);

    // fileName names the file in messages; content must outlive the reader.
    TraceReader(const QString &fileName, TraceContent &content,
                TraceParsing parsing = TraceParsing::EventLines);
    ~TraceReader();

    TraceReader(const TraceReader &) = delete;
    TraceReader &operator=(const TraceReader &) = delete;

    // Parses the next size bytes of the file.
    void feed(const char *bytes, std::size_t size);
    // The same, with the event lines of these bytes scanned already
    // (positions in scanned count from bytes). Whether each run of them is
    // taken as it stands is decided as in feed().
    void feed(const char *bytes, std::size_t size, const EventLineScanner::ScannedLines &scanned);
    // Ends the document. Returns true for a whole file, false for a
    // recording that ended early: the document stops inside its root element
    // after the <trace> element was read. Throws for any other incomplete
    // document, and for well-formed XML that has neither a <node> nor a
    // <trace> element.
    bool finish();
    // The <event> elements handed over so far.
    qint64 eventsRead() const;
    // Whether the root element has been closed: nothing more belongs to the
    // document.
    bool documentClosed() const;

    const QString &fileName() const { return m_fileName; }
    TraceParsing parsing() const { return m_parsing; }

    // The message for a recording that ended early after `events` events.
    static QString endedEarly(const QString &fileName, qint64 events);

    // The message for a file that cannot be read: the file and the reason.
    static QString unreadable(const QString &fileName, const QString &reason);

    // Parts of the reader, defined where it is implemented: the handler that
    // turns elements into content and the parser's state.
    class XmlNodeHandler;
    struct Parse;

private:
    // False only for the end of a recording that ended early (see finish).
    bool parse(const char *bytes, std::size_t size, bool last);
    // Refuses a piece still open at the end of a block that has run past
    // MaxPieceBytes.
    void checkOpenPiece();
    // Hands bytes [from, to) of a feed of `size` bytes to the parser in the
    // blocks feed() promises: a block ends every BlockSize bytes of the feed
    // and at its end, and an open piece is checked there.
    void parseBlocks(const char *bytes, std::size_t from, std::size_t to, std::size_t size);
    // feed() with or without lines scanned already.
    void feedLines(const char *bytes, std::size_t size, const EventLineScanner::ScannedLines *scanned);
    // Completes an event line cut by the end of the previous feed with the
    // first bytes of this one; returns how many of them it took.
    std::size_t completeHeldLine(const char *bytes, std::size_t size);
    // Hands an event line's event to the content and counts its line.
    void takeEvent(const RawEvent &event);

    QString m_fileName;
    TraceParsing m_parsing;
    // The start of an event line cut by the end of a feed, held back from
    // the parser until the line is complete (at most MaxLineBytes).
    std::string m_heldLine;
    std::unique_ptr<XmlNodeHandler> m_handler;
    std::unique_ptr<Parse> m_parse;
};
