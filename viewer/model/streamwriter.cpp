/*
 * Buffers text in one fixed block and writes it to the device when the block is full, on flush, or
 * on destruction; a failed device write sets a flag that drops every later write.
 */
#include "streamwriter.h"

#include <QByteArray>
#include <QIODevice>
#include <QLocale>

#include <charconv>

StreamWriter::StreamWriter(QIODevice &device)
    : m_device(device), m_block(new char[std::size_t(BlockSize)]), m_used(m_block.get()), m_end(m_used + BlockSize)
{
}

StreamWriter::~StreamWriter()
{
    flush();
}

void StreamWriter::handOn()
{
    const qsizetype size = m_used - m_block.get();
    if (!m_failed && size > 0 && m_device.write(m_block.get(), size) != size)
        m_failed = true;
    m_used = m_block.get();
}

void StreamWriter::writeLarge(QByteArrayView text)
{
    handOn();
    if (text.size() <= BlockSize) {
        write(text);
        return;
    }
    if (!m_failed && m_device.write(text.data(), text.size()) != text.size())
        m_failed = true;
}

void StreamWriter::writeInteger(qint64 value)
{
    // With NumberRoom bytes free, to_chars always has room for the 20 characters of the most
    // negative qint64.
    if (m_end - m_used < NumberRoom)
        handOn();
    m_used = std::to_chars(m_used, m_end, value).ptr;
}

void StreamWriter::writeDouble(double value)
{
    write(QByteArray::number(value, 'g', QLocale::FloatingPointShortest));
}

bool StreamWriter::flush()
{
    handOn();
    return !m_failed;
}
