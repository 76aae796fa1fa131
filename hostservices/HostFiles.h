/*
 * The host server's one way into the file system of its process: client
 * files, trace files and entities files are all opened here. Keeping it in
 * a unit of its own lets a test build of the server confine where files go
 * by providing its own definition.
 */
#ifndef HOSTSERVICES_HOST_FILES_H
#define HOSTSERVICES_HOST_FILES_H

#include <stdio.h>

/* fopen(name, mode): the stream, or NULL with errno set. Server task only. */
FILE *Shs_openHostFile(const char *name, const char *mode);

#endif
