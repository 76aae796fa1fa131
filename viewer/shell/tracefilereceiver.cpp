/*
 * Converts between a trace file path and the fixed-size, zero-padded message sent between
 * instances. Paths longer than MessageSize bytes are cut short.
 */
#include "tracefilereceiver.h"

QByteArray TraceFileReceiver::encodeMessage(const QByteArray &path)
{
    QByteArray message = path.left(MessageSize);
    message.append(MessageSize - message.size(), '\0');
    return message;
}

QString TraceFileReceiver::decodeMessage(const QByteArray &message)
{
    const QByteArray bounded = message.left(MessageSize);
    const qsizetype end = bounded.indexOf('\0');
    return QString::fromLocal8Bit(end < 0 ? bounded : bounded.left(end));
}
