#pragma once

#include "patientdb/core/PatientList.h"

#include <functional>

class QPainter;

// The printed patient list: the list's headings and rows as a ruled table of equal columns
// (System 9 pt; the headings smaller where a word of one would not fit its column), the rows
// alternately dark blue and black, course dates of the next seven days in the day colours, and
// the page footer. Rows that do not fit above the footer continue on the next page, under the
// headings again; a row taller than a whole page gets a page of its own and is cut above the
// footer. Page units are 72 to the inch.
namespace PatientListPage {

// The number of pages the table needs on a page of width x height units.
int CountPages(const PatientList::Table &table, int width, int height);
// Draws page `page` (from 1) of `pages` into (x, y, width, height).
void DrawPage(QPainter *g, int x, int y, int width, int height, int page, int pages,
              const PatientList::Table &table, const QDate &today);

// Registers the patient database window's document with the printing layer; the table is
// taken from snapshot each time a page is counted or drawn. unregisterPage() removes it.
void registerPage(const std::function<PatientList::Table()> &snapshot);
void unregisterPage();

} // namespace PatientListPage
