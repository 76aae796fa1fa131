#include "tracereader.h"

#include "eventlinescanner.h"
#include "numbertext.h"

#include <QByteArrayView>

#include <expat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <string>

namespace {

// Attributes of one element as expat hands them over: name/value pairs,
// null-terminated.
class XmlAttributes
{
public:
    explicit XmlAttributes(const char **pairs) : m_pairs(pairs) {}

    QByteArrayView value(const char *name) const
    {
        for (const char **pair = m_pairs; *pair; pair += 2) {
            if (std::strcmp(pair[0], name) == 0)
                return QByteArrayView(pair[1]);
        }
        return {};
    }

    const char **pairs() const { return m_pairs; }

private:
    const char **m_pairs;
};

// The attributes of an event, in the order a missing one is reported, and
// the name the report gives it: the first parameter's has always read so.
struct EventAttribute
{
    const char *name;
    const char *reportedAs;
};
constexpr std::array<EventAttribute, 5> EventAttributes{{
    {"type", "type"},
    {"lowCounter", "lowCounter"},
    {"highCounter", "highCounter"},
    {"param1", "paramt1"},
    {"param2", "param2"},
}};

struct XmlParseError
{
    QString message;
    qint64 line;
    qint64 column;
};

// Ends the parse: throws the message with its line and column.
[[noreturn]] void fatalError(const XmlParseError &error)
{
    throw error.message + QStringLiteral("\nLine: ") + QString::number(error.line) + QStringLiteral(", column: ")
        + QString::number(error.column);
}

XmlParseError tooLongError(const QString &fileName, qint64 line, qint64 column)
{
    return {TraceReader::unreadable(fileName, QStringLiteral("a tag, text or comment is longer than %1 bytes")
                                                  .arg(TraceReader::MaxPieceBytes)),
            line, column};
}

}

// Turns elements into content; refuses an element by returning false, with
// the reason in errorString().
class TraceReader::XmlNodeHandler
{
public:
    explicit XmlNodeHandler(TraceContent &content) : m_content(content) {}

    bool startElement(QByteArrayView localName, const XmlAttributes &atts);
    const QString &errorString() const { return m_errorString; }
    // Whether the document had a <node> or a <trace> element: any other
    // well-formed XML is not a trace.
    bool sawTraceContent() const { return m_nodeSeen || m_traceSeen; }
    // Whether the <trace> element was read: events may follow, and a
    // document cut after it is a recording that ended early.
    bool recordingStarted() const { return m_lowCounterHzSeen && m_highCounterHzSeen; }
    qint64 eventsRead() const { return m_eventsRead; }
    // An event read from an event line: it stands inside the recording,
    // with all five attributes non-empty.
    void lineEvent(const RawEvent &event)
    {
        ++m_eventsRead;
        m_content.eventRead(event);
    }

private:
    // The id and name of a <task>, <hub> or <service>.
    struct Declaration
    {
        qint32 id;
        QString name;
    };

    bool refuse(const QString &message);
    bool refuseMissing(const char *attribute, const char *tag);
    // A declaration must stand after its list element (<tasks> for <task>)
    // and name both id and name.
    bool readDeclaration(const char *tag, bool listSeen, const XmlAttributes &atts, Declaration &declaration);
    bool nodeElement(const XmlAttributes &atts);
    bool traceElement(const XmlAttributes &atts);
    bool eventElement(const XmlAttributes &atts);
    bool countersSeen();

    TraceContent &m_content;
    QString m_errorString;
    bool m_nodeSeen = false;
    bool m_nodeNameSeen = false;
    bool m_tasksSeen = false;
    bool m_hubsSeen = false;
    bool m_servicesSeen = false;
    bool m_traceSeen = false;
    bool m_lowCounterHzSeen = false;
    bool m_highCounterHzSeen = false;
    qint64 m_eventsRead = 0;
};

bool TraceReader::XmlNodeHandler::refuse(const QString &message)
{
    m_errorString = message;
    return false;
}

bool TraceReader::XmlNodeHandler::refuseMissing(const char *attribute, const char *tag)
{
    return refuse(QStringLiteral("Attribute '%1' is not found in the <%2> tag. Parsing has been stopped.")
                      .arg(QLatin1String(attribute), QLatin1String(tag)));
}

