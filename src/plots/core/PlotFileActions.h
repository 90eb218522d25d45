#pragma once

// The plot settings dialog's file commands: the background picture, its settings file and
// the data-point file, each chosen in the program's open or save dialog (Module1::
// ShowOpenDialog / ShowSaveDialog). The plot window installs them while it exists.
namespace PlotCore {

void InstallFileActions();
void RemoveFileActions();

} // namespace PlotCore
