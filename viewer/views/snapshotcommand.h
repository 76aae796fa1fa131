#pragma once

#include <QStringList>

// Tessary --snapshot OUT.png [--log] [--internal-header] [--size WxH] TRACE...
//
// Opens the traces as the command line does, shows each project's nodes in
// one node view window (all views share the image height, stacked top to
// bottom in the order the projects were opened), renders the windows into a
// PNG of 1280 x 800 pixels or the given size and writes it to OUT.png.
// arguments are the program's arguments as QCoreApplication::arguments()
// gives them ("--snapshot" second). Needs a QApplication; a display is not
// needed on the offscreen platform. The traces open into a workspace of
// their own; failures are written to standard error.
// Returns 0 when every file opened and the image was written, 1 otherwise,
// and 2 for a malformed command line.
int runSnapshotCommand(const QStringList &arguments);
