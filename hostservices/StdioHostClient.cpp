/*
 * Stdio host client calls. An exchange of more than one packet, or one with
 * an answer, holds the server's resource (P + 2) so that packets of two
 * clients never interleave and answers reach the client that asked.
 */
#include "fennic/StdioHostClient.h"

#include <string.h>

#include "hostservices/HostClientTransport.h"
#include "hostservices/HostMessage.h"
#include "hostservices/HostProtocol.h"
#include "fennic/L1_packet_api.h"

/* Message sizes and offsets of the client's requests. */
static const uint32_t OFFSET_ARG1 = 4;
static const uint32_t OFFSET_ARG2 = 8;
static const uint32_t OFFSET_OPEN_MODE = 12;
// The open mode and the first bytes written both follow the command word and two argument words: 4
// + 4 + 4 = 12.
static const uint32_t OFFSET_WRITE_DATA = 12;
// Float requests put a one-byte format code at 4, so the float's four bytes start at 5 and the
// decimals byte sits at 9, giving 10 bytes in all.
static const uint32_t OFFSET_FLOAT_VALUE = 5;
static const uint32_t OFFSET_FLOAT_DECIMALS = 9;
// Sizes count the command word. A char message is 4 + 1 bytes; an int message is 4 + 4 + 1 for the
// value and the format byte.
static const uint32_t PUT_CHAR_SIZE = 5;
static const uint32_t PUT_INT_SIZE = 9;
static const uint32_t PUT_FLOAT_SIZE = 10;
static const uint32_t GET_FLOAT_SIZE = 5;
// Close and get-string requests carry the command and one word; a file read request carries the
// command and two words.
static const uint32_t WORD_MESSAGE_SIZE = 8;
static const uint32_t GET_FILE_BUF_SIZE = 12;

static uint32_t minOf(uint32_t a, uint32_t b) { return a < b ? a : b; }

// A single packet that has no answer needs no lock. Any failed send maps to RC_FAIL.
L1_Status Shs_putChar_W(L1_HubID shs, char charValue) {
  L1_Packet *packet = Shs_requestPacket();
  Shs_startMessage(packet, SHS_PUT_CHAR, PUT_CHAR_SIZE);
  L1_Packet_setUINT8(packet, OFFSET_ARG1, static_cast<uint8_t>(charValue));
  return Shs_sendToServer(shs, packet) == RC_OK ? RC_OK : RC_FAIL;
}

L1_Status Shs_putInt_W(L1_HubID shs, int32_t intValue, char format) {
  L1_Packet *packet = Shs_requestPacket();
  Shs_startMessage(packet, SHS_PUT_INT32, PUT_INT_SIZE);
  // The int travels as its two's complement bit pattern. The server prints format 'o' as octal,
  // 'x' as hex and anything else as signed decimal.
  L1_Packet_setUINT32(packet, OFFSET_ARG1, static_cast<uint32_t>(intValue));
  L1_Packet_setUINT8(packet, OFFSET_ARG2, static_cast<uint8_t>(format));
  return Shs_sendToServer(shs, packet) == RC_OK ? RC_OK : RC_FAIL;
}

L1_Status Shs_putFloat_W(L1_HubID shs, float floatValue, uint32_t prec) {
  L1_Packet *packet = Shs_requestPacket();
  Shs_startMessage(packet, SHS_PUT_FLOAT, PUT_FLOAT_SIZE);
  L1_Packet_setUINT8(packet, OFFSET_ARG1, SHS_FLOAT_FORMAT_CODE);
  // The float's bytes are copied in host order rather than as a big-endian word; the server copies
  // them back the same way.
  memcpy(packet->Data + OFFSET_FLOAT_VALUE, &floatValue, sizeof floatValue);
  // Only the low byte of prec is sent, so a precision of 258 arrives as 2.
  L1_Packet_setUINT8(packet, OFFSET_FLOAT_DECIMALS, static_cast<uint8_t>(prec & 0xFFu));
  return Shs_sendToServer(shs, packet) == RC_OK ? RC_OK : RC_FAIL;
}

