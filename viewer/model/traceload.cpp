#include "traceload.h"

#include "eventlinescanner.h"

#include <QIODevice>
#include <QThread>

#include <deque>
#include <future>
#include <vector>

namespace {

using EventLineScanner::ScannedLines;

// A whole number of the reader's blocks, so that block ends fall where a
// block-by-block read puts them; large enough that a window's threads are
// started rarely, small enough that the windows ahead hold little memory.
constexpr std::size_t WindowBytes = 64 * std::size_t(TraceReader::BlockSize);
// Windows read and being scanned while the reader takes the one before them:
// enough to keep the scanning threads busy.
constexpr std::size_t WindowsAhead = 2;

// Reads up to size bytes, fewer only at the end of the file.
std::size_t readFull(QIODevice &file, char *into, std::size_t size, const TraceReader &reader)
{
    std::size_t total = 0;
    while (total < size) {
        const qint64 read = file.read(into + total, qint64(size - total));
        if (read < 0)
            throw TraceReader::unreadable(reader.fileName(), file.errorString());
        if (read == 0)
            break;
        total += std::size_t(read);
    }
    return total;
}

qint64 readInBlocks(QIODevice &file, TraceReader &reader)
{
    std::vector<char> block(static_cast<std::size_t>(TraceReader::BlockSize));
    qint64 total = 0;
    for (;;) {
        const std::size_t read = readFull(file, block.data(), block.size(), reader);
        if (read == 0)
            return total;
        total += qint64(read);
        reader.feed(block.data(), read);
    }
}

// One window of the file and the scan of its event lines. The scan reads the
// bytes: it is declared after them so that it ends before they go.
struct Window
{
    std::vector<char> bytes;
    std::future<ScannedLines> scanned;
};

}

qint64 TraceLoad::readWhole(QIODevice &file, TraceReader &reader, int threads)
{
    if (threads <= 0)
        threads = QThread::idealThreadCount();
    if (threads <= 1 || reader.parsing() == TraceParsing::ExpatOnly)
        return readInBlocks(file, reader);

    std::deque<Window> windows;
    qint64 total = 0;
    bool atEnd = false;
    bool startsLine = true;
    const auto readAhead = [&] {
        while (!atEnd && windows.size() < WindowsAhead) {
            Window window;
            window.bytes.resize(WindowBytes);
            const std::size_t read = readFull(file, window.bytes.data(), WindowBytes, reader);
            atEnd = read < WindowBytes;
            if (read == 0)
                return;
            window.bytes.resize(read);
            total += qint64(read);
            window.scanned = std::async(std::launch::async, [bytes = window.bytes.data(), read, startsLine, threads] {
                return EventLineScanner::scanInPieces(bytes, read, startsLine, threads);
            });
            startsLine = window.bytes.back() == '\n';
            windows.push_back(std::move(window));
        }
    };
    readAhead();
    while (!windows.empty()) {
        Window window = std::move(windows.front());
        windows.pop_front();
        readAhead();
        const ScannedLines scanned = window.scanned.get();
        reader.feed(window.bytes.data(), window.bytes.size(), scanned);
    }
    return total;
}
