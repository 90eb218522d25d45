#pragma once

class ToleranceClass;

// The alpha (1/Gy) of a tolerance entry for the volume of the shown column gTDColumn
// (5 or 8: one third; 6 or 9: two thirds; 7, 10 and any other: the whole organ).
namespace Module1 {

// 0 when no entry is given.
double GetAlpha(const ToleranceClass *tolerance);
// Stores value limited to 0..100; nothing when no entry is given.
void SetAlpha(ToleranceClass *tolerance, double value);

} // namespace Module1