L1_Status Shs_closeFile_W(L1_HubID shs, uint32_t fileHandle) {
  // Handle 0 never names an open file, so the call fails without sending anything.
  if (fileHandle == 0) {
    return RC_FAIL;
  }
  L1_Packet *packet = Shs_requestPacket();
  Shs_startMessage(packet, SHS_FILE_CLOSE, WORD_MESSAGE_SIZE);
  L1_Packet_setUINT32(packet, OFFSET_ARG1, fileHandle);
  return Shs_sendToServer(shs, packet) == RC_OK ? RC_OK : RC_FAIL;
}

L1_Status Shs_putString_W(L1_HubID shs, const char *str) {
  if (str == nullptr) {
    return RC_FAIL;
  }
  L1_Packet *packet = Shs_requestPacket();
  // The lock is held across all pieces so that another client's packets cannot land between them.
  // An empty string sends nothing but still takes and gives back the lock.
  if (Shs_lockServer(shs, packet) != RC_OK) {
    return RC_FAIL;
  }
  L1_Status result = RC_OK;
  for (size_t remaining = strlen(str); remaining > 0 && result == RC_OK;) {
    const uint32_t piece = static_cast<uint32_t>(remaining < SHS_PUT_STRING_MAX_CHARS ? remaining
                                                                                       : SHS_PUT_STRING_MAX_CHARS);
    // The size counts the command word, the characters and one zero left by Shs_startMessage's
    // clearing. A 5-character piece, for example, gives 4 + 5 + 1 = 10.
    Shs_startMessage(packet, SHS_PUT_STRING, SHS_COMMAND_SIZE + piece + 1);
    memcpy(packet->Data + OFFSET_ARG1, str, piece);
    // The loop stops at the first failed send, and that failure becomes RC_FAIL after the unlock.
    result = Shs_sendToServer(shs, packet);
    str += piece;
    remaining -= piece;
  }
  Shs_unlockServer(shs, packet);
  return result == RC_OK ? RC_OK : RC_FAIL;
}

/* Locks the server, sends the request already built in packet and receives
 * the answer; when the answer carries the expected command, readAnswer takes
 * what it carries from packet. RC_OK when it did. The lock is given back on
 * every path where it was taken. */
template <typename ReadAnswer>
static L1_Status askServer(L1_HubID shs, L1_Packet *packet, uint32_t expectedReply, ReadAnswer readAnswer) {
  // The lock runs on this same packet and clears its DataSize, so the caller's built request is
  // saved first and put back once the lock is held.
  uint8_t request[L1_PACKET_DATA_SIZE];
  const uint32_t requestSize = packet->DataSize;
  memcpy(request, packet->Data, sizeof request);
  if (Shs_lockServer(shs, packet) != RC_OK) {
    return RC_FAIL;
  }
  memcpy(packet->Data, request, sizeof request);
  packet->DataSize = requestSize;
  L1_Status result = RC_FAIL;
  // A failed send skips the receive. An answer with another command leaves the caller's output
  // untouched and yields RC_FAIL.
  if (Shs_sendToServer(shs, packet) == RC_OK && Shs_receiveAnswer(shs, packet) == RC_OK &&
      Shs_readWord(packet, 0) == expectedReply) {
    readAnswer(packet);
    result = RC_OK;
  }
  Shs_unlockServer(shs, packet);
  return result;
}

L1_Status Shs_getChar_W(L1_HubID shs, char *pChar) {
  if (pChar == nullptr) {
    return RC_FAIL;
  }
  L1_Packet *packet = Shs_requestPacket();
  Shs_startMessage(packet, SHS_GET_CHAR, SHS_COMMAND_SIZE);
  // The character is the byte right after the reply's command word.
  return askServer(shs, packet, SHS_REPLY_GET_CHAR,
                   [pChar](const L1_Packet *answer) { *pChar = static_cast<char>(answer->Data[OFFSET_ARG1]); });
}

