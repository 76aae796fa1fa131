#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QtGlobal>

class EventRows;
class Node;
struct NodeEvent;

// The find bar's query language. A query is a list of terms separated by
// blanks; an event is found when every term matches it.
//
//   word           a task, hub, service or event type whose name contains
//                  the word (letter case aside)
//   task:X         the task current after the event: name contains X, or id X
//   hub:X          a request addressed to a hub of this node: name or id
//   service:X      a request of a service whose name contains X, or id X
//   type:X         an event type whose name contains X, or code X
//   marker:N       a user marker with the value N
//   arg:N          argument 1 or 2 equals N (arg1:N, arg2:N for one of them)
//   -term          the term must not match
//
// Names with blanks go in double quotes (task:"Idle Task"); numbers are
// decimal or 0x hexadecimal.
struct QueryTerm
{
    enum Field { Anything, Task, Hub, Service, Type, Marker, Argument, Argument1, Argument2 };

    Field field = Anything;
    QString text;
    bool isNumber = false;
    qint64 number = 0;
    bool negated = false;
};

struct EventQuery
{
    QList<QueryTerm> terms;
    // Empty for a query that can be used; otherwise why it cannot.
    QString error;

    static EventQuery parse(const QString &text);
    bool isValid() const { return error.isEmpty() && !terms.isEmpty(); }
};

// A query bound to one node: every name is looked up once here, so that
// testing an event costs a few set lookups and no text work.
class EventMatcher
{
public:
    // Precondition: query.isValid(); the node outlives the matcher.
    EventMatcher(const Node &node, const EventQuery &query);

    bool matches(const NodeEvent &event) const;

private:
    struct BoundTerm
    {
        QueryTerm::Field field;
        bool negated;
        qint64 number;
        QSet<qint32> tasks;      // task ids whose names match
        QSet<qint32> hubs;       // local hub ids whose names match
        QSet<qint32> services;   // service ids whose names match
        QSet<qint32> types;      // event type codes whose names match
    };

    bool matchesTerm(const BoundTerm &term, const NodeEvent &event) const;
    bool addressesHub(const NodeEvent &event) const;
    bool carriesService(const NodeEvent &event) const;

    qint32 m_nodeId;
    QSet<qint32> m_hubServices;   // service ids whose requests address a hub
    QList<BoundTerm> m_terms;
};

enum class FindDirection { Next, Previous };

struct FindResult
{
    int row = -1;          // -1: nothing found
    bool wrapped = false;  // the search went past the end (or start) of the list
};

// Searches the list's rows from the row after (Next) or before (Previous)
// the given one, wrapping around once; a negative row starts at the first
// (Next) or last (Previous) row without counting as a wrap.
FindResult findEvent(const Node &node, const EventRows &rows, const EventMatcher &matcher, int fromRow,
                     FindDirection direction);
