/* Finding a node's entities file: working directory, program directory,
 * installed data directory. */
#include "hostservices/EntitiesFile.h"

#include "hostservices/HostFiles.h"

/* Room for "Fennic_Node%u.entities". */
static const size_t ENTITIES_NAME_SIZE = 64;

static const char *programDirectory = NULL;

void Ths_setProgramDirectory(const char *directory) {
  programDirectory = directory;
}

/* Opens directory/subdirectory/name; a path that does not fit is not tried. */
static FILE *openIn(const char *directory, const char *subdirectory, const char *name) {
  char path[THS_ENTITIES_PATH_SIZE];
  const int length = snprintf(path, sizeof path, "%s/%s%s%s", directory, subdirectory, *subdirectory ? "/" : "",
                              name);
  if (length < 0 || static_cast<size_t>(length) >= sizeof path) {
    return NULL;
  }
  return Shs_openHostFile(path, "rb");
}

FILE *Ths_openEntitiesFile(uint32_t nodeId) {
  char name[ENTITIES_NAME_SIZE];
  snprintf(name, sizeof name, "Fennic_Node%u.entities", static_cast<unsigned>(nodeId));
  FILE *entities = Shs_openHostFile(name, "rb");
  if (entities != NULL || programDirectory == NULL) {
    return entities;
  }
  entities = openIn(programDirectory, "", name);
  if (entities != NULL) {
    return entities;
  }
  return openIn(programDirectory, THS_INSTALLED_ENTITIES_DIR, name);
}
