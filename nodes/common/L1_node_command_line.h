/*
 * The command line every node program with links shares: --help (or -h)
 * prints what the program does and how its links run; any other argument is
 * refused before the node starts.
 */
#ifndef L1_NODE_COMMAND_LINE_H
#define L1_NODE_COMMAND_LINE_H

/* What L1_nodeCommandLine gives when the node is to start. */
#define L1_NODE_COMMAND_LINE_RUN_NODE (-1)

/* Prints, after the usage line and `about`, how the node's links run and
 * which variable changes them; lines ended by \n, at most 80 columns. */
typedef void (*L1_LinkDescriber)(void);

/* RUN_NODE when there are no arguments. Otherwise the exit code to end with:
 * 0 after --help (or -h, any number of them) printed "Usage: PROGRAM",
 * `about` (a paragraph, lines ended by \n) and describeLinks' text; 2 after a
 * short error on standard error naming the first other argument. `program`
 * names the program in the messages. Main thread, before the node starts. */
int L1_nodeCommandLine(int argc, char **argv, const char *program, const char *about,
                       L1_LinkDescriber describeLinks);

#endif
