/*
 * The stdio host server's message handling. Every byte of a received packet
 * is client input: lengths, counts, offsets and handles are checked before
 * they touch memory or a stream.
 */
#include "fennic/detail/StdioHostServer.h"

#include <limits.h>
#include <string.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "hostservices/HostFiles.h"
#include "hostservices/HostMessage.h"
#include "hostservices/HostProtocol.h"
#include "hostservices/TraceHostServer.h"
#include "fennic/L1_list_api.h"
#include "fennic/L1_packet_api.h"

/* Layout offsets of the server's messages. */
static const uint32_t OFFSET_ARG1 = 4;   /* first argument after the command word */
static const uint32_t OFFSET_ARG2 = 8;
static const uint32_t OFFSET_OPEN_MODE = 12;
static const uint32_t OFFSET_WRITE_DATA = 12;
static const uint32_t OFFSET_FLOAT_VALUE = 5;
static const uint32_t OFFSET_FLOAT_DECIMALS = 9;
static const uint32_t REPLY_CHAR_SIZE = 5;
static const uint32_t REPLY_WORD_SIZE = 8;

/* Sizes in requests are the client's word, not a promise of data: a file
 * read's buffer starts at this size and doubles only while the file keeps
 * giving bytes (a console line grows with its characters), so memory follows
 * what is read, never what is asked. */
static const uint32_t FILE_READ_START_SIZE = 64u * 1024u;
/* Longest file name kept for opening: Windows' longest path, above Linux's
 * PATH_MAX. A longer name cannot be opened; its packets are still taken. */
static const uint32_t MAX_FILE_NAME_LENGTH = 32767;

/* Makes the packet's used bytes trustworthy: a DataSize beyond the payload
 * is cut to it and the bytes past DataSize, left over from earlier
 * messages, read as zero. */
static void clearUnusedBytes(L1_Packet *packet) {
  if (packet->DataSize > L1_PACKET_DATA_SIZE) {
    packet->DataSize = L1_PACKET_DATA_SIZE;
  }
  memset(packet->Data + packet->DataSize, 0, L1_PACKET_DATA_SIZE - packet->DataSize);
}

/* Receives the next packet from P into packet; server task only. A failed
 * receive leaves an empty packet. */
static L1_Status receiveFromClient(const Shs_Server *server, L1_Packet *packet) {
  packet->DataSize = 0;
  const L1_Status status =
      L1_buildAndInsertPacket(server->StdioServerPort, packet, L1_PORT_RECEIVE, L1_INFINITE_TIMEOUT);
  if (status != RC_OK) {
    packet->DataSize = 0;
  }
  clearUnusedBytes(packet);
  return status;
}

/* Sends the answer in packet to P + 1; server task only. */
static L1_Status sendAnswer(const Shs_Server *server, L1_Packet *packet) {
  const L1_Status status =
      L1_buildAndInsertPacket(server->ServerOutputPort, packet, L1_PORT_SEND, L1_INFINITE_TIMEOUT);
  packet->DataSize = 0;
  return status;
}

/* Clears the payload and sets the size of an answer about to be built. */
static void startAnswer(L1_Packet *packet, uint32_t dataSize) {
  memset(packet->Data, 0, L1_PACKET_DATA_SIZE);
  packet->DataSize = dataSize;
}

/* Bytes the packet carries from offset on. */
static uint32_t carriedFrom(const L1_Packet *packet, uint32_t offset) {
  return packet->DataSize > offset ? packet->DataSize - offset : 0;
}

static uint32_t minOf(uint32_t a, uint32_t b) { return a < b ? a : b; }

/* ---- File table ---------------------------------------------------------- */

/* The table slot holding handle, or NULL; 0 never names a file. */
static Shs_OpenFile *findFile(Shs_Server *server, uint32_t handle) {
  if (handle == 0) {
    return nullptr;
  }
  for (uint32_t i = 0; i < SHS_MAX_OPEN_FILES; ++i) {
    if (server->Files[i].Handle == handle) {
      return &server->Files[i];
    }
  }
  return nullptr;
}

