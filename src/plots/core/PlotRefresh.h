#pragma once

// The refresh the plan and the other windows ask of the plot window after they change data
// that the plots draw.
namespace Module1 {

// When the plot window is visible: its plot menu (UpdateMenu), then its plot (UpdatePlots),
// through the window's hooks. A hidden or missing plot window is left alone.
void UpdatePlots();

} // namespace Module1
