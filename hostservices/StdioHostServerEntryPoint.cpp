/* The stdio host server task: marks the console and serves for ever. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "hostservices/EntitiesFile.h"
#include "fennic/detail/StdioHostServer.h"
#include "fennic/L1_kernel_api.h"
#include "fennic/detail/L1_win32_api.h"

/* The console title the server reads back and extends: 255 characters and
 * the zero. */
static const size_t TITLE_SIZE = 256;
static const char TITLE_PREFIX[] = "STDIO Host Server -";

/* Prefixes the console's title so the window shows it hosts the server. */
static void markConsole(void) {
  char previous[TITLE_SIZE] = {0};
  GetConsoleTitleA(previous, static_cast<DWORD>(sizeof previous));
  char title[sizeof TITLE_PREFIX + TITLE_SIZE];
  snprintf(title, sizeof title, "%s%s", TITLE_PREFIX, previous);
  SetConsoleTitleA(title);
}

/* Tells the trace host server where this program lies, for the entities
 * files that come with it. Without a path it looks in the working directory
 * only. */
static void locateProgram(void) {
  static char directory[THS_ENTITIES_PATH_SIZE];
  const DWORD length = GetModuleFileNameA(NULL, directory, static_cast<DWORD>(sizeof directory));
  if (length == 0 || length >= sizeof directory) {
    return;
  }
  /* Windows separates with either slash. */
  char *end = strrchr(directory, '/');
  char *backslash = strrchr(directory, '\\');
  if (backslash != NULL && (end == NULL || backslash > end)) {
    end = backslash;
  }
  if (end == NULL) {
    return;
  }
  *end = '\0';
  Ths_setProgramDirectory(directory);
}

void StdioHostServerEntryPoint(L1_TaskArguments arguments) {
  /* One server per node: its state lives as long as the task. */
  static Shs_Server server;
  markConsole();
  locateProgram();
  Shs_initServer(&server, static_cast<L1_HubID>(reinterpret_cast<uintptr_t>(arguments)), stdin, stdout);
  Shs_serveForever(&server, L1_CurrentTaskCR->RequestPacket);
}
