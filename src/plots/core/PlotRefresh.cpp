#include "plots/core/PlotRefresh.h"

#include "model/WindowHooks.h"

namespace Module1 {

void UpdatePlots()
{
    // A copy, so a hook that installs or clears hooks cannot pull a function from under us.
    const WindowHooks::PlotWindow hooks = WindowHooks::plot();
    if (!WindowHooks::ask(hooks.visible))
        return;
    WindowHooks::call(hooks.updateMenu);
    WindowHooks::call(hooks.updatePlots);
}

} // namespace Module1