bool TraceReader::XmlNodeHandler::readDeclaration(const char *tag, bool listSeen, const XmlAttributes &atts,
                                                  Declaration &declaration)
{
    if (!listSeen)
        return refuse(QStringLiteral("<%1s> tag is not found. Parsing has been stopped.").arg(QLatin1String(tag)));
    const QByteArrayView id = atts.value("id");
    if (id.isEmpty())
        return refuseMissing("id", tag);
    const QByteArrayView name = atts.value("name");
    if (name.isEmpty())
        return refuseMissing("name", tag);
    declaration = {NumberText::toInt32(id), QString::fromUtf8(name)};
    return true;
}

bool TraceReader::XmlNodeHandler::startElement(QByteArrayView localName, const XmlAttributes &atts)
{
    if (localName == "event")
        return eventElement(atts);
    if (localName == "node")
        return nodeElement(atts);
    if (localName == "trace")
        return traceElement(atts);
    Declaration declared;
    if (localName == "task") {
        if (!readDeclaration("task", m_tasksSeen, atts, declared))
            return false;
        m_content.taskDeclared(declared.id, declared.name);
    } else if (localName == "hub") {
        if (!readDeclaration("hub", m_hubsSeen, atts, declared))
            return false;
        m_content.hubDeclared(declared.id, declared.name);
    } else if (localName == "service") {
        if (!readDeclaration("service", m_servicesSeen, atts, declared))
            return false;
        m_content.serviceDeclared(declared.id, declared.name);
    } else if (localName == "tasks") {
        m_tasksSeen = true;
    } else if (localName == "hubs") {
        m_hubsSeen = true;
    } else if (localName == "services") {
        m_servicesSeen = true;
    }
    return true;
}

bool TraceReader::XmlNodeHandler::nodeElement(const XmlAttributes &atts)
{
    const QByteArrayView id = atts.value("id");
    if (id.isEmpty())
        return refuse(QStringLiteral("NodeID is not found in the <node> tag. Parsing has been stopped."));
    m_nodeSeen = true;
    const QByteArrayView name = atts.value("name");
    m_nodeNameSeen = m_nodeNameSeen || !name.isEmpty();
    m_content.nodeDeclared(NumberText::toInt32(id), QString::fromUtf8(name));
    return true;
}

bool TraceReader::XmlNodeHandler::traceElement(const XmlAttributes &atts)
{
    m_traceSeen = true;
    const QByteArrayView low = atts.value("lowCounterHz");
    if (low.isEmpty())
        return refuseMissing("lowCounterHz", "trace");
    const QByteArrayView high = atts.value("highCounterHz");
    if (high.isEmpty())
        return refuseMissing("highCounterHz", "trace");
    m_lowCounterHzSeen = true;
    m_highCounterHzSeen = true;
    m_content.countersDeclared(NumberText::toUInt32(low), NumberText::toUInt32(high));
    return true;
}

bool TraceReader::XmlNodeHandler::countersSeen()
{
    if (!m_traceSeen)
        return refuse(QStringLiteral("<trace> tag is not found. Parsing has been stopped."));
    if (!m_lowCounterHzSeen)
        return refuseMissing("lowCounterHz", "trace");
    if (!m_highCounterHzSeen)
        return refuseMissing("highCounterHz", "trace");
    return true;
}

bool TraceReader::XmlNodeHandler::eventElement(const XmlAttributes &atts)
{
    if (!countersSeen())
        return false;

    // One pass over the attributes, told apart by their first letter before
    // any comparison: this element makes up nearly all of a file.
    std::array<const char *, EventAttributes.size()> values;
    values.fill("");
    for (const char **pair = atts.pairs(); *pair; pair += 2) {
        const char *name = pair[0];
        for (std::size_t index = 0; index < EventAttributes.size(); ++index) {
            const char *wanted = EventAttributes[index].name;
            if (name[0] == wanted[0] && std::strcmp(name, wanted) == 0) {
                values[index] = pair[1];
                break;
            }
        }
    }
    for (std::size_t index = 0; index < EventAttributes.size(); ++index) {
        if (!*values[index])
            return refuseMissing(EventAttributes[index].reportedAs, "event");
    }
    const auto [type, lowCounter, highCounter, param1, param2] = values;

    using NumberText::Terminated;
    ++m_eventsRead;
    m_content.eventRead({NumberText::toInt32(Terminated{type}), NumberText::toUInt32(Terminated{lowCounter}),
                         NumberText::toUInt32(Terminated{highCounter}), NumberText::toWord32(Terminated{param1}),
                         NumberText::toWord32(Terminated{param2})});
    return true;
}