L1_Status Shs_getInt_W(L1_HubID shs, int32_t *pInt) {
  if (pInt == nullptr) {
    return RC_FAIL;
  }
  L1_Packet *packet = Shs_requestPacket();
  Shs_startMessage(packet, SHS_GET_INT32, SHS_COMMAND_SIZE);
  // The word at 4 is read big-endian and reinterpreted as signed.
  return askServer(shs, packet, SHS_REPLY_GET_INT32, [pInt](const L1_Packet *answer) {
    *pInt = static_cast<int32_t>(Shs_readWord(answer, OFFSET_ARG1));
  });
}

L1_Status Shs_getFloat_W(L1_HubID shs, float *pFloat) {
  if (pFloat == nullptr) {
    return RC_FAIL;
  }
  L1_Packet *packet = Shs_requestPacket();
  Shs_startMessage(packet, SHS_GET_FLOAT, GET_FLOAT_SIZE);
  // The server checks this format code before filling in the value. The float comes back as raw
  // host-order bytes at 4.
  L1_Packet_setUINT8(packet, OFFSET_ARG1, SHS_FLOAT_FORMAT_CODE);
  return askServer(shs, packet, SHS_REPLY_GET_FLOAT, [pFloat](const L1_Packet *answer) {
    memcpy(pFloat, answer->Data + OFFSET_ARG1, sizeof *pFloat);
  });
}

/* Copies up to count bytes from source to destination[offset..], never past limit. */
static void storeBounded(uint8_t *destination, uint64_t offset, uint32_t limit, const uint8_t *source,
                         uint32_t count) {
  // When offset already reaches limit, nothing is copied; otherwise the copy is cut at limit. For
  // example, offset 28, limit 40 and count 32 copy 12 bytes.
  if (offset < limit) {
    memcpy(destination + offset, source, minOf(count, limit - static_cast<uint32_t>(offset)));
  }
}

L1_Status Shs_getString_W(L1_HubID shs, uint32_t maxLength, char *pStr, uint32_t *pRealLength) {
  // A maxLength of 0 leaves no room even for the terminating zero.
  if (pRealLength == nullptr || pStr == nullptr || maxLength == 0) {
    return RC_FAIL;
  }
  L1_Packet *packet = Shs_requestPacket();
  if (Shs_lockServer(shs, packet) != RC_OK) {
    return RC_FAIL;
  }
  // The request is built after the lock because the lock clears the packet's size.
  Shs_startMessage(packet, SHS_GET_STRING, WORD_MESSAGE_SIZE);
  // maxLength is copied in host byte order, matching the server, which also reads it with memcpy.
  memcpy(packet->Data + OFFSET_ARG1, &maxLength, sizeof maxLength);
  if (Shs_sendToServer(shs, packet) == RC_OK && Shs_receiveAnswer(shs, packet) == RC_OK) {
    uint8_t *text = reinterpret_cast<uint8_t *>(pStr);
    // The first answer word is the text length including its zero; the rest of that packet holds
    // the first text bytes.
    const uint32_t length = Shs_readWord(packet, 0);
    /* A server sends no more than the buffer size it was given; the bound
     * keeps a faulty answer from writing past the caller's buffer. */
    const uint32_t limit = minOf(length, maxLength);
    *pRealLength = length;
    storeBounded(text, 0, limit, packet->Data + OFFSET_ARG1, SHS_FIRST_ANSWER_BYTES);
    if (length > SHS_FIRST_ANSWER_BYTES) {
      // This follows the server's count, with 28 first bytes and 32-byte packets. A length of 70
      // gives (70 - 28) / 32 + 1 = 2. The + 1 means an exact multiple still gets one more packet,
      // which the server also sends.
      const uint32_t continuations = (length - SHS_FIRST_ANSWER_BYTES) / L1_PACKET_DATA_SIZE + 1;
      for (uint32_t i = 0; i < continuations; ++i) {
        // A failed receive stops taking continuations, and the lock is still given back below.
        if (Shs_receiveAnswer(shs, packet) != RC_OK) {
          break;
        }
        // Continuation i lands at 28 + 32 * i, computed in 64 bits so the offset cannot wrap
        // before storeBounded's limit check.
        storeBounded(text, SHS_FIRST_ANSWER_BYTES + static_cast<uint64_t>(i) * L1_PACKET_DATA_SIZE, limit, packet->Data,
                     L1_PACKET_DATA_SIZE);
      }
    }
  }
  Shs_unlockServer(shs, packet);
  return RC_OK;
}