/* A free table slot, or NULL when the table is full. */
static Shs_OpenFile *findFreeSlot(Shs_Server *server) {
  for (uint32_t i = 0; i < SHS_MAX_OPEN_FILES; ++i) {
    if (server->Files[i].Handle == 0) {
      return &server->Files[i];
    }
  }
  return nullptr;
}

/* The next handle: counts on from the last one, skipping 0 and handles in
 * use, so a closed handle is not given out again for a long time. */
static uint32_t takeHandle(Shs_Server *server) {
  do {
    ++server->LastHandle;
  } while (server->LastHandle == 0 || findFile(server, server->LastHandle) != nullptr);
  return server->LastHandle;
}

/* ---- Console ------------------------------------------------------------- */

/* Drops the rest of the console line after input that was not a number, so
 * the next read does not fail on the same text. */
static void discardLine(FILE *in) {
  int c;
  do {
    c = fgetc(in);
  } while (c != EOF && c != '\n');
}

/* Whether a float format code carries a value. */
static bool isValueFormat(uint8_t code) { return code == 1 || code == 2 || code == 4 || code == 5 || code == 6; }

static void getChar(Shs_Server *server, L1_Packet *packet) {
  const int c = fgetc(server->ConsoleIn);
  Shs_startMessage(packet, SHS_REPLY_GET_CHAR, REPLY_CHAR_SIZE);
  /* End of input answers character 0. */
  L1_Packet_setUINT8(packet, OFFSET_ARG1, c == EOF ? 0 : static_cast<uint8_t>(c));
  sendAnswer(server, packet);
}

static void putChar(Shs_Server *server, const L1_Packet *packet) {
  fputc(packet->Data[OFFSET_ARG1], server->ConsoleOut);
  fflush(server->ConsoleOut);
}

static void putInt(Shs_Server *server, const L1_Packet *packet) {
  const uint32_t value = Shs_readWord(packet, OFFSET_ARG1);
  const uint8_t format = packet->Data[OFFSET_ARG2];
  if (format == 'o') {
    fprintf(server->ConsoleOut, "%o", static_cast<unsigned>(value));
  } else if (format == 'x') {
    fprintf(server->ConsoleOut, "%x", static_cast<unsigned>(value));
  } else {
    fprintf(server->ConsoleOut, "%d", static_cast<int>(static_cast<int32_t>(value)));
  }
  fflush(server->ConsoleOut);
}

/* Reads one value from the console with format (a single conversion that
 * fits T); 0, with the rest of the line skipped, when the input holds none. */
template <typename T>
static T scanValue(FILE *in, const char *format) {
  T value = 0;
  if (fscanf(in, format, &value) != 1) {
    value = 0;
    discardLine(in);
  }
  return value;
}

static void getInt(Shs_Server *server, L1_Packet *packet) {
  const int value = scanValue<int>(server->ConsoleIn, "%d");
  Shs_startMessage(packet, SHS_REPLY_GET_INT32, REPLY_WORD_SIZE);
  L1_Packet_setUINT32(packet, OFFSET_ARG1, static_cast<uint32_t>(value));
  sendAnswer(server, packet);
}

static void putFloat(Shs_Server *server, const L1_Packet *packet) {
  float value = 0.0f;
  int decimals = 0;
  if (isValueFormat(packet->Data[OFFSET_ARG1])) {
    memcpy(&value, packet->Data + OFFSET_FLOAT_VALUE, sizeof value);
    decimals = packet->Data[OFFSET_FLOAT_DECIMALS];
  }
  fprintf(server->ConsoleOut, "%.*f", decimals, static_cast<double>(value));
  fflush(server->ConsoleOut);
}

static void getFloat(Shs_Server *server, L1_Packet *packet) {
  const float value = scanValue<float>(server->ConsoleIn, "%f");
  L1_Packet_setUINT32(packet, 0, SHS_REPLY_GET_FLOAT);
  if (isValueFormat(packet->Data[OFFSET_ARG1])) {
    Shs_startMessage(packet, SHS_REPLY_GET_FLOAT, REPLY_WORD_SIZE);
    memcpy(packet->Data + OFFSET_ARG1, &value, sizeof value);
  }
  sendAnswer(server, packet);
}

