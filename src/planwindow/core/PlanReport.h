#pragma once

#include <QtGlobal>
#include <array>

class QPainter;

// The plan window's printed pages without the window: the plan report (preview document 0)
// and the course comparison (document 5). Both lay the included courses out four a page in
// course order and are drawn in page units, 72 to the inch. They only read the plan as its
// last recalculation left it.
namespace PlanCore {

// Slots of one page: indexes 0..7 of gCourse, -1 for an empty slot.
using PageCourseList = std::array<qint32, 4>;

// Pages of the plan report (of the comparison) in the page set-up's size, at least 1: the
// included courses go four to a group, and a group whose lines do not all fit above the
// footer goes on to further pages.
qint32 CountPages();
qint32 CountCCPages();

// The courses of group `page` (from 1; 0 or less is group 1). Past the last group the list
// is that of the last group reached: its courses, then -1.
void GetCourseList(qint32 page, PageCourseList &list);

// One plan report page with its top-left corner at (x, y). pages only numbers the footer.
// Without a painter nothing is drawn. A row of the table is as tall as its label and cells
// wrapped to their columns, so no text is drawn over another on narrow paper. Its lines never
// reach into the footer's band: a page that goes on from the one before shows the header, the
// course headers when it continues the table, and the lines that did not fit there.
void DrawPage(QPainter *g, int x, int y, int width, int height, int page, int pages);

// One course comparison page: the same courses and table, no sequence, no simulation marks,
// no totals.
void DrawCCPage(QPainter *g, int x, int y, int width, int height, int page, int pages);

// Registers both documents with the printing layer as the plan window's: the plan report
// is what printing the plan window prints.
void RegisterReportPages();

} // namespace PlanCore
