/*
 * Formats a node's generated files from its layout: the configuration
 * tables (one record per line through the table builders of
 * fennic/L1_node_tables.h), the platform tables of its link, the
 * header of named identifiers, the entities file the trace host server
 * copies into the node's trace, and the program's main. Each file opens with a line that says it is
 * generated and from which description.
 */
#ifndef FENNIC_GEN_TABLE_WRITER_H
#define FENNIC_GEN_TABLE_WRITER_H

#include <string>
#include <vector>

#include "generator/NodeLayout.h"

namespace fennic::gen {

struct GeneratedFile {
  std::string name;  /* file name, without a directory */
  std::string text;
};

/* "<Node>_config.cpp": tasks, request packets, hubs, pools, routing,
 * resources, trace ring. */
GeneratedFile writeConfigTables(const SystemLayout &system, const NodeLayout &node);

/* "<Node>_links.cpp": link device and connection records, interrupt threads,
 * link set-up hooks. */
GeneratedFile writeLinkTables(const SystemLayout &system, const NodeLayout &node);

/* "<Node>_ids.h": node number, counts, identifiers of this node's and of
 * addressed nodes' tasks and hubs, the host server port, entry functions. */
GeneratedFile writeIdentifiers(const SystemLayout &system, const NodeLayout &node);

/* "Fennic_Node<N>.entities". */
GeneratedFile writeEntities(const SystemLayout &system, const NodeLayout &node);

/* "<Node>_main.cpp": the program's entry: a node with a link answers
 * --help and refuses other arguments, then the node runs. */
GeneratedFile writeMain(const SystemLayout &system, const NodeLayout &node);

/* All five files of every node. */
std::vector<GeneratedFile> writeSystem(const SystemLayout &system);

/* "FENNIC_LINK"-style capitals of a name, as the header's macros use it. */
std::string macroName(const std::string &name);

}  // namespace fennic::gen

#endif