L1_Status Shs_openFile_W(L1_HubID shs, const char *fileName, const char *mode, uint32_t *fileHandle) {
  if (fileName == nullptr || mode == nullptr || fileHandle == nullptr) {
    return RC_FAIL;
  }
  const size_t modeLength = strlen(mode);
  const size_t nameLength = strlen(fileName);
  // A name longer than UINT32_MAX cannot be described by the 32-bit length word. A mode longer
  // than SHS_MAX_MODE_LENGTH would not fit the server's mode buffer.
  if (modeLength > SHS_MAX_MODE_LENGTH || nameLength > UINT32_MAX) {
    return RC_FAIL;
  }
  L1_Packet *packet = Shs_requestPacket();
  if (Shs_lockServer(shs, packet) != RC_OK) {
    return RC_FAIL;
  }
  // The header packet goes at full payload size: command, mode length, name length, then the mode
  // from offset 12.
  Shs_startMessage(packet, SHS_FILE_OPEN, L1_PACKET_DATA_SIZE);
  L1_Packet_setUINT32(packet, OFFSET_ARG1, static_cast<uint32_t>(modeLength));
  L1_Packet_setUINT32(packet, OFFSET_ARG2, static_cast<uint32_t>(nameLength));
  memcpy(packet->Data + OFFSET_OPEN_MODE, mode, modeLength);
  /* A failed send leaves the server short of packets: no answer will come,
   * so the call ends instead of waiting for one. */
  L1_Status result = Shs_sendToServer(shs, packet);
  // The name follows in payload-sized chunks; with 32-byte payloads, a 70-byte name goes as 32, 32
  // and 6 bytes. An empty name sends no chunks.
  for (size_t sent = 0; sent < nameLength && result == RC_OK; sent += L1_PACKET_DATA_SIZE) {
    const uint32_t chunk = static_cast<uint32_t>(
        nameLength - sent < L1_PACKET_DATA_SIZE ? nameLength - sent : L1_PACKET_DATA_SIZE);
    // Clearing keeps the previous chunk's bytes out of a short last chunk.
    memset(packet->Data, 0, L1_PACKET_DATA_SIZE);
    memcpy(packet->Data, fileName + sent, chunk);
    packet->DataSize = chunk;
    result = Shs_sendToServer(shs, packet);
  }
  if (result == RC_OK && Shs_receiveAnswer(shs, packet) == RC_OK &&
      Shs_readWord(packet, 0) == SHS_REPLY_FILE_OPEN) {
    *fileHandle = Shs_readWord(packet, OFFSET_ARG1);
    // The server answers handle 0 when it could not open the file, so 0 counts as failure.
    result = *fileHandle != 0 ? RC_OK : RC_FAIL;
  } else {
    result = RC_FAIL;
  }
  Shs_unlockServer(shs, packet);
  return result;
}

/* Locks the server and starts a file buffer message in packet: command,
 * message size, the file and the number of bytes. RC_FAIL, without the
 * lock, when the lock is refused. */
static L1_Status lockForFileBuffer(L1_HubID shs, L1_Packet *packet, uint32_t command, uint32_t size,
                                   uint32_t fileHandle, uint32_t byteCount) {
  // The lock comes first because it clears the packet; the message is then built on the emptied
  // packet.
  if (Shs_lockServer(shs, packet) != RC_OK) {
    return RC_FAIL;
  }
  Shs_startMessage(packet, command, size);
  L1_Packet_setUINT32(packet, OFFSET_ARG1, fileHandle);
  L1_Packet_setUINT32(packet, OFFSET_ARG2, byteCount);
  return RC_OK;
}

