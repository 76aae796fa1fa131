#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <algorithm>
#include <memory>

class QIODevice;

// Text for a device, collected into one block and handed on whenever the
// block is full: an export of any size holds one block in memory. The first
// failed write is remembered, and nothing more is written after it.
class StreamWriter
{
public:
    // Large enough that the device's write calls cost nothing next to the
    // formatting; small next to anything loaded.
    static constexpr qsizetype BlockSize = 256 * 1024;

    // Precondition: the device is open for writing and outlives the writer.
    explicit StreamWriter(QIODevice &device);
    // Hands on what is left (see flush).
    ~StreamWriter();

    StreamWriter(const StreamWriter &) = delete;
    StreamWriter &operator=(const StreamWriter &) = delete;

    void write(QByteArrayView text)
    {
        if (text.size() <= m_end - m_used) {
            std::copy(text.begin(), text.end(), m_used);
            m_used += text.size();
        } else {
            writeLarge(text);
        }
    }
    void put(char c)
    {
        if (m_used == m_end)
            handOn();
        *m_used++ = c;
    }
    // Decimal, as QByteArray::number writes it.
    void writeInteger(qint64 value);
    // The shortest text that reads back as the same double, as
    // QByteArray::number(value, 'g', QLocale::FloatingPointShortest) writes it.
    void writeDouble(double value);

    // Hands the collected text to the device. Returns whether every write
    // so far succeeded.
    bool flush();
    bool ok() const { return !m_failed; }

private:
    // Room for the longest number writeInteger produces.
    static constexpr qsizetype NumberRoom = 24;

    void handOn();
    void writeLarge(QByteArrayView text);

    QIODevice &m_device;
    std::unique_ptr<char[]> m_block;
    char *m_used;
    char *m_end;
    bool m_failed = false;
};
