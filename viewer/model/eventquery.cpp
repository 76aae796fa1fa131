/*
 * Parses find-bar text into terms and binds them to one node for matching. EventQuery::parse
 * splits the text into words, honouring quotes, and reads each word as a field, a text and an
 * optional number; any error discards every term. EventMatcher resolves each term's names once
 * into sets of task, hub, service and type ids, so matches only tests set membership and argument
 * values. An event matches when every plain term matches and no negated term does. findEvent walks
 * the rows circularly from a row and reports whether the search wrapped.
 */
#include "eventquery.h"

#include "catalog.h"
#include "eventrows.h"
#include "node.h"
#include "nodeevent.h"

namespace {

struct FieldName
{
    const char *name;
    QueryTerm::Field field;
    bool needsNumber;
};

// Marker and argument fields reject a value that is not a number. Name fields accept a number and
// then match by id as well as by name.
constexpr FieldName FieldNames[] = {
    {"task", QueryTerm::Task, false},       {"hub", QueryTerm::Hub, false},
    {"service", QueryTerm::Service, false}, {"type", QueryTerm::Type, false},
    {"marker", QueryTerm::Marker, true},    {"arg", QueryTerm::Argument, true},
    {"arg1", QueryTerm::Argument1, true},   {"arg2", QueryTerm::Argument2, true},
};

bool readNumber(const QString &text, qint64 &number)
{
    bool ok = false;
    // A 0x prefix is read as base 16, anything else as decimal. "0x" alone leaves nothing to read,
    // so ok stays false.
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        number = text.mid(2).toLongLong(&ok, 16);
    else
        number = text.toLongLong(&ok, 10);
    return ok;
}

// Splits at blanks outside double quotes; the quotes are dropped. An
// unclosed quote leaves an error.
QStringList splitTerms(const QString &text, QString &error)
{
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (const QChar c : text) {
        // A quote toggles quoting and starts a word even with nothing inside it, so "" yields an
        // empty word. task:"Idle Task" becomes the single word task:Idle Task.
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            inWord = true;
        } else if (c.isSpace() && !quoted) {
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
        } else {
            word.append(c);
            inWord = true;
        }
    }
    if (quoted)
        error = QStringLiteral("A double quote is not closed.");
    if (inWord)
        words.append(word);
    return words;
}

bool parseTerm(QString word, QueryTerm &term, QString &error)
{
    // A lone "-" is read as text, not as a negation.
    if (word.size() > 1 && word.startsWith(QLatin1Char('-'))) {
        term.negated = true;
        word.remove(0, 1);
    }
    const qsizetype colon = word.indexOf(QLatin1Char(':'));
    // A word with no colon, or one that starts with a colon, is free text as a whole, so ":x"
    // searches for ":x".
    if (colon <= 0) {
        term.text = word;
        return true;
    }
    const QString key = word.left(colon).toLower();
    term.text = word.mid(colon + 1);
    for (const FieldName &field : FieldNames) {
        if (key != QLatin1String(field.name))
            continue;
        term.field = field.field;
        if (term.text.isEmpty()) {
            error = QStringLiteral("Nothing follows \"%1:\".").arg(key);
            return false;
        }
        // For a name field, task:3 matches task id 3 as well as every task whose name contains
        // "3".
        term.isNumber = readNumber(term.text, term.number);
        if (field.needsNumber && !term.isNumber) {
            error = QStringLiteral("\"%1\" after \"%2:\" is not a number.").arg(term.text, key);
            return false;
        }
        return true;
    }
    error = QStringLiteral("Unknown field \"%1:\"; use task, hub, service, type, marker, arg, arg1 or arg2.").arg(key);
    return false;
}

bool nameMatches(const QString &name, const QueryTerm &term)
{
    // Unnamed items never match; an empty term text matches every named item.
    return !name.isEmpty() && name.contains(term.text, Qt::CaseInsensitive);
}

template<typename Map>
QSet<qint32> matchingIds(const Map &items, const QueryTerm &term)
{
    QSet<qint32> ids;
    for (auto it = items.begin(); it != items.end(); ++it) {
        if ((term.isNumber && it.key() == term.number) || nameMatches((*it)->name(), term))
            ids.insert(it.key());
    }
    return ids;
}

}

EventQuery EventQuery::parse(const QString &text)
{
    EventQuery query;
    const QStringList words = splitTerms(text, query.error);
    for (const QString &word : words) {
        QueryTerm term;
        // Parsing stops at the first bad term. Because an error clears all terms, an unclosed
        // quote also discards terms that did parse, and isValid then returns false.
        if (!parseTerm(word, term, query.error))
            break;
        query.terms.append(term);
    }
    if (!query.error.isEmpty())
        query.terms.clear();
    return query;
}

