/*
 * Stdio host client calls: console and file access through the stdio host
 * server whose input port is shs. Every call blocks the calling task until
 * its exchange is over, uses the task's own request packet and leaves its
 * DataSize at 0. Callable only from a task (not from interrupt code or the
 * kernel task). Results: RC_OK or RC_FAIL.
 */
#ifndef HOSTSERVICES_STDIO_HOST_CLIENT_H
#define HOSTSERVICES_STDIO_HOST_CLIENT_H

#include "fennic/L1_types.h"

/* Prints one character. */
L1_Status Shs_putChar_W(L1_HubID shs, char charValue);
/* Prints intValue: format 'o' octal, 'x' hexadecimal, anything else decimal. */
L1_Status Shs_putInt_W(L1_HubID shs, int32_t intValue, char format);
/* Prints floatValue with prec decimals (low byte of prec). */
L1_Status Shs_putFloat_W(L1_HubID shs, float floatValue, uint32_t prec);
/* Prints the zero-terminated text in pieces of up to 27 characters. */
L1_Status Shs_putString_W(L1_HubID shs, const char *str);
/* Reads one console character into *pChar. */
L1_Status Shs_getChar_W(L1_HubID shs, char *pChar);
/* Reads a decimal number from the console into *pInt. */
L1_Status Shs_getInt_W(L1_HubID shs, int32_t *pInt);
/* Reads a float from the console into *pFloat. */
L1_Status Shs_getFloat_W(L1_HubID shs, float *pFloat);
/* Reads one console line into pStr (maxLength bytes, zero included);
 * *pRealLength = the text's length including its zero. RC_OK whenever the
 * arguments are valid, even when the exchange failed (then *pRealLength is
 * untouched). Never stores more than maxLength bytes. */
L1_Status Shs_getString_W(L1_HubID shs, uint32_t maxLength, char *pStr, uint32_t *pRealLength);
/* Opens fileName with the C mode text (at most 20 characters); *fileHandle
 * receives the server's handle, 0 when the file could not be opened. */
L1_Status Shs_openFile_W(L1_HubID shs, const char *fileName, const char *mode, uint32_t *fileHandle);
/* Closes a file; RC_FAIL at once for handle 0. */
L1_Status Shs_closeFile_W(L1_HubID shs, uint32_t fileHandle);
/* Writes toWrite bytes of buffer. The server reports no count, so
 * *pWritten is not written; it must still be given. */
L1_Status Shs_writeToFile_W(L1_HubID shs, uint32_t fileHandle, const void *buffer, uint32_t toWrite,
                            uint32_t *pWritten);
/* Reads up to toRead bytes into buffer; *reallyRead = the bytes stored. */
L1_Status Shs_readFromFile_W(L1_HubID shs, uint32_t fileHandle, void *buffer, uint32_t toRead,
                             uint32_t *reallyRead);

#endif