// The parser and what its callbacks measure.
struct TraceReader::Parse
{
    std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser{nullptr, &XML_ParserFree};
    XmlNodeHandler *handler = nullptr;
    qint64 bytesFed = 0;        // bytes handed to the parser so far
    qint64 markupEnd = 0;       // byte index just past the last tag, comment or instruction
    bool refused = false;
    bool tooLong = false;       // refused for a piece longer than MaxPieceBytes
    qint64 depth = 0;           // elements open
    bool rootClosed = false;
    qint64 line = 0;
    qint64 column = 0;
    qint64 linesSkipped = 0;    // event lines read without the parser
    // The first bytes of the document and its declared encoding (empty if
    // undeclared): whether its ASCII bytes are its characters.
    std::string head;
    std::string declaredEncoding;
    // The last two bytes handed to the parser.
    std::array<char, 2> lastBytes{};

    // Where the parser stands in the file; columns count from 1.
    qint64 currentLine() const { return qint64(XML_GetCurrentLineNumber(parser.get())) + linesSkipped; }
    qint64 currentColumn() const { return qint64(XML_GetCurrentColumnNumber(parser.get())) + 1; }

    void stop()
    {
        refused = true;
        line = currentLine();
        column = currentColumn();
        XML_StopParser(parser.get(), XML_FALSE);
    }

    // Called at each tag, comment or instruction: measures it and the text
    // before it. Returns false after stopping the parse for one too long, or
    // when it is stopped already (the parser still ends an empty element).
    bool measureMarkup()
    {
        if (refused)
            return false;
        const qint64 start = qint64(XML_GetCurrentByteIndex(parser.get()));
        const qint64 end = start + XML_GetCurrentByteCount(parser.get());
        // Markup from an entity's replacement text has no place in the file.
        if (start < markupEnd || end > bytesFed)
            return true;
        if (start - markupEnd > MaxPieceBytes || end - start > MaxPieceBytes) {
            tooLong = true;
            stop();
            return false;
        }
        markupEnd = end;
        return true;
    }

    // Keeps what atEventLineStart() needs of the bytes handed to the parser.
    void fed(const char *bytes, std::size_t size)
    {
        bytesFed += qint64(size);
        head.append(bytes, std::min(size, HeadBytes - std::min(head.size(), HeadBytes)));
        if (size >= 2)
            lastBytes = {bytes[size - 2], bytes[size - 1]};
        else if (size == 1)
            lastBytes = {lastBytes[1], bytes[0]};
    }

    // Whether an <event> element could stand next as its first byte: the
    // parser has read a tag, comment or instruction and one line end after
    // it (crlf tells which), stands inside the root element after the
    // <trace> element, and reads the bytes as ASCII.
    bool atEventLineStart(bool &crlf) const
    {
        if (refused || depth <= 0 || !handler->recordingStarted() || !asciiCompatible())
            return false;
        const qint64 pending = bytesFed - markupEnd;
        crlf = pending == 2 && lastBytes[0] == '\r' && lastBytes[1] == '\n';
        return crlf || (pending == 1 && lastBytes[1] == '\n');
    }

private:
    // Enough to tell a byte order mark or a 16-bit encoding from the first
    // characters.
    static constexpr std::size_t HeadBytes = 4;

    bool asciiCompatible() const
    {
        const QByteArrayView first(head.data(), qsizetype(head.size()));
        if (first.startsWith("\xFE\xFF") || first.startsWith("\xFF\xFE") || first.contains('\0'))
            return false;
        const QByteArrayView encoding(declaredEncoding.data(), qsizetype(declaredEncoding.size()));
        return encoding.isEmpty() || encoding.compare("UTF-8", Qt::CaseInsensitive) == 0
               || encoding.compare("US-ASCII", Qt::CaseInsensitive) == 0
               || encoding.compare("ISO-8859-1", Qt::CaseInsensitive) == 0;
    }
};

