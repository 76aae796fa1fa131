#pragma once

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <memory>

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
    TraceReader(const QString &fileName, TraceContent &content);
    ~TraceReader();

    TraceReader(const TraceReader &) = delete;
    TraceReader &operator=(const TraceReader &) = delete;

    // Parses the next size bytes of the file.
    void feed(const char *bytes, std::size_t size);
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

    QString m_fileName;
    std::unique_ptr<XmlNodeHandler> m_handler;
    std::unique_ptr<Parse> m_parse;
};