static void putString(Shs_Server *server, const L1_Packet *packet) {
  const uint8_t *text = packet->Data + OFFSET_ARG1;
  const size_t room = L1_PACKET_DATA_SIZE - OFFSET_ARG1;
  const void *end = memchr(text, 0, room);
  const size_t length = end != nullptr ? static_cast<size_t>(static_cast<const uint8_t *>(end) - text) : room;
  fwrite(text, 1, length, server->ConsoleOut);
  fflush(server->ConsoleOut);
}

/* Sends the text answer for text[0..length) followed by its zero:
 * L = length + 1, the first packet carrying up to 28 bytes, then
 * (L - 28) / 32 + 1 continuation packets when L > 28. */
static void sendTextAnswer(Shs_Server *server, L1_Packet *packet, const char *text, uint32_t length) {
  const uint32_t total = length + 1;
  Shs_startMessage(packet, total, L1_PACKET_DATA_SIZE);
  memcpy(packet->Data + OFFSET_ARG1, text, minOf(length, SHS_FIRST_ANSWER_BYTES));
  if (sendAnswer(server, packet) != RC_OK || total <= SHS_FIRST_ANSWER_BYTES) {
    return;
  }
  const uint32_t continuations = (total - SHS_FIRST_ANSWER_BYTES) / L1_PACKET_DATA_SIZE + 1;
  for (uint32_t i = 0; i < continuations; ++i) {
    const uint32_t start = SHS_FIRST_ANSWER_BYTES + i * L1_PACKET_DATA_SIZE;
    startAnswer(packet, L1_PACKET_DATA_SIZE);
    if (start < length) {
      memcpy(packet->Data, text + start, minOf(length - start, L1_PACKET_DATA_SIZE));
    }
    if (sendAnswer(server, packet) != RC_OK) {
      return;
    }
  }
}

/* Resizes buffer to size; false, buffer unchanged, when memory cannot be had. */
template <typename Buffer>
static bool resizeBuffer(Buffer &buffer, size_t size) {
  try {
    buffer.resize(size);
    return true;
  } catch (const std::bad_alloc &) {
    return false;
  }
}

/* Reads what fgets with a buffer of size maxChars + 1 would: up to maxChars
 * characters, the line feed included, stopping at it or at the end of input
 * (or where memory runs out). */
static std::string readConsoleLine(FILE *in, uint32_t maxChars) {
  std::string line;
  while (line.size() < maxChars) {
    const int c = fgetc(in);
    if (c == EOF || !resizeBuffer(line, line.size() + 1)) {
      break;
    }
    line.back() = static_cast<char>(c);
    if (c == '\n') {
      break;
    }
  }
  return line;
}

static void getString(Shs_Server *server, L1_Packet *packet) {
  uint32_t bufferSize = 0;
  memcpy(&bufferSize, packet->Data + OFFSET_ARG1, sizeof bufferSize);
  /* The client's buffer keeps one byte for the zero; a size of 0 or 1 reads
   * nothing. Lines are capped as fgets caps them, by an int size. */
  const uint32_t maxChars = bufferSize > 1 ? minOf(bufferSize, static_cast<uint32_t>(INT_MAX)) - 1 : 0;
  const std::string line = readConsoleLine(server->ConsoleIn, maxChars);
  /* The client sees the text up to its first zero byte. */
  const uint32_t length = static_cast<uint32_t>(strnlen(line.c_str(), line.size()));
  sendTextAnswer(server, packet, line.c_str(), length);
}

/* ---- Files --------------------------------------------------------------- */

/* Removes one line feed at the end of text. */
static void stripLineFeed(char *text) {
  const size_t length = strlen(text);
  if (length > 0 && text[length - 1] == '\n') {
    text[length - 1] = '\0';
  }
}

/* Opens a file for the client. The name packets are always taken from P,
 * whatever happens, so the next message starts where the client thinks. */