namespace {

using Parse = TraceReader::Parse;

void XMLCALL onStartElement(void *userData, const XML_Char *name, const XML_Char **atts)
{
    auto *parse = static_cast<Parse *>(userData);
    ++parse->depth;
    if (parse->measureMarkup() && !parse->handler->startElement(QByteArrayView(name), XmlAttributes(atts)))
        parse->stop();
}

void XMLCALL onEndElement(void *userData, const XML_Char *)
{
    auto *parse = static_cast<Parse *>(userData);
    parse->rootClosed = --parse->depth == 0;
    parse->measureMarkup();
}

void XMLCALL onComment(void *userData, const XML_Char *)
{
    static_cast<Parse *>(userData)->measureMarkup();
}

void XMLCALL onProcessingInstruction(void *userData, const XML_Char *, const XML_Char *)
{
    static_cast<Parse *>(userData)->measureMarkup();
}

void XMLCALL onXmlDeclaration(void *userData, const XML_Char *, const XML_Char *encoding, int)
{
    if (encoding)
        static_cast<Parse *>(userData)->declaredEncoding = encoding;
}

}

TraceReader::TraceReader(const QString &fileName, TraceContent &content, TraceParsing parsing)
    : m_fileName(fileName), m_parsing(parsing), m_handler(std::make_unique<XmlNodeHandler>(content)),
      m_parse(std::make_unique<Parse>())
{
    m_parse->parser.reset(XML_ParserCreate(nullptr));
    if (!m_parse->parser)
        throw std::bad_alloc();
    m_parse->handler = m_handler.get();
    XML_Parser parser = m_parse->parser.get();
    XML_SetUserData(parser, m_parse.get());
    XML_SetElementHandler(parser, &onStartElement, &onEndElement);
    XML_SetCommentHandler(parser, &onComment);
    XML_SetProcessingInstructionHandler(parser, &onProcessingInstruction);
    XML_SetXmlDeclHandler(parser, &onXmlDeclaration);
}

TraceReader::~TraceReader() = default;

QString TraceReader::unreadable(const QString &fileName, const QString &reason)
{
    return QStringLiteral("Tracefile '%1' can't be read: %2").arg(fileName, reason);
}

void TraceReader::feed(const char *bytes, std::size_t size)
{
    feedLines(bytes, size, nullptr);
}

void TraceReader::feed(const char *bytes, std::size_t size, const EventLineScanner::ScannedLines &scanned)
{
    feedLines(bytes, size, &scanned);
}

namespace {

// The first line start after `at` whose line may be read as an event (or
// size).
std::size_t nextEventLine(const char *bytes, std::size_t size, std::size_t at)
{
    using namespace EventLineScanner;
    for (at = lineStartFrom(bytes, size, at + 1, false); at < size; at = lineStartFrom(bytes, size, at + 1, false)) {
        if (scanLine(bytes + at, size - at).verdict != Verdict::Other)
            return at;
    }
    return size;
}

}

void TraceReader::feedLines(const char *bytes, std::size_t size, const EventLineScanner::ScannedLines *scanned)
{
    using namespace EventLineScanner;
    if (m_parsing == TraceParsing::ExpatOnly) {
        parseBlocks(bytes, 0, size, size);
        return;
    }
    std::size_t at = completeHeldLine(bytes, size);
    std::size_t run = 0;
    while (at < size) {
        bool crlf = false;
        if (m_parse->atEventLineStart(crlf)) {
            if (scanned) {
                while (run < scanned->runs.size() && scanned->runs[run].begin < at)
                    ++run;
                if (run < scanned->runs.size() && scanned->runs[run].begin == at && scanned->runs[run].crlf == crlf) {
                    const EventRun &lines = scanned->runs[run];
                    for (std::size_t index = 0; index < lines.count; ++index)
                        takeEvent(scanned->events[lines.firstEvent + index]);
                    at = lines.end;
                    continue;
                }
            }
            const Line line = scanLine(bytes + at, size - at);
            if (line.verdict == Verdict::Event && line.crlf == crlf) {
                takeEvent(line.event);
                at += line.length;
                continue;
            }
            if (line.verdict == Verdict::Incomplete) {
                m_heldLine.assign(bytes + at, size - at);
                return;
            }
        }
        const std::size_t next = nextEventLine(bytes, size, at);
        parseBlocks(bytes, at, next, size);
        at = next;
    }
}

