/* The host server's file opening: the process's own file system, as named. */
#include "hostservices/HostFiles.h"

FILE *Shs_openHostFile(const char *name, const char *mode) { return fopen(name, mode); }
