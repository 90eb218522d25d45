#pragma once

#include <QtGlobal>

// Shared functions of the application shell that need windows.
namespace Module1 {

// Opens the local user guide "KLVUserGuide/Index.htm" beside the application in the web
// browser; when it is missing, says so and shows the read-me window. When no browser or
// viewer opens it, says so with the page's path.
void DoHelp();
// Opens the online user guide on the maker's web server; says so when no browser opens it.
void DoOnlineHelp();

// Asks the maker's web server for the latest release and tells the user when a newer one
// exists; with report, also when the running version is current or newer. A check that fails
// is always reported. A check while another one waits does nothing.
void CheckForVersionUpdate(bool report);

} // namespace Module1
