/*
 * Passes the shell's requests on to functions that the application installs, so callers need not
 * know the application. A function not installed has a fallback: no window, no action, or a local
 * quitting flag.
 */
#include "widgets/Shell.h"

#include "widgets/WindowFrame.h"

namespace Shell {
namespace {

Functions &installed()
{
    static Functions functions;
    return functions;
}

bool gQuittingFallback = false;

} // namespace

void install(Functions functions)
{
    installed() = std::move(functions);
}

QWidget *make(Window window)
{
    return installed().make ? installed().make(window) : nullptr;
}

void showInFront(Window window)
{
    WindowFrame::showInFront(make(window));
}

bool quitting()
{
    return installed().quitting ? installed().quitting() : gQuittingFallback;
}

// Writes where quitting() reads only if both functions are installed or neither is.
void setQuitting(bool quitting)
{
    if (installed().setQuitting)
        installed().setQuitting(quitting);
    else
        gQuittingFallback = quitting;
}

void quit()
{
    if (installed().quit)
        installed().quit();
}

void help()
{
    if (installed().help)
        installed().help();
}

} // namespace Shell
