/*
 * The node trace file: XML declaration, the node's entities file copied
 * verbatim, the service table, the counter frequencies and one line per
 * trace event. The functions write to a stream the caller opened in binary
 * mode; the line end is explicit so the text is the same on every host.
 */
#ifndef HOSTSERVICES_TRACE_FILE_WRITER_H
#define HOSTSERVICES_TRACE_FILE_WRITER_H

#include <stdio.h>

#include "fennic/L1_types.h"

/* The kernel's service names, indexed by L1_ServiceID, ended by NULL. */
extern const char *const Ths_ServiceNames[];
/* The line end of trace files written on this host: CR LF on Windows, LF elsewhere. */
extern const char Ths_LineEnd[];

/* Line 1, the XML declaration. Any caller; out open for writing.
 * RC_FAIL when out or lineEnd is NULL or the write fails. */
L1_Status Ths_writeDeclaration_xml(FILE *out, const char *lineEnd);

/* Line 2: copies the entities stream byte for byte in blocks of at most
 * 1024 bytes. On a read error prints "Error copying header file" on console
 * and stops. Any caller; both streams open. RC_FAIL on a read or write error. */
L1_Status Ths_copyEntities(FILE *out, FILE *entities, FILE *console);

/* Lines 3 to 5: one service line per entry of serviceNames (NULL-ended),
 * its position as identifier. Any caller. */
L1_Status Ths_writeOutSIDs_xml(FILE *out, const char *const *serviceNames, unsigned indentationLevel,
                               const char *lineEnd);

/* Lines 6 to 8: the trace section with the frequencies and one event line
 * per element of events[0..count), in that order. events may be NULL when
 * count is 0. Any caller. */
L1_Status Ths_writeOutTraceLines_xml(FILE *out, uint32_t lowCounterHz, uint32_t highCounterHz,
                                     const L1_TraceEvent *events, uint32_t count, unsigned indentationLevel,
                                     const char *lineEnd);

/* Lines 3 to 9: services, trace section and the closing node tag. Any caller. */
L1_Status Ths_writeTraceTail(FILE *out, const char *const *serviceNames, uint32_t lowCounterHz,
                             uint32_t highCounterHz, const L1_TraceEvent *events, uint32_t count,
                             const char *lineEnd);

/* The whole file: lines 1 to 9; entities NULL when the node has no entities
 * file, which leaves out line 2. Any caller. */
L1_Status Ths_writeTraceFile(FILE *out, FILE *entities, FILE *console, const char *const *serviceNames,
                             uint32_t lowCounterHz, uint32_t highCounterHz, const L1_TraceEvent *events,
                             uint32_t count, const char *lineEnd);

#endif
