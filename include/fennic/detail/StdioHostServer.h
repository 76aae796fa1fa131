/**
 * @file
 * The stdio host server: lends the console and the file system of its
 * process to client tasks of any node, and hosts the trace host server.
 * One message, with all its continuation packets, is served at a time.
 */
#ifndef HOSTSERVICES_STDIO_HOST_SERVER_H
#define HOSTSERVICES_STDIO_HOST_SERVER_H

#include <stdio.h>

#include "fennic/L1_types.h"

/** @addtogroup host_server
 * @{ */

/** Files clients may hold open at once. A fixed table keeps lookup of a
 * client's handle a bounded scan and caps what clients can make the server
 * hold; 64 is far above what the node programs of this system open. */
#define SHS_MAX_OPEN_FILES 64u

/** One open client file. Handle 0 marks a free slot. */
typedef struct Shs_OpenFile {
  uint32_t Handle;  /**< The handle clients name the file by; 0: free slot. */
  FILE *Stream;     /**< The open file. */
} Shs_OpenFile;

/** A server's state. */
typedef struct Shs_Server {
  L1_HubID StdioServerPort;   /**< P: client requests and continuation packets. */
  L1_HubID ServerOutputPort;  /**< P + 1: answers. */
  L1_IndexedList ClientSessions;  /**< Open trace sessions. */
  Shs_OpenFile Files[SHS_MAX_OPEN_FILES];  /**< Open client files. */
  uint32_t LastHandle;  /**< Handles count up from here, skipping 0 and those in use. */
  FILE *ConsoleIn;      /**< What console reads read from. */
  FILE *ConsoleOut;     /**< What console prints go to. */
} Shs_Server;

/** Prepares a server for input port P with an empty file table and session
 * table. consoleIn and consoleOut stand for the console (stdin and stdout in
 * the node program). Called once by the server task, or by a test. */
void Shs_initServer(Shs_Server *server, L1_HubID stdioServerPort, FILE *consoleIn, FILE *consoleOut);

/** Serves one message that has just been received into packet from P: reads
 * the command, receives its continuation packets from P and sends its
 * answers to P + 1, all on packet. Called only by the server task (or a test
 * driving it), with packet being the task's request packet. */
void Shs_handleMessage(Shs_Server *server, L1_Packet *packet);

/** Receives messages from P and serves them, for ever. Server task only. */
void Shs_serveForever(Shs_Server *server, L1_Packet *packet);

/** Closes every client file and discards every open trace session, leaving
 * the server as after Shs_initServer. For a server whose task ends (tests). */
void Shs_shutdownServer(Shs_Server *server);

/** The server task's entry point; arguments carry P as an integer. Never
 * returns. The node configures three hubs for it: port P (requests), port
 * P + 1 (answers) and resource P + 2 (one client's exchange at a time). */
void StdioHostServerEntryPoint(L1_TaskArguments arguments);

/** @} */

#endif