static void openFile(Shs_Server *server, L1_Packet *packet) {
  const uint32_t modeLength = Shs_readWord(packet, OFFSET_ARG1);
  const uint32_t nameLength = Shs_readWord(packet, OFFSET_ARG2);
  char mode[SHS_MAX_MODE_LENGTH + 1] = {0};
  memcpy(mode, packet->Data + OFFSET_OPEN_MODE,
         minOf(minOf(modeLength, SHS_MAX_MODE_LENGTH), carriedFrom(packet, OFFSET_OPEN_MODE)));

  std::string name;
  const bool nameFits = nameLength <= MAX_FILE_NAME_LENGTH;
  const bool haveName = nameFits && resizeBuffer(name, nameLength);
  if (nameFits && !haveName) {
    fputs("The malloc error on the Server side\n", server->ConsoleOut);
    fflush(server->ConsoleOut);
  }
  bool complete = true;
  const uint64_t packets = (static_cast<uint64_t>(nameLength) + L1_PACKET_DATA_SIZE - 1) / L1_PACKET_DATA_SIZE;
  for (uint64_t i = 0; i < packets; ++i) {
    if (receiveFromClient(server, packet) != RC_OK) {
      complete = false;
      break;
    }
    const uint64_t start = i * L1_PACKET_DATA_SIZE;
    const uint32_t chunk = static_cast<uint32_t>(
        nameLength - start < L1_PACKET_DATA_SIZE ? nameLength - start : L1_PACKET_DATA_SIZE);
    if (haveName) {
      memcpy(&name[start], packet->Data, chunk);
    }
  }

  uint32_t handle = 0;
  Shs_OpenFile *slot = findFreeSlot(server);
  if (haveName && complete && slot != nullptr) {
    stripLineFeed(mode);
    stripLineFeed(&name[0]);
    FILE *stream = Shs_openHostFile(name.c_str(), mode);
    if (stream != nullptr) {
      handle = takeHandle(server);
      slot->Handle = handle;
      slot->Stream = stream;
    }
  }

  Shs_startMessage(packet, SHS_REPLY_FILE_OPEN, REPLY_WORD_SIZE);
  L1_Packet_setUINT32(packet, OFFSET_ARG1, handle);
  sendAnswer(server, packet);
}

static void closeFile(Shs_Server *server, const L1_Packet *packet) {
  Shs_OpenFile *file = findFile(server, Shs_readWord(packet, OFFSET_ARG1));
  if (file != nullptr) {
    fclose(file->Stream);
    file->Stream = nullptr;
    file->Handle = 0;
  }
}

/* Writes what the client sends to its file. Only bytes a packet carries are
 * written; the continuation packets are taken even for an unknown handle. */
static void putFileBuf(Shs_Server *server, L1_Packet *packet) {
  Shs_OpenFile *file = findFile(server, Shs_readWord(packet, OFFSET_ARG1));
  FILE *stream = file != nullptr ? file->Stream : nullptr;
  uint32_t remaining = Shs_readWord(packet, OFFSET_ARG2);

  const uint32_t first = minOf(remaining, SHS_FIRST_WRITE_BYTES);
  if (stream != nullptr) {
    fwrite(packet->Data + OFFSET_WRITE_DATA, 1, minOf(first, carriedFrom(packet, OFFSET_WRITE_DATA)), stream);
  }
  remaining -= first;
  while (remaining > 0) {
    if (receiveFromClient(server, packet) != RC_OK) {
      break;
    }
    const uint32_t chunk = minOf(remaining, L1_PACKET_DATA_SIZE);
    if (stream != nullptr) {
      fwrite(packet->Data, 1, minOf(chunk, packet->DataSize), stream);
    }
    remaining -= chunk;
  }
  if (stream != nullptr) {
    fflush(stream);
  }
}

/* Reads what one fread of wanted bytes would, into a buffer that grows
 * while the file gives bytes: fewer than wanted at the end of the file, or
 * when memory runs out. */
static std::vector<uint8_t> readFromFile(FILE *stream, uint32_t wanted) {
  std::vector<uint8_t> bytes;
  size_t count = 0;
  while (count < wanted) {
    const size_t grown = bytes.empty() ? FILE_READ_START_SIZE : 2 * bytes.size();
    if (!resizeBuffer(bytes, std::min<size_t>(grown, wanted))) {
      break;
    }
    const size_t room = bytes.size() - count;
    const size_t got = fread(bytes.data() + count, 1, room, stream);
    count += got;
    if (got < room) {
      break;
    }
  }
  bytes.resize(count);
  return bytes;
}

