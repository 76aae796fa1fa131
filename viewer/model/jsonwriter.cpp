/*
 * Implements JsonWriter's value output and the string escaping it shares with escapedString.
 * escape takes a put callback, so the same code can stream into the writer or append to a byte
 * array. key, number and string each call separate() first, so the comma rule lives in one place.
 */
#include "jsonwriter.h"

#include <QByteArray>
#include <QChar>

#include <charconv>
#include <cmath>

namespace {

char hexDigit(unsigned value)
{
    // Maps 0 to 15 to lowercase hex digits.
    return char(value < 10 ? '0' + value : 'a' + value - 10);
}

// Hands the quoted, escaped text to put(char), character by character, as
// QJsonDocument escapes it: quote, backslash and control characters
// escaped, everything else as UTF-8, and a lone surrogate (which has no
// UTF-8 form) as a \u escape.
template<typename Put>
void escape(QStringView text, Put put)
{
    put('"');
    const char16_t *at = text.utf16();
    const char16_t *const end = at + text.size();
    while (at != end) {
        const char16_t c = *at++;
        // ASCII characters that are printable and are neither a quote nor a backslash pass through
        // unchanged.
        if (c < 0x80) {
            if (c >= 0x20 && c != '"' && c != '\\') {
                put(char(c));
                continue;
            }
            put('\\');
            switch (c) {
            case '"': put('"'); break;
            case '\\': put('\\'); break;
            case '\b': put('b'); break;
            case '\f': put('f'); break;
            case '\n': put('n'); break;
            case '\r': put('r'); break;
            case '\t': put('t'); break;
            default:
                put('u');
                put('0');
                put('0');
                put(hexDigit(c >> 4));
                put(hexDigit(c & 0xf));
            }
        } else if (c < 0x800) {
            // These code units are written as two-byte UTF-8; for example, U+00E9 gives C3 A9.
            put(char(0xc0 | (c >> 6)));
            put(char(0x80 | (c & 0x3f)));
        } else if (!QChar::isSurrogate(c)) {
            put(char(0xe0 | (c >> 12)));
            put(char(0x80 | ((c >> 6) & 0x3f)));
            put(char(0x80 | (c & 0x3f)));
        } else if (QChar::isHighSurrogate(c) && at != end && QChar::isLowSurrogate(*at)) {
            const char32_t code = QChar::surrogateToUcs4(c, *at++);
            put(char(0xf0 | (code >> 18)));
            put(char(0x80 | ((code >> 12) & 0x3f)));
            put(char(0x80 | ((code >> 6) & 0x3f)));
            put(char(0x80 | (code & 0x3f)));
        } else {
            put('\\');
            put('u');
            for (int shift = 12; shift >= 0; shift -= 4)
                put(hexDigit((c >> shift) & 0xf));
        }
    }
    put('"');
}

}

void JsonWriter::key(QLatin1StringView name)
{
    separate();
    m_out.put('"');
    // The name is written without escaping; that is the precondition key() places on its callers.
    m_out.write(QByteArrayView(name.data(), name.size()));
    m_out.write("\":");
    m_afterKey = true;
}

void JsonWriter::number(double value)
{
    separate();
    // Infinity and NaN are written as null.
    if (std::isfinite(value))
        m_out.writeDouble(value);
    else
        m_out.write("null");
}

void JsonWriter::floatNumber(float value)
{
    char text[32];
    // to_chars gives the shortest text that reads back as the same float. Parsing that text as a
    // double gives, for 0.1f, the double 0.1 rather than 0.100000001490116.
    const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
    double asDouble = 0;
    std::from_chars(text, result.ptr, asDouble);
    number(asDouble);
}

void JsonWriter::string(QStringView text)
{
    separate();
    escape(text, [this](char c) { m_out.put(c); });
}

void JsonWriter::string(QLatin1StringView text)
{
    // The Latin-1 text is widened to UTF-16, so its characters above 0x7F are written as UTF-8.
    string(QStringView(QString(text)));
}

QByteArray JsonWriter::escapedString(QStringView text)
{
    QByteArray escaped;
    // The reserve covers the two quotes plus one byte per character; escapes and multi-byte
    // characters make the array grow.
    escaped.reserve(text.size() + 2);
    escape(text, [&escaped](char c) { escaped.append(c); });
    return escaped;
}
