/*
 * Parses attribute text into 32-bit values in two stages. The shared parse template walks the text
 * once, collecting sign, base and a saturated magnitude, and one of three converters then
 * range-checks that magnitude for the requested type. The two public overloads per type differ
 * only in how the end is found: the view's end pointer or the terminating null, passed in as the
 * AtEnd functor. Any parse failure leaves ok false, which every converter turns into 0.
 */
#include "numbertext.h"

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Non-digits map to 99, above every base, so the digit >= base test in parse rejects them along
// with digits too large for the base, such as '8' in octal or 'a' in decimal.
int digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 99;
}

struct Parsed
{
    bool ok = false;
    bool negative = false;
    quint64 magnitude = 0;
};

// Where a text ends: at a given pointer, or at its terminating null.
struct EndsAt
{
    const char *end;
    bool operator()(const char *p) const { return p == end; }
};

struct EndsAtNull
{
    bool operator()(const char *p) const { return *p == 0; }
};

// Reads sign and magnitude in one forward pass; a blank ends the number and
// only blanks may follow it. The magnitude saturates just above 32 bits so
// that callers can range-check without overflow.
template <typename AtEnd>
Parsed parse(const char *p, AtEnd atEnd)
{
    Parsed result;
    const auto stops = [&atEnd](const char *q) { return atEnd(q) || isBlank(*q); };
    while (!atEnd(p) && isBlank(*p))
        ++p;
    if (!atEnd(p) && (*p == '-' || *p == '+')) {
        result.negative = *p == '-';
        ++p;
    }
    int base = 10;
    // A lone "0" stays decimal because the character after it must not stop the number; "017"
    // reads as octal 15, while "0x" with nothing after it switches to base 16, finds no digits and
    // fails at the next check.
    if (!stops(p) && *p == '0' && !stops(p + 1)) {
        if (p[1] == 'x' || p[1] == 'X') {
            base = 16;
            p += 2;
        } else {
            base = 8;
            ++p;
        }
    }
    if (stops(p))
        return result;
    // Past 2^33 the magnitude stays pinned at 2^33, so it cannot wrap and every converter still
    // rejects it; "99999999999" ends as 8589934592 and reads as 0.
    constexpr quint64 limit = quint64(1) << 33;
    for (; !stops(p); ++p) {
        const int digit = digitValue(*p);
        if (digit >= base)
            return result;
        result.magnitude = result.magnitude * base + digit;
        if (result.magnitude > limit)
            result.magnitude = limit;
    }
    // Trailing blanks are accepted, but anything else after a blank fails, so "12 3" reads as 0.
    for (; !atEnd(p); ++p) {
        if (!isBlank(*p))
            return result;
    }
    result.ok = true;
    return result;
}

Parsed parse(QByteArrayView text)
{
    return parse(text.data(), EndsAt{text.data() + text.size()});
}

Parsed parse(NumberText::Terminated text)
{
    return parse(text.text, EndsAtNull{});
}

qint32 int32Of(const Parsed &p)
{
    if (!p.ok)
        return 0;
    // The negative limit is 2^31 so that "-2147483648" still reads as the smallest qint32.
    if (p.negative)
        return p.magnitude <= quint64(1) << 31 ? qint32(-qint64(p.magnitude)) : 0;
    return p.magnitude <= quint64(0x7FFFFFFF) ? qint32(p.magnitude) : 0;
}

quint32 uint32Of(const Parsed &p)
{
    // Minus zero reads as 0; any other negative value fails.
    if (!p.ok || (p.negative && p.magnitude != 0))
        return 0;
    return p.magnitude <= quint64(0xFFFFFFFF) ? quint32(p.magnitude) : 0;
}

qint32 word32Of(const Parsed &p)
{
    // Values from 2^31 to 2^32-1 keep their bit pattern, so "0x80000000" reads as -2147483648;
    // negatives and failures fall back to the signed rules.
    if (p.ok && !p.negative && p.magnitude <= quint64(0xFFFFFFFF))
        return qint32(quint32(p.magnitude));
    return int32Of(p);
}

}

namespace NumberText {

qint32 toInt32(QByteArrayView text)
{
    return int32Of(parse(text));
}

quint32 toUInt32(QByteArrayView text)
{
    return uint32Of(parse(text));
}

qint32 toWord32(QByteArrayView text)
{
    return word32Of(parse(text));
}

qint32 toInt32(Terminated text)
{
    return int32Of(parse(text));
}

quint32 toUInt32(Terminated text)
{
    return uint32Of(parse(text));
}

qint32 toWord32(Terminated text)
{
    return word32Of(parse(text));
}

}
