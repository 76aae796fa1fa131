/* The node trace file's text, line by line. */
#include "hostservices/TraceFileWriter.h"

// Each name's position is the identifier Ths_writeOutSIDs_xml prints for it, so the order fixes
// the id-to-name mapping; the trailing nullptr is the only thing that stops that loop.
const char *const Ths_ServiceNames[] = {
    "L1_SID_START_TASK",   "L1_SID_SUSPEND_TASK",     "L1_SID_RESUME_TASK", "L1_SID_STOP_TASK",
    "L1_SID_ANY_PACKET",   "L1_SID_WAIT_TASK",        "L1_SID_AWAKE_TASK",  "L1_SID_RETURN",
    "L1_SID_SEND_TO_HUB",  "L1_SID_RECEIVE_FROM_HUB", "L1_SID_IOCTL_HUB",   "L1_CHANGE_PRIORITY",
    "L1_SID_CHANGE_PACKET_PRIORITY", nullptr};

#ifdef _WIN32
// The line end is written out explicitly and the trace file is opened "wb", so no stdio
// translation adds or strips a CR.
const char Ths_LineEnd[] = "\r\n";
#else
const char Ths_LineEnd[] = "\n";
#endif

/* Block size of the entities copy. */
static const size_t ENTITIES_BLOCK_SIZE = 1024;

/* One indentation level is a run of this many spaces. */
static const unsigned SPACES_PER_LEVEL = 4;

/* Writes the indentation for the level; out open for writing. */
static L1_Status indent(FILE *out, unsigned indentationLevel) {
  // Level n gives n*4 spaces (level 2 gives 8). The first failed fputc stops the run and reports
  // failure.
  for (unsigned i = 0; i < indentationLevel * SPACES_PER_LEVEL; ++i) {
    if (fputc(' ', out) == EOF) {
      return RC_FAIL;
    }
  }
  return RC_OK;
}

/* Writes one line: indentation, text, line end; out open for writing. */
static L1_Status writeLine(FILE *out, unsigned indentationLevel, const char *text, const char *lineEnd) {
  // The || chain stops at the first failed step, so the later parts are not attempted. Anything
  // already written stays in the stream.
  if (indent(out, indentationLevel) != RC_OK || fputs(text, out) == EOF || fputs(lineEnd, out) == EOF) {
    return RC_FAIL;
  }
  return RC_OK;
}

L1_Status Ths_writeDeclaration_xml(FILE *out, const char *lineEnd) {
  if (out == nullptr || lineEnd == nullptr) {
    return RC_FAIL;
  }
  return writeLine(out, 0, "<?xml version=\"1.0\" encoding=\"utf-8\" ?>", lineEnd);
}

L1_Status Ths_copyEntities(FILE *out, FILE *entities, FILE *console) {
  if (out == nullptr || entities == nullptr) {
    return RC_FAIL;
  }
  char block[ENTITIES_BLOCK_SIZE];
  // The loop ends on the first short read, which covers both end of file and a read error. ferror
  // below tells the two apart. A 2500-byte file reads 1024, 1024, 452 and stops; a 2048-byte file
  // needs a third fread that returns 0.
  for (;;) {
    size_t got = fread(block, 1, sizeof block, entities);
    // A write failure returns at once without the console message, which is printed only for read
    // errors.
    if (got > 0 && fwrite(block, 1, got, out) != got) {
      return RC_FAIL;
    }
    if (got < sizeof block) {
      break;
    }
  }
  if (ferror(entities)) {
    if (console != nullptr) {
      fputs("Error copying header file\n", console);
      fflush(console);
    }
    return RC_FAIL;
  }
  return RC_OK;
}