std::size_t TraceReader::completeHeldLine(const char *bytes, std::size_t size)
{
    using namespace EventLineScanner;
    if (m_heldLine.empty())
        return 0;
    const std::size_t held = m_heldLine.size();
    const std::size_t taken = std::min(size, MaxLineBytes - std::min(held, MaxLineBytes));
    m_heldLine.append(bytes, taken);
    const Line line = scanLine(m_heldLine.data(), m_heldLine.size());
    bool crlf = false;
    if (line.verdict == Verdict::Event && m_parse->atEventLineStart(crlf) && line.crlf == crlf) {
        takeEvent(line.event);
        m_heldLine.clear();
        return line.length - held;
    }
    if (line.verdict == Verdict::Incomplete)
        return size;
    // Not an event line after all: the parser takes the held bytes as they
    // came. A prefix of the event form is no error and no whole piece.
    const std::string start = m_heldLine.substr(0, held);
    m_heldLine.clear();
    parse(start.data(), start.size(), false);
    return 0;
}

void TraceReader::takeEvent(const RawEvent &event)
{
    m_handler->lineEvent(event);
    ++m_parse->linesSkipped;
}

void TraceReader::parseBlocks(const char *bytes, std::size_t from, std::size_t to, std::size_t size)
{
    // In blocks, so that a long piece is refused as soon as one ends past it.
    const std::size_t blockSize = std::size_t(BlockSize);
    while (from < to) {
        const std::size_t blockEnd = (from / blockSize + 1) * blockSize;
        const std::size_t stop = std::min(to, blockEnd);
        parse(bytes + from, stop - from, false);
        from = stop;
        if (from == blockEnd || from == size)
            checkOpenPiece();
    }
}

QString TraceReader::endedEarly(const QString &fileName, qint64 events)
{
    return QStringLiteral("Tracefile '%1': the recording ended early, after %2 events; the file has no closing lines.")
        .arg(fileName)
        .arg(events);
}

qint64 TraceReader::eventsRead() const
{
    return m_handler->eventsRead();
}

bool TraceReader::documentClosed() const
{
    return m_parse->rootClosed;
}

bool TraceReader::finish()
{
    if (!m_heldLine.empty()) {
        const std::string held = std::move(m_heldLine);
        m_heldLine.clear();
        parse(held.data(), held.size(), false);
    }
    if (!parse(nullptr, 0, true))
        return false;
    checkOpenPiece();
    if (!m_handler->sawTraceContent())
        throw QStringLiteral("Tracefile '%1' is not a trace: it has neither a <node> nor a <trace> element.")
            .arg(m_fileName);
    return true;
}

bool TraceReader::parse(const char *bytes, std::size_t size, bool last)
{
    Parse &parse = *m_parse;
    parse.fed(bytes, size);
    if (XML_Parse(parse.parser.get(), bytes, int(size), last) != XML_STATUS_OK) {
        // Every byte before the end was accepted: what fails only at the end
        // is the end itself, a cut inside the root element.
        if (last && !parse.refused && !parse.tooLong && parse.depth > 0 && m_handler->recordingStarted())
            return false;
        if (parse.tooLong)
            fatalError(tooLongError(m_fileName, parse.line, parse.column));
        if (parse.refused)
            fatalError({m_handler->errorString(), parse.line, parse.column});
        fatalError({unreadable(m_fileName, QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(parse.parser.get())))),
                    parse.currentLine(), parse.currentColumn()});
    }
    return true;
}

void TraceReader::checkOpenPiece()
{
    // A piece still open at the end of the block counts from the last
    // markup: refused now, not when (or if) it ends.
    const Parse &parse = *m_parse;
    if (parse.bytesFed - parse.markupEnd > MaxPieceBytes)
        fatalError(tooLongError(m_fileName, parse.currentLine(), parse.currentColumn()));
}
