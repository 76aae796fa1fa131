#pragma once

#include <QByteArrayView>
#include <QtGlobal>

// Numbers in trace file attributes: surrounding blanks allowed, an optional
// sign, then "0x" for hexadecimal, a leading "0" for octal, otherwise decimal.
// Anything that is not such a number, or does not fit, reads as 0.
namespace NumberText {

qint32 toInt32(QByteArrayView text);
quint32 toUInt32(QByteArrayView text);

// A 32-bit word: accepts the whole unsigned range as well as negative values
// and returns the bit pattern as a signed number (0xFFFFFFFF reads as -1).
qint32 toWord32(QByteArrayView text);

// A null-terminated value as the streaming reader hands it over. Read with the
// same rules, without measuring its length first: the loader reads five of
// these per event.
struct Terminated
{
    const char *text;
};

qint32 toInt32(Terminated text);
quint32 toUInt32(Terminated text);
qint32 toWord32(Terminated text);

}