L1_Status Ths_writeOutSIDs_xml(FILE *out, const char *const *serviceNames, unsigned indentationLevel,
                               const char *lineEnd) {
  if (out == nullptr || serviceNames == nullptr || lineEnd == nullptr) {
    return RC_FAIL;
  }
  if (writeLine(out, indentationLevel, "<services>", lineEnd) != RC_OK) {
    return RC_FAIL;
  }
  // The id is the array position in hex: entry 4 prints id="0x4" and entry 12 prints id="0xc".
  for (unsigned id = 0; serviceNames[id] != nullptr; ++id) {
    if (indent(out, indentationLevel + 1) != RC_OK ||
        fprintf(out, "<service id=\"0x%x\" name=\"%s\"/>%s", id, serviceNames[id], lineEnd) < 0) {
      return RC_FAIL;
    }
  }
  return writeLine(out, indentationLevel, "</services>", lineEnd);
}

/* ---- Event lines, formatted without stdio: the streams write millions of
 * them per second. */

static char *appendText(char *at, const char *text) {
  // The text is copied without its terminating zero and without a bound. The returned end position
  // lets calls chain.
  while (*text != '\0') {
    *at++ = *text++;
  }
  return at;
}

/* Digits of a 32-bit number in any base this file writes: 10 in decimal. */
static const unsigned MAX_DIGITS = 10;
static const uint32_t DECIMAL = 10;
static const uint32_t HEXADECIMAL = 16;

/* "%u" or "%x": value in base, most significant digit first, no leading zeros. */
static char *appendNumber(char *at, uint32_t value, uint32_t base) {
  // Indexed by the remainder, so this covers bases up to 16, with lowercase hex.
  static const char digitText[] = "0123456789abcdef";
  char digits[MAX_DIGITS];
  unsigned count = 0;
  // The do-while makes 0 produce "0". Digits are collected least significant first, then copied
  // back reversed: 305 collects 5,0,3 and writes "305". 4294967295 is 10 digits, which fills
  // MAX_DIGITS exactly.
  do {
    digits[count++] = digitText[value % base];
    value /= base;
  } while (value != 0);
  while (count > 0) {
    *at++ = digits[--count];
  }
  return at;
}

// Writes no terminating zero and checks no bound; out must hold the whole line. The length comes
// from the pointer difference.
size_t Ths_formatEventLine(char *out, const L1_TraceEvent *event, unsigned indentationLevel, const char *lineEnd) {
  char *at = out;
  for (unsigned i = 0; i < indentationLevel * SPACES_PER_LEVEL; ++i) {
    *at++ = ' ';
  }
  // The low byte of param0 is read as a signed 8-bit type; its upper 24 bits are lowCounter
  // (below). For param0 0x000123FE the type is -2 and lowCounter is 0x123, printed as 291.
  const int type = static_cast<int8_t>(static_cast<uint8_t>(event->param0 & 0xFFu));
  at = appendText(at, "<event type=\"");
  if (type < 0) {
    *at++ = '-';
  }
  // The sign is written separately, and the magnitude is taken in int, so -128 becomes 128 without
  // overflow.
  at = appendNumber(at, static_cast<uint32_t>(type < 0 ? -type : type), DECIMAL);
  at = appendNumber(appendText(at, "\" lowCounter=\""), event->param0 >> 8, DECIMAL);
  at = appendNumber(appendText(at, "\" highCounter=\""), event->param1, DECIMAL);
  at = appendNumber(appendText(at, "\" param1=\"0x"), event->param2, HEXADECIMAL);
  at = appendNumber(appendText(at, "\" param2=\"0x"), event->param3, HEXADECIMAL);
  at = appendText(appendText(at, "\" />"), lineEnd);
  return static_cast<size_t>(at - out);
}

/* Writes the event line of one trace element; out open for writing. */
static L1_Status writeEventLine(FILE *out, const L1_TraceEvent *event, unsigned indentationLevel,
                                const char *lineEnd) {
  // The formatter trusts its buffer, so THS_MAX_EVENT_LINE has to cover the longest line at the
  // indentation used.
  char line[THS_MAX_EVENT_LINE];
  const size_t length = Ths_formatEventLine(line, event, indentationLevel, lineEnd);
  // A short fwrite counts as failure.
  return fwrite(line, 1, length, out) == length ? RC_OK : RC_FAIL;
}