L1_Status Shs_writeToFile_W(L1_HubID shs, uint32_t fileHandle, const void *buffer, uint32_t toWrite,
                            uint32_t *pWritten) {
  if (buffer == nullptr || pWritten == nullptr) {
    return RC_FAIL;
  }
  const uint8_t *bytes = static_cast<const uint8_t *>(buffer);
  L1_Packet *packet = Shs_requestPacket();
  // The header packet is full size and carries up to SHS_FIRST_WRITE_BYTES data bytes after its
  // 12-byte header.
  if (lockForFileBuffer(shs, packet, SHS_FILE_PUT_BUF, L1_PACKET_DATA_SIZE, fileHandle, toWrite) != RC_OK) {
    return RC_FAIL;
  }
  // A toWrite of 0 still sends this one header packet with no data, which the server treats as
  // nothing to write.
  uint32_t sent = minOf(toWrite, SHS_FIRST_WRITE_BYTES);
  memcpy(packet->Data + OFFSET_WRITE_DATA, bytes, sent);
  L1_Status result = Shs_sendToServer(shs, packet);
  // The remaining bytes go in payload-sized chunks, the last one short, matching the count the
  // server took from the header.
  while (sent < toWrite && result == RC_OK) {
    const uint32_t chunk = minOf(toWrite - sent, L1_PACKET_DATA_SIZE);
    memset(packet->Data, 0, L1_PACKET_DATA_SIZE);
    memcpy(packet->Data, bytes + sent, chunk);
    packet->DataSize = chunk;
    result = Shs_sendToServer(shs, packet);
    sent += chunk;
  }
  Shs_unlockServer(shs, packet);
  return result == RC_OK ? RC_OK : RC_FAIL;
}

L1_Status Shs_readFromFile_W(L1_HubID shs, uint32_t fileHandle, void *buffer, uint32_t toRead,
                             uint32_t *reallyRead) {
  // A toRead of 0 is refused.
  if (reallyRead == nullptr || buffer == nullptr || toRead == 0) {
    return RC_FAIL;
  }
  uint8_t *bytes = static_cast<uint8_t *>(buffer);
  L1_Packet *packet = Shs_requestPacket();
  // A read request is only the header: command, handle and count, 12 bytes.
  if (lockForFileBuffer(shs, packet, SHS_FILE_GET_BUF, GET_FILE_BUF_SIZE, fileHandle, toRead) != RC_OK) {
    return RC_FAIL;
  }
  L1_Status result = RC_FAIL;
  if (Shs_sendToServer(shs, packet) == RC_OK && Shs_receiveAnswer(shs, packet) == RC_OK) {
    // The first answer word is the number of bytes the server read, which is 0 for an unknown
    // handle.
    const uint32_t count = Shs_readWord(packet, 0);
    /* The server reads no more than it was asked for; the bound keeps a
     * faulty answer inside the caller's buffer. */
    const uint32_t limit = minOf(count, toRead);
    *reallyRead = limit;
    storeBounded(bytes, 0, limit, packet->Data + OFFSET_ARG1, SHS_FIRST_ANSWER_BYTES);
    result = RC_OK;
    // Continuations are taken as far as the server's count goes, even past toRead, so that every
    // answer packet is drained; storeBounded drops whatever lies beyond limit.
    for (uint64_t received = SHS_FIRST_ANSWER_BYTES; received < count && result == RC_OK;
         received += L1_PACKET_DATA_SIZE) {
      // A failed receive ends the call with that status, and the lock is still given back below.
      result = Shs_receiveAnswer(shs, packet);
      if (result == RC_OK) {
        storeBounded(bytes, received, limit, packet->Data, L1_PACKET_DATA_SIZE);
      }
    }
  }
  Shs_unlockServer(shs, packet);
  return result;
}
