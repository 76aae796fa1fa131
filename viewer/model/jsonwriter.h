#pragma once

#include "streamwriter.h"

#include <QByteArray>
#include <QLatin1StringView>
#include <QStringView>
#include <QtGlobal>

// JSON written as it is produced, without a document tree: one value after
// the other into a StreamWriter, in the compact form of QJsonDocument
// (no blanks, strings escaped and numbers written as it writes them).
// Members come out in the order given: a caller that wants the text
// QJsonDocument would write gives each object's keys in ascending order.
class JsonWriter
{
public:
    explicit JsonWriter(StreamWriter &out) : m_out(out) {}

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }
    // The name of the next member; its value follows. Precondition: inside
    // an object, and the name needs no escaping (a name of the code).
    void key(QLatin1StringView name);

    void integer(qint64 number)
    {
        separate();
        m_out.writeInteger(number);
    }
    // Not finite: null, as JSON has no such number.
    void number(double value);
    // A float as the shortest text that reads back as the same float, taken
    // as a double: what a document of doubles holds for it.
    void floatNumber(float value);
    void boolean(bool value)
    {
        separate();
        m_out.write(value ? QByteArrayView("true") : QByteArrayView("false"));
    }
    void string(QStringView text);
    void string(QLatin1StringView text);
    // A value that is JSON already, as escapedString() gives a string.
    void raw(QByteArrayView json)
    {
        separate();
        m_out.write(json);
    }

    // A member, its name and then its value: the preconditions of key().
    void integer(QLatin1StringView name, qint64 number) { key(name); integer(number); }
    void number(QLatin1StringView name, double value) { key(name); number(value); }
    void floatNumber(QLatin1StringView name, float value) { key(name); floatNumber(value); }
    void boolean(QLatin1StringView name, bool value) { key(name); boolean(value); }
    void string(QLatin1StringView name, QStringView text) { key(name); string(text); }
    void string(QLatin1StringView name, QLatin1StringView text) { key(name); string(text); }

    // A string as a JSON value, quotes included: for a text written many
    // times, escaped once.
    static QByteArray escapedString(QStringView text);

    StreamWriter &out() { return m_out; }

private:
    // Before a value or a key: the comma that separates it from the one
    // before, except right after a key or at the start of a container.
    void separate()
    {
        if (m_afterKey)
            m_afterKey = false;
        else if (!m_first)
            m_out.put(',');
        m_first = false;
    }
    void open(char bracket)
    {
        separate();
        m_out.put(bracket);
        m_first = true;
    }
    void close(char bracket)
    {
        m_out.put(bracket);
        m_first = false;
    }

    StreamWriter &m_out;
    bool m_first = true;
    bool m_afterKey = false;
};
