#pragma once

#include <QString>

class QPainter;

// The frame every printed page shares: margins from the page rectangle, the footer (logo,
// program and version, clinic, date and time, page number, planner) and the header (billing
// code, patient, doctor and resident). Coordinates are page units, 72 to the inch.
namespace Module1 {

// Sets gPageLeft .. gPageBottom (1 cm in from the left, 0.5 cm from the right, 0.25 cm from
// top and bottom) and the margins 4 units inside them, from the page rectangle as the
// producer received it (it moves with the preview's scroll position).
void SetPageMargins(int x, int y, int width, int height);

// Draws the footer above the bottom margin; pages 0 or less leaves " of N" out. Returns the
// lowest y the content may use (one empty line above the footer). Without a painter nothing
// is drawn and the bottom margin is returned.
int DrawPageFooter(QPainter *g, int page, int pages);

// Draws the header from top within left .. left + width; returns the baseline of the first
// line below it. The patient line wraps before the billing code that ends its first line; where
// a word of it would not fit there, the billing code stands alone on the first line. Narrower
// than 5 inches (A5 upright, A6) the header is set at 8 instead of 12. Without a painter
// nothing is drawn and top is returned.
int DrawPageHeader(QPainter *g, int left, int top, int width);

// The patient's identity with defaults for empty fields: "Unknown", today as 2026-12-14,
// "unknown site".
QString GetPatientName();
QString GetPatientID();
QString GetPatientSite();

} // namespace Module1

namespace Printing {

// SetPageMargins for a page drawn at hResolution x vResolution units per inch.
void setPageMarginsAt(int x, int y, int width, int height, double hResolution, double vResolution);

// The file of the footer's 32 x 32 logo among the program's pictures.
inline const QString kFooterLogo = QStringLiteral("KLV logo_32x32.png");

// The two footer lines as DrawPageFooter prints them, for the date and time texts given.
QString footerVersionLine(int page, int pages, const QString &date, const QString &time);
QString footerPlannerLine();
// The header texts as DrawPageHeader prints them.
QString headerBillingText();
QString headerPatientText();
QString headerDoctorText();

} // namespace Printing