L1_Status Ths_writeTraceStart_xml(FILE *out, uint32_t lowCounterHz, uint32_t highCounterHz, unsigned indentationLevel,
                                  const char *lineEnd) {
  if (out == nullptr || lineEnd == nullptr) {
    return RC_FAIL;
  }
  if (indent(out, indentationLevel) != RC_OK ||
      fprintf(out, "<trace lowCounterHz=\"%u\" highCounterHz=\"%u\" >%s", static_cast<unsigned>(lowCounterHz),
              static_cast<unsigned>(highCounterHz), lineEnd) < 0) {
    return RC_FAIL;
  }
  return RC_OK;
}

L1_Status Ths_writeEventLines_xml(FILE *out, const L1_TraceEvent *events, uint32_t count, unsigned indentationLevel,
                                  const char *lineEnd) {
  // events may be nullptr only when count is 0, in which case the loop never reads it.
  if (out == nullptr || lineEnd == nullptr || (events == nullptr && count > 0)) {
    return RC_FAIL;
  }
  for (uint32_t i = 0; i < count; ++i) {
    if (writeEventLine(out, &events[i], indentationLevel, lineEnd) != RC_OK) {
      return RC_FAIL;
    }
  }
  return RC_OK;
}

L1_Status Ths_writeOutTraceLines_xml(FILE *out, uint32_t lowCounterHz, uint32_t highCounterHz,
                                     const L1_TraceEvent *events, uint32_t count, unsigned indentationLevel,
                                     const char *lineEnd) {
  // Event lines go one level deeper than their trace tag. Called from Ths_writeTraceTail at level
  // 1, the trace tag gets 4 spaces and each event 8.
  if (Ths_writeTraceStart_xml(out, lowCounterHz, highCounterHz, indentationLevel, lineEnd) != RC_OK ||
      Ths_writeEventLines_xml(out, events, count, indentationLevel + 1, lineEnd) != RC_OK) {
    return RC_FAIL;
  }
  return writeLine(out, indentationLevel, "</trace>", lineEnd);
}

L1_Status Ths_writeTraceTail(FILE *out, const char *const *serviceNames, uint32_t lowCounterHz,
                             uint32_t highCounterHz, const L1_TraceEvent *events, uint32_t count,
                             const char *lineEnd) {
  // Both sections sit at level 1. Only the closing </node> is written here; no function in this
  // file writes an opening node tag.
  if (Ths_writeOutSIDs_xml(out, serviceNames, 1, lineEnd) != RC_OK ||
      Ths_writeOutTraceLines_xml(out, lowCounterHz, highCounterHz, events, count, 1, lineEnd) != RC_OK) {
    return RC_FAIL;
  }
  return writeLine(out, 0, "</node>", lineEnd);
}

// Closes a trace section left open after Ths_writeTraceStart_xml at level 1 and
// Ths_writeEventLines_xml at level 2, then closes the node.
L1_Status Ths_writeTraceEnd(FILE *out, const char *lineEnd) {
  if (out == nullptr || lineEnd == nullptr || writeLine(out, 1, "</trace>", lineEnd) != RC_OK) {
    return RC_FAIL;
  }
  return writeLine(out, 0, "</node>", lineEnd);
}

L1_Status Ths_writeTraceFile(FILE *out, FILE *entities, FILE *console, const char *const *serviceNames,
                             uint32_t lowCounterHz, uint32_t highCounterHz, const L1_TraceEvent *events,
                             uint32_t count, const char *lineEnd) {
  // Only a failed declaration stops early. A failed entities copy still lets the tail be written,
  // and the result reports either failure.
  if (Ths_writeDeclaration_xml(out, lineEnd) != RC_OK) {
    return RC_FAIL;
  }
  L1_Status copied = RC_OK;
  if (entities != nullptr) {
    copied = Ths_copyEntities(out, entities, console);
  }
  const L1_Status tail = Ths_writeTraceTail(out, serviceNames, lowCounterHz, highCounterHz, events, count, lineEnd);
  return (copied == RC_OK && tail == RC_OK) ? RC_OK : RC_FAIL;
}
