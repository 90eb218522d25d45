#pragma once

namespace Module1 {

// The plan settings that the start-up and a new plan give the same value: the document name,
// the patient and staff names, the preset name, the repopulation switches, the plot ranges
// (but for the automatic x range), the model with its LQ-L settings, the plot font and the
// automatic two-week outlook. Each caller sets what it gives differently.
void setPlanDefaults();

// Both effects plotted, y from 0 to 200 with 10 divisions and automatic, x from 0 to 50, late
// factor 1: the plot ranges of a new plan and of the plot settings' defaults.
void setPlotRangeDefaults();

// The effect's tissue set back to none and its alpha/beta ratio to the default, 10 Gy for the
// acute effect and 3 Gy for the late.
void setDefaultTissue(bool acute);

// gAlt initialised as course 0 under the equivalent course's name; its colour and doses are
// the caller's.
void initEquivalentCourse();

} // namespace Module1
