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

// Pages of the plan report (and the comparison): the included courses, four a page, at
// least 1.
qint32 CountPages();

// The courses of page `page` (from 1; 0 or less is page 1). Past the last page the list is
// that of the last page reached: its courses, then -1.
void GetCourseList(qint32 page, PageCourseList &list);

// One plan report page with its top-left corner at (x, y). pages only numbers the footer.
// Without a painter nothing is drawn.
void DrawPage(QPainter *g, int x, int y, int width, int height, int page, int pages);

// One course comparison page: the same courses and table, no sequence, no simulation marks,
// no totals.
void DrawCCPage(QPainter *g, int x, int y, int width, int height, int page, int pages);

// Registers both documents with the printing layer as the plan window's: the plan report
// is what printing the plan window prints.
void RegisterReportPages();

} // namespace PlanCore
