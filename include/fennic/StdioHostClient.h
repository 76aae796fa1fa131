/**
 * @file
 * Stdio host client calls: console and file access through the stdio host
 * server whose input port is shs. Every call blocks the calling task until
 * its exchange is over, uses the task's own request packet and leaves its
 * DataSize at 0. Callable only from a task (not from interrupt code or the
 * kernel task). Results: RC_OK or RC_FAIL.
 *
 * The server serves one client's exchange at a time: a call waits without
 * limit for the server to take each message (and, for calls with an answer,
 * holds the server's lock, the resource hub after its two ports, for the
 * whole exchange), so a server that is busy or gone blocks the caller.
 */
#ifndef HOSTSERVICES_STDIO_HOST_CLIENT_H
#define HOSTSERVICES_STDIO_HOST_CLIENT_H

#include "fennic/L1_types.h"

/** @addtogroup host_console
 * @{ */

/** Prints one character.
 * @retval RC_OK sent. @retval RC_FAIL the send failed. */
L1_Status Shs_putChar_W(L1_HubID shs, char charValue);
/** Prints intValue: format 'o' octal, 'x' hexadecimal, anything else decimal.
 * @retval RC_OK sent. @retval RC_FAIL the send failed. */
L1_Status Shs_putInt_W(L1_HubID shs, int32_t intValue, char format);
/** Prints floatValue with prec decimals (low byte of prec).
 * @retval RC_OK sent. @retval RC_FAIL the send failed. */
L1_Status Shs_putFloat_W(L1_HubID shs, float floatValue, uint32_t prec);
/** Prints the zero-terminated text in pieces of up to 27 characters, holding
 * the server's lock so that other clients' text does not come between.
 * @retval RC_OK sent (an empty text sends nothing).
 * @retval RC_FAIL str is NULL, or a send failed (the pieces after it are not sent). */
L1_Status Shs_putString_W(L1_HubID shs, const char *str);
/** Reads one console character into *pChar.
 * @retval RC_OK read.
 * @retval RC_FAIL pChar is NULL, the exchange failed or the answer was not a
 *         character; *pChar is untouched. */
L1_Status Shs_getChar_W(L1_HubID shs, char *pChar);
/** Reads a decimal number from the console into *pInt.
 * @retval RC_OK read.
 * @retval RC_FAIL pInt is NULL, the exchange failed or the answer was not a
 *         number; *pInt is untouched. */
L1_Status Shs_getInt_W(L1_HubID shs, int32_t *pInt);
/** Reads a float from the console into *pFloat.
 * @retval RC_OK read.
 * @retval RC_FAIL pFloat is NULL, the exchange failed or the answer was not a
 *         float; *pFloat is untouched. */
L1_Status Shs_getFloat_W(L1_HubID shs, float *pFloat);
/** Reads one console line into pStr (maxLength bytes, zero included);
 * *pRealLength = the text's length including its zero. RC_OK whenever the
 * arguments are valid, even when the exchange failed (then *pRealLength is
 * untouched). Never stores more than maxLength bytes. The text keeps its
 * line feed when the line fitted.
 * @retval RC_OK the arguments were valid.
 * @retval RC_FAIL pStr or pRealLength is NULL or maxLength is 0; nothing sent. */
L1_Status Shs_getString_W(L1_HubID shs, uint32_t maxLength, char *pStr, uint32_t *pRealLength);

/** @} */

/** @addtogroup host_files
 * @{ */

/** Opens fileName with the C mode text (at most 20 characters); *fileHandle
 * receives the server's handle, 0 when the file could not be opened. The
 * file is opened by the host server, relative to its working directory.
 * @retval RC_OK opened; *fileHandle is not 0.
 * @retval RC_FAIL a pointer is NULL or mode too long (nothing sent), the
 *         exchange failed, or the server could not open it. */
L1_Status Shs_openFile_W(L1_HubID shs, const char *fileName, const char *mode, uint32_t *fileHandle);
/** Closes a file; RC_FAIL at once for handle 0.
 * @retval RC_OK sent. @retval RC_FAIL handle 0, or the send failed. */
L1_Status Shs_closeFile_W(L1_HubID shs, uint32_t fileHandle);
/** Writes toWrite bytes of buffer. The server reports no count, so
 * *pWritten is not written; it must still be given.
 * @retval RC_OK every piece was sent.
 * @retval RC_FAIL buffer or pWritten is NULL, or a send failed. */
L1_Status Shs_writeToFile_W(L1_HubID shs, uint32_t fileHandle, const void *buffer, uint32_t toWrite,
                            uint32_t *pWritten);
/** Reads up to toRead bytes into buffer; *reallyRead = the bytes stored
 * (fewer at the file's end).
 * @retval RC_OK read.
 * @retval RC_FAIL buffer or reallyRead is NULL, toRead is 0, or the exchange failed. */
L1_Status Shs_readFromFile_W(L1_HubID shs, uint32_t fileHandle, void *buffer, uint32_t toRead,
                             uint32_t *reallyRead);

/** @} */

#endif