/* Reads up to the wanted count from the client's file and sends it. An
 * unknown handle or a buffer that cannot be had answers 0 bytes. */
static void getFileBuf(Shs_Server *server, L1_Packet *packet) {
  Shs_OpenFile *file = findFile(server, Shs_readWord(packet, OFFSET_ARG1));
  const uint32_t wanted = Shs_readWord(packet, OFFSET_ARG2);
  const std::vector<uint8_t> buffer = file != nullptr ? readFromFile(file->Stream, wanted) : std::vector<uint8_t>();
  const uint32_t count = static_cast<uint32_t>(buffer.size());

  Shs_startMessage(packet, count, L1_PACKET_DATA_SIZE);
  if (count > 0) {
    memcpy(packet->Data + OFFSET_ARG1, buffer.data(), minOf(count, SHS_FIRST_ANSWER_BYTES));
  }
  if (sendAnswer(server, packet) == RC_OK) {
    for (uint64_t sent = SHS_FIRST_ANSWER_BYTES; sent < count; sent += L1_PACKET_DATA_SIZE) {
      const uint32_t chunk = minOf(count - static_cast<uint32_t>(sent), L1_PACKET_DATA_SIZE);
      startAnswer(packet, chunk);
      memcpy(packet->Data, buffer.data() + sent, chunk);
      if (sendAnswer(server, packet) != RC_OK) {
        break;
      }
    }
  }
}

/* ---- Server -------------------------------------------------------------- */

void Shs_initServer(Shs_Server *server, L1_HubID stdioServerPort, FILE *consoleIn, FILE *consoleOut) {
  server->StdioServerPort = stdioServerPort;
  server->ServerOutputPort = stdioServerPort + SHS_OUTPUT_PORT_OFFSET;
  L1_IndexedList_init(&server->ClientSessions);
  for (uint32_t i = 0; i < SHS_MAX_OPEN_FILES; ++i) {
    server->Files[i].Handle = 0;
    server->Files[i].Stream = nullptr;
  }
  server->LastHandle = 0;
  server->ConsoleIn = consoleIn;
  server->ConsoleOut = consoleOut;
}

void Shs_handleMessage(Shs_Server *server, L1_Packet *packet) {
  clearUnusedBytes(packet);
  switch (Shs_readWord(packet, 0)) {
    case SHS_GET_CHAR: getChar(server, packet); break;
    case SHS_PUT_CHAR: putChar(server, packet); break;
    case SHS_PUT_INT32: putInt(server, packet); break;
    case SHS_GET_INT32: getInt(server, packet); break;
    case SHS_PUT_FLOAT: putFloat(server, packet); break;
    case SHS_GET_FLOAT: getFloat(server, packet); break;
    case SHS_PUT_STRING: putString(server, packet); break;
    case SHS_GET_STRING: getString(server, packet); break;
    case SHS_FILE_OPEN: openFile(server, packet); break;
    case SHS_FILE_CLOSE: closeFile(server, packet); break;
    case SHS_FILE_PUT_BUF: putFileBuf(server, packet); break;
    case SHS_FILE_GET_BUF: getFileBuf(server, packet); break;
    case ThsOpenSession_Command:
      Ths_OpenSession(&server->ClientSessions, server->ServerOutputPort, packet, server->ConsoleOut);
      break;
    case ThsCloseSession_Command: Ths_CloseSession(&server->ClientSessions, packet); break;
    case ThsTraceData_Command: Ths_TraceData(&server->ClientSessions, packet, server->ConsoleOut); break;
    default: break;
  }
}

void Shs_serveForever(Shs_Server *server, L1_Packet *packet) {
  for (;;) {
    if (receiveFromClient(server, packet) == RC_OK) {
      Shs_handleMessage(server, packet);
    }
  }
}

void Shs_shutdownServer(Shs_Server *server) {
  for (uint32_t i = 0; i < SHS_MAX_OPEN_FILES; ++i) {
    if (server->Files[i].Handle != 0) {
      fclose(server->Files[i].Stream);
      server->Files[i].Stream = nullptr;
      server->Files[i].Handle = 0;
    }
  }
  Ths_destroyAllSessions(&server->ClientSessions);
}
