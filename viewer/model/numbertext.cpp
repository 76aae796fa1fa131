#include "numbertext.h"

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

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

// Reads sign and magnitude; the magnitude saturates just above 32 bits so
// that callers can range-check without overflow.
Parsed parse(QByteArrayView text)
{
    Parsed result;
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    if (begin < end && (text[begin] == '-' || text[begin] == '+')) {
        result.negative = text[begin] == '-';
        ++begin;
    }
    int base = 10;
    if (end - begin >= 2 && text[begin] == '0' && (text[begin + 1] == 'x' || text[begin + 1] == 'X')) {
        base = 16;
        begin += 2;
    } else if (end - begin >= 2 && text[begin] == '0') {
        base = 8;
        ++begin;
    }
    if (begin == end)
        return result;
    constexpr quint64 limit = quint64(1) << 33;
    for (qsizetype i = begin; i < end; ++i) {
        const int digit = digitValue(text[i]);
        if (digit >= base)
            return result;
        result.magnitude = result.magnitude * base + digit;
        if (result.magnitude > limit)
            result.magnitude = limit;
    }
    result.ok = true;
    return result;
}

}

namespace NumberText {

qint32 toInt32(QByteArrayView text)
{
    const Parsed p = parse(text);
    if (!p.ok)
        return 0;
    if (p.negative)
        return p.magnitude <= quint64(1) << 31 ? qint32(-qint64(p.magnitude)) : 0;
    return p.magnitude <= quint64(0x7FFFFFFF) ? qint32(p.magnitude) : 0;
}

quint32 toUInt32(QByteArrayView text)
{
    const Parsed p = parse(text);
    if (!p.ok || (p.negative && p.magnitude != 0))
        return 0;
    return p.magnitude <= quint64(0xFFFFFFFF) ? quint32(p.magnitude) : 0;
}

qint32 toWord32(QByteArrayView text)
{
    const Parsed p = parse(text);
    if (p.ok && !p.negative && p.magnitude <= quint64(0xFFFFFFFF))
        return qint32(quint32(p.magnitude));
    return toInt32(text);
}

}
