/* The command line of a node program with TCP links: --help, and --link
 * (or FENNIC_LINKS) to move a link's end to another address and port. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "fennic/L1_node_command_line.h"
#include "fennic/L1_node_links.h"

static const char *const LINK_OPTION = "--link";
/* Arguments --link takes: itself and NAME=HOST:PORT. */
static const int LINK_OPTION_ARGUMENTS = 2;
/* Exit code for overrides the node cannot take, as for a bad command line. */
static const int USAGE_ERROR = 2;
/* Largest TCP port number. */
static const unsigned long MAX_PORT = 65535ul;
/* What separates the overrides in FENNIC_LINKS. */
static const char *const OVERRIDE_SEPARATORS = " ,";

static L1_NodeLink *linkTo(const char *peer, size_t length) {
  for (uint32_t i = 0; i < L1_NumberOfNodeLinks; ++i) {
    if (strlen(L1_NodeLinks[i].peerName) == length && strncmp(L1_NodeLinks[i].peerName, peer, length) == 0) {
      return &L1_NodeLinks[i];
    }
  }
  return NULL;
}

/* Applies one NAME=HOST:PORT of `length` characters; the reason it cannot,
 * or NULL when applied. The host is copied into the link's record, which the
 * connection record then names. */
static const char *applyOverride(const char *text, size_t length) {
  const char *equals = static_cast<const char *>(memchr(text, '=', length));
  if (equals == NULL) {
    return "expected NAME=HOST:PORT";
  }
  L1_NodeLink *link = linkTo(text, static_cast<size_t>(equals - text));
  if (link == NULL) {
    return "no link to a node of that name";
  }
  const char *address = equals + 1;
  const size_t addressLength = length - static_cast<size_t>(address - text);
  const char *colon = NULL;
  for (const char *c = address; c < address + addressLength; ++c) {
    colon = *c == ':' ? c : colon;
  }
  if (colon == NULL || colon == address) {
    return "expected HOST:PORT after the node's name";
  }
  char digits[sizeof "65535"] = {};
  const size_t digitCount = addressLength - static_cast<size_t>(colon + 1 - address);
  if (digitCount == 0 || digitCount >= sizeof digits) {
    return "the port is not a number from 1 to 65535";
  }
  memcpy(digits, colon + 1, digitCount);
  char *end = NULL;
  const unsigned long port = strtoul(digits, &end, 10);
  if (*end != '\0' || digits[0] < '0' || digits[0] > '9' || port == 0 || port > MAX_PORT) {
    return "the port is not a number from 1 to 65535";
  }
  const size_t hostLength = static_cast<size_t>(colon - address);
  if (hostLength >= sizeof link->hostOverride) {
    return "the host name is longer than 253 characters";
  }
  memcpy(link->hostOverride, address, hostLength);
  link->hostOverride[hostLength] = '\0';
  link->connection->host = link->hostOverride;
  link->connection->portNumber = static_cast<uint16_t>(port);
  return NULL;
}

static int takeLinkOption(const char *program, int left, char **argv) {
  if (strcmp(argv[0], LINK_OPTION) != 0) {
    return 0;
  }
  if (left < LINK_OPTION_ARGUMENTS) {
    fprintf(stderr, "%s: %s needs NAME=HOST:PORT\n", program, LINK_OPTION);
    return L1_NODE_OPTION_FAILED;
  }
  const char *why = applyOverride(argv[1], strlen(argv[1]));
  if (why != NULL) {
    fprintf(stderr, "%s: %s %s: %s\n", program, LINK_OPTION, argv[1], why);
    return L1_NODE_OPTION_FAILED;
  }
  return LINK_OPTION_ARGUMENTS;
}

/* The overrides of FENNIC_LINKS, before the command line's. */
static bool applyEnvironment(const char *program) {
  const char *text = getenv(L1_LINKS_VARIABLE);
  while (text != NULL && *text != '\0') {
    const size_t length = strcspn(text, OVERRIDE_SEPARATORS);
    const char *why = length > 0 ? applyOverride(text, length) : NULL;
    if (why != NULL) {
      fprintf(stderr, "%s: %s: %.*s: %s\n", program, L1_LINKS_VARIABLE, static_cast<int>(length), text, why);
      return false;
    }
    text += length + (text[length] != '\0' ? 1 : 0);
  }
  return true;
}

static void describeNodeLinks(void) {
  printf("Its links run over TCP:\n");
  for (uint32_t i = 0; i < L1_NumberOfNodeLinks; ++i) {
    const L1_NodeLink &link = L1_NodeLinks[i];
    printf("  to %s (node %d): %s %s, port %u\n", link.peerName, static_cast<int>(link.connection->peerNode),
           link.listens ? "listens on" : "connects to", link.connection->host,
           static_cast<unsigned>(link.connection->portNumber));
  }
  printf("Option: %s NAME=HOST:PORT moves the link to node NAME to that\n"
         "address and port (the listening end binds it, the other connects to it);\n"
         "the environment variable %s holds such overrides too, separated by\n"
         "spaces or commas, and the options win. %s, when set, gives every\n"
         "link its port (give every node of the system the same).\n",
         LINK_OPTION, L1_LINKS_VARIABLE, WIN32SOCKETCOM_PORT_VARIABLE);
}

int L1_nodeLinksCommandLine(int argc, char **argv, const char *program, const char *about) {
  if (!applyEnvironment(program)) {
    return USAGE_ERROR;
  }
  return L1_nodeCommandLine(argc, argv, program, about, describeNodeLinks, takeLinkOption);
}