EventMatcher::EventMatcher(const Node &node, const EventQuery &query) : m_nodeId(node.id())
{
    // Services that do not target a task are hub services, which addressesHub checks against.
    for (auto it = node.services().begin(); it != node.services().end(); ++it) {
        if (!it->targetsTask)
            m_hubServices.insert(it.key());
    }
    for (const QueryTerm &term : query.terms) {
        BoundTerm bound{term.field, term.negated, term.number, {}, {}, {}, {}};
        // A free word fills all four sets, while a field term fills only the set of its own field.
        const bool any = term.field == QueryTerm::Anything;
        if (any || term.field == QueryTerm::Task)
            bound.tasks = matchingIds(node.tasks(), term);
        if (any || term.field == QueryTerm::Hub)
            bound.hubs = matchingIds(node.hubs(), term);
        if (any || term.field == QueryTerm::Service) {
            for (auto it = node.services().begin(); it != node.services().end(); ++it) {
                if ((term.isNumber && it.key() == term.number) || nameMatches(it->name, term))
                    bound.services.insert(it.key());
            }
        }
        if (any || term.field == QueryTerm::Type) {
            for (const qint32 type : node.catalog().knownSysEventTypes()) {
                if ((term.isNumber && type == term.number) || nameMatches(node.catalog().sysEventInfo(type).name, term))
                    bound.types.insert(type);
            }
            // A code without catalog entry is still found by its number.
            if (term.isNumber && !any)
                bound.types.insert(qint32(term.number));
        }
        m_terms.append(bound);
    }
}

// Requests and completions carry the service in argument 1 and, for a hub
// service, the hub in argument 2 and its node in argument 3.
bool EventMatcher::carriesService(const NodeEvent &event) const
{
    return isDecoded(event) && event.type != EventType::TaskSwitch && !EventType::isPacket(event.type)
        && !EventType::isMarker(event.type) && !EventType::isLoss(event.type);
}

bool EventMatcher::addressesHub(const NodeEvent &event) const
{
    // A request counts as addressing a hub only when its third argument is this node and its
    // service is a hub service.
    return carriesService(event) && event.argument3 == m_nodeId && m_hubServices.contains(event.argument1);
}

bool EventMatcher::matchesTerm(const BoundTerm &term, const NodeEvent &event) const
{
    switch (term.field) {
    case QueryTerm::Anything:
        // A free word matches when any one of the task, type, service or hub lookups matches.
        return term.tasks.contains(event.argument4) || term.types.contains(event.type)
            || (carriesService(event) && term.services.contains(event.argument1))
            || (addressesHub(event) && term.hubs.contains(event.argument2));
    case QueryTerm::Task:
        return term.tasks.contains(event.argument4);
    case QueryTerm::Hub:
        return addressesHub(event) && term.hubs.contains(event.argument2);
    case QueryTerm::Service:
        return carriesService(event) && term.services.contains(event.argument1);
    case QueryTerm::Type:
        return term.types.contains(event.type);
    case QueryTerm::Marker:
        return event.type == EventType::UserMarker && event.argument2 == term.number;
    case QueryTerm::Argument:
        return event.argument1 == term.number || event.argument2 == term.number;
    case QueryTerm::Argument1:
        return event.argument1 == term.number;
    case QueryTerm::Argument2:
        return event.argument2 == term.number;
    }
    return false;
}

bool EventMatcher::matches(const NodeEvent &event) const
{
    for (const BoundTerm &term : m_terms) {
        // A term fails when its result equals negated: a plain term must match and a negated one
        // must not. A matcher with no terms accepts every event.
        if (matchesTerm(term, event) == term.negated)
            return false;
    }
    return true;
}

FindResult findEvent(const Node &node, const EventRows &rows, const EventMatcher &matcher, int fromRow,
                     FindDirection direction)
{
    const int count = rows.count();
    if (count == 0)
        return {};
    const std::vector<NodeEvent> &events = node.events();
    const bool next = direction == FindDirection::Next;
    // A fromRow outside [0, count) starts a fresh search.
    const bool fresh = fromRow < 0 || fromRow >= count;
    int row = fresh ? (next ? 0 : count - 1) : fromRow;
    // A fresh search looks at every row once; a continued one at every row
    // after the start and at the start itself last.
    for (int step = fresh ? 0 : 1; step <= count - (fresh ? 1 : 0); ++step) {
        // The remainder of a negative number is negative in C++, so count is added before the
        // second remainder. Example: row 0, step 1 gives -1 % 5 = -1, then 4 % 5 = 4.
        const int at = next ? (row + step) % count : ((row - step) % count + count) % count;
        // rows.eventAt maps a list row to its index in node.events().
        if (matcher.matches(events[std::size_t(rows.eventAt(at))])) {
            // A hit at or before the start (Next), or at or after it (Previous), counts as
            // wrapped, including the start row itself, which is checked last.
            const bool wrapped = !fresh && (next ? at <= row : at >= row);
            return {at, wrapped};
        }
    }
    return {};
}
