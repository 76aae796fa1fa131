/*
 * Where the trace host server finds a node's entities file
 * "Fennic_Node%u.entities": in the working directory, where it writes the
 * trace file; failing that beside the program (a build tree keeps them
 * there); failing that in the data directory the program was installed with,
 * THS_INSTALLED_ENTITIES_DIR relative to the program's directory.
 */
#ifndef HOSTSERVICES_ENTITIES_FILE_H
#define HOSTSERVICES_ENTITIES_FILE_H

#include <stdint.h>
#include <stdio.h>

/* Longest path looked up, the zero included: Linux's PATH_MAX, far above
 * Windows' MAX_PATH. A longer one is not tried. */
#define THS_ENTITIES_PATH_SIZE 4096u

/* Names the program's directory for the two later places; NULL (the start
 * value) leaves only the working directory. Call before the server serves;
 * the text must stay as long as the process. */
void Ths_setProgramDirectory(const char *directory);

/* The entities file of node nodeId, opened for binary reading at the first
 * place that has it, or NULL when none has. Server task only. */
FILE *Ths_openEntitiesFile(uint32_t nodeId);

#endif
