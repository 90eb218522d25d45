/*
 * Draws the schedule document as one HTML string. DrawHTML() and DrawPatientHTML() share the same
 * frame: documentHead() opens the table, DrawHTMLRow() supplies the heading row and the patient
 * rows, and documentTail() closes what the head left open. They differ only in the rows they
 * choose. The caller's single DateTime gives the greeting its date and time and the cell colours
 * their day, so one document never mixes two days.
 */
#include "email/core/ScheduleHtml.h"

#include "model/DateTime.h"
#include "model/Module1.h"
#include "model/PrefsClass.h"

#include <algorithm>

namespace ScheduleHtml {

namespace {

const QString kCR = QStringLiteral("\r");

// Every part before the table, the greeting sentence included.
QString documentHead(const QString &name, const DateTime &now)
{
    QString html;
    html += QStringLiteral("<HTML>") + kCR;
    html += QStringLiteral("<HEAD>") + kCR;
    html += QStringLiteral("<TITLE>KLV Update</TITLE>") + kCR;
    html += QStringLiteral("</HEAD>") + kCR;
    html += QStringLiteral("<BODY TEXT=#000000>") + kCR;
    html += QStringLiteral("<FONT COLOR=#000000 FACE=Verdana, Arial, Helvetica, sans-serif SIZE=3>")
        + kCR;
    html += QStringLiteral("This email was generated automatically on ") + now.longDate()
        + QStringLiteral(" at ") + now.longTime() + QStringLiteral(" for ") + name.toHtmlEscaped()
        + QStringLiteral(" by the ") + Module1::gPrefs.clinicName.toHtmlEscaped()
        + QStringLiteral(" KLV patient tracking system.<BR>")
        + QStringLiteral("No reply to this message is required or expected.<BR>") + kCR;
    html += QStringLiteral("</FONT>") + kCR;
    html += QStringLiteral("<BR>") + kCR;
    // The table, body and document stay open here; documentTail() has to follow once the rows are
    // added.
    html += QStringLiteral("<TABLE WIDTH=1400 BORDER=1 CELLPADDING=0 CELLSPACING=0>") + kCR;
    return html;
}

QString documentTail()
{
    return QStringLiteral("</TABLE>") + kCR + QStringLiteral("</BODY>") + kCR
        + QStringLiteral("</HTML>");
}

QString hexByte(int value)
{
    // The mask keeps the value within one byte and the padding keeps two digits: 5 gives "05" and
    // 171 gives "AB". Without the padding, ColorToHTML() could return fewer than six digits.
    return QStringLiteral("%1").arg(value & 255, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

QString ColorToHTML(const QColor &color)
{
    // The colour may be held in another model such as HSV, so it is converted before its parts are
    // read. Transparency is not carried over.
    const QColor rgb = color.toRgb();
    return QLatin1Char('#') + hexByte(rgb.red()) + hexByte(rgb.green()) + hexByte(rgb.blue());
}

QString DrawHTMLRow(const ScheduleList &list, int row, const QDate &today)
{
    const int rowCount = int(list.table.rows.size());
    if (row >= rowCount)
        return QString();
    const bool patientRow = row >= 0;
    // The heading row has no cells of its own, and reading the table at a negative index must be
    // avoided.
    const PatientList::Row cells = patientRow ? list.table.rows.at(row) : PatientList::Row();

    QString html = QStringLiteral("<TR>") + kCR;
    // Every column but "Email" and "cc".
    for (int c = 0; c < PatientList::kEmailColumn; ++c) {
        // Each column falls back by itself: with five widths given, columns 0 to 4 use them and
        // the rest take the layout's. A negative width is written as 0.
        const int width
            = c < list.widths.size() ? list.widths.at(c) : PatientList::ColumnWidths().value(c);
        const QString w = QString::number(std::max(width, 0));
        const PatientList::Cell cell = cells.value(c);
        QString text;
        QColor font = Module1::gBlackC;
        if (!patientRow) {
            html += QStringLiteral("<TD BGCOLOR=#F0F0F0 WIDTH=") + w
                + QStringLiteral(" VALIGN=top>") + kCR;
            text = list.table.headings.value(c);
        } else {
            // Row and rowCount refer to the whole list, not to the rows drawn, so leaving rows out
            // of the e-mail does not change the position passed on for the others.
            const QColor background = PatientList::GetCellColor(row, c, rowCount, cell.tag, today);
            html += QStringLiteral("<TD BGCOLOR=") + ColorToHTML(background)
                + QStringLiteral(" WIDTH=") + w + QStringLiteral(" VALIGN=top>") + kCR;
            text = cell.text;
            // Both conditions are needed: a negative tag in a column before the courses leaves the
            // text black.
            if (c >= PatientList::kFirstCourseColumn && cell.tag < 0)
                font = Module1::gDarkGreenC;
        }
        html += QStringLiteral("<FONT COLOR=") + ColorToHTML(font)
            + QStringLiteral(" FACE=Verdana, Arial, Helvetica, sans-serif SIZE=2>") + kCR;
        html += text.toHtmlEscaped() + QStringLiteral("<BR>") + kCR;
        html += QStringLiteral("</FONT>") + kCR;
        html += QStringLiteral("</TD>") + kCR;
    }
    html += QStringLiteral("</TR>") + kCR;
    return html;
}

QString DrawHTML(const ScheduleList &list, const QString &name, const DateTime &now)
{
    // Row -1 asks for the headings, which are drawn even when no patient row qualifies.
    QString html = documentHead(name, now) + DrawHTMLRow(list, -1, now.date());
    for (int r = 0; r < list.table.rows.size(); ++r)
        if (PatientList::RowAllowsEmail(list.table.rows.at(r)))
            html += DrawHTMLRow(list, r, now.date());
    return html + documentTail();
}

// The test for a negative row matters because DrawHTMLRow() would answer it with a second heading
// row. A row past the end needs no test here, as DrawHTMLRow() returns nothing for it.
QString DrawPatientHTML(const ScheduleList &list, int row, const QString &name, const DateTime &now)
{
    // A row that is not in the list draws nothing below the headings.
    const QString patient = row >= 0 ? DrawHTMLRow(list, row, now.date()) : QString();
    return documentHead(name, now) + DrawHTMLRow(list, -1, now.date()) + patient + documentTail();
}

} // namespace ScheduleHtml
