#pragma once

#include "tracereader.h"

#include <QtGlobal>

class QIODevice;

// How a whole trace file is read: the reader's parsing, and how many threads
// scan its event lines (0: one per core; 1: the reading thread alone).
struct TraceLoadOptions
{
    TraceParsing parsing = TraceParsing::EventLines;
    int threads = 0;
};

namespace TraceLoad {

// Reads file from where it stands to its end into reader and returns the
// bytes read; throws the reader's message when the file cannot be read, and
// whatever the reader throws. The reader gets the bytes in the blocks a
// reader of BlockSize blocks would feed it, so it hands over the same content
// and the same messages however many threads scan.
//
// With more than one thread the file is read in windows: while the reader
// takes one window's content on the calling thread (the receiver of the
// content stays on it), the event lines of the windows after it are scanned
// on `threads` threads at once, a piece of the window each.
qint64 readWhole(QIODevice &file, TraceReader &reader, int threads);

}
