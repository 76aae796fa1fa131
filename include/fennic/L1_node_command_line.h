/**
 * @file
 * The command line every node program with links shares: --help (or -h)
 * prints what the program does and how its links run; options the node
 * takes are handed to it; anything else is refused before the node starts.
 */
#ifndef L1_NODE_COMMAND_LINE_H
#define L1_NODE_COMMAND_LINE_H

/** @addtogroup configuration
 * @{ */

/** What L1_nodeCommandLine gives when the node is to start. */
#define L1_NODE_COMMAND_LINE_RUN_NODE (-1)
/** What an option taker gives for an option it recognised but cannot use. */
#define L1_NODE_OPTION_FAILED (-1)

/** Prints, after the usage line and `about`, how the node's links run and
 * which variable changes them; lines ended by \n, at most 80 columns. */
typedef void (*L1_LinkDescriber)(void);

/** Looks at argv[0], with `left` arguments from there on: the number of
 * arguments it took as one option (0: not its option), or
 * L1_NODE_OPTION_FAILED after a message on standard error naming `program`. */
typedef int (*L1_NodeOptionTaker)(const char *program, int left, char **argv);

/** Reads the arguments in order: --help and -h ask for help; takeOption (NULL:
 * none) is offered every other argument. RUN_NODE when nothing was refused
 * and no help asked for. Otherwise the exit code to end with: 0 after help
 * printed "Usage: PROGRAM", `about` (a paragraph, lines ended by \n) and
 * describeLinks' text, which sees what the options changed; 2 after a failed
 * option, or after a short error naming the first argument nobody took.
 * Main thread, before the node starts. */
int L1_nodeCommandLine(int argc, char **argv, const char *program, const char *about,
                       L1_LinkDescriber describeLinks, L1_NodeOptionTaker takeOption);

/** @} */

#endif
