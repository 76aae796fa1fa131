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

}
