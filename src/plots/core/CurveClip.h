#pragma once

#include <QLineF>
#include <QRectF>

namespace Module1 {

// Cuts line to the part inside frame (edges included). False when no part lies inside or a
// coordinate is not finite. lengthBefore gets the length cut off at the start, so that a
// dash pattern can run on as if the whole segment had been walked.
bool ClipSegment(QLineF &line, const QRectF &frame, double *lengthBefore = nullptr);

} // namespace Module1
