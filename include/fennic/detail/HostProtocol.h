/*
 * The host command word: the first big-endian 32-bit word of every stdio and
 * trace host message, and the fixed parts of the message layouts that client
 * and server share.
 */
#ifndef HOSTSERVICES_HOST_PROTOCOL_H
#define HOSTSERVICES_HOST_PROTOCOL_H

#include <stdint.h>

enum Shs_Command : uint32_t {
  SHS_GET_CHAR = 1,
  SHS_REPLY_GET_CHAR = 2,
  SHS_PUT_CHAR = 3,
  SHS_PUT_INT32 = 4,
  SHS_GET_INT32 = 5,
  SHS_REPLY_GET_INT32 = 6,
  SHS_PUT_FLOAT = 7,
  SHS_GET_FLOAT = 8,
  SHS_REPLY_GET_FLOAT = 9,
  SHS_PUT_STRING = 10,
  SHS_GET_STRING = 11,
  SHS_FILE_OPEN = 12,
  SHS_REPLY_FILE_OPEN = 13,
  SHS_FILE_CLOSE = 14,
  SHS_FILE_PUT_BUF = 15,
  SHS_FILE_GET_BUF = 16,
  ThsOpenSession_Command = 17,
  ThsOpenSession_Reply = 18,
  ThsCloseSession_Command = 19,
  ThsTraceData_Command = 20,
  /* Streaming: no host message; the open, its reply, the batches and the
   * close (ThsCloseSession_Command) travel on the stream's own TCP
   * connection to the server's stream listener. */
  ThsStreamOpen_Command = 21,
  ThsStreamOpen_Reply = 22,
  ThsTraceBatch_Command = 24
};

/* The answer port and the clients' resource sit right after the server's
 * input port on the server's node. */
#define SHS_OUTPUT_PORT_OFFSET 1u
#define SHS_RESOURCE_OFFSET 2u

/* Byte offsets and sizes fixed by the message layouts. */
#define SHS_COMMAND_SIZE 4u
/* Characters of text one SHS_PUT_STRING carries: 32 bytes less the command
 * word and the terminating zero. */
#define SHS_PUT_STRING_MAX_CHARS 27u
/* Text bytes in the first packet of a text or read answer, after the length. */
#define SHS_FIRST_ANSWER_BYTES 28u
/* File bytes in the first SHS_FILE_PUT_BUF packet, after command, handle and count. */
#define SHS_FIRST_WRITE_BYTES 20u
/* Longest mode SHS_FILE_OPEN can carry, in bytes 12 to 31. */
#define SHS_MAX_MODE_LENGTH 20u
/* The only float format code clients send. */
#define SHS_FLOAT_FORMAT_CODE 1u

/* Stream messages, all on the stream's connection. Open (16 bytes):
 * command, node, high and low counter frequency in Hz. Reply (8 bytes):
 * command, session, or THS_STREAM_REFUSED. Then batches (command, session, batch sequence number, running number of
 * the first entry, entry count, then the entries' four words each) and at
 * the end a close (8 bytes: command 19, session). */
#define THS_STREAM_OPEN_SIZE 16u
/* The session a refusal names: sessions count from 1. */
#define THS_STREAM_REFUSED 0u
#define THS_STREAM_SHORT_FRAME_SIZE 8u
#define THS_BATCH_HEADER_SIZE 20u
#define THS_BATCH_OFFSET_SEQUENCE 8u
#define THS_BATCH_OFFSET_FIRST_ENTRY 12u
#define THS_BATCH_OFFSET_COUNT 16u
#define THS_STREAM_ENTRY_SIZE 16u
/* Most entries one batch carries: 64 KiB of entries, the delivered ring's
 * whole content, so that a busy node ships with few sends and the server
 * writes with few large writes. */
#define THS_MAX_BATCH_ENTRIES 4096u
#define THS_MAX_BATCH_SIZE (THS_BATCH_HEADER_SIZE + THS_MAX_BATCH_ENTRIES * THS_STREAM_ENTRY_SIZE)

/* Trace host reply status byte. */
#define THS_STATUS_ACCEPTED 0u
#define THS_STATUS_REFUSED 1u

#endif
