#pragma once

#include "patientdb/core/PatientList.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

// The patients of one staff member whose included courses start within the scheduled
// e-mail's look-ahead, as rows of the patient list's format. Built through the database
// layer with bound values; the window's own list is never touched.
namespace EmailLookAhead {

// A role without a name sets no condition; a name matches whole, ignoring letter case (an
// empty name matches the rows whose role is empty).
struct StaffFilter
{
    std::optional<QString> doctor, resident, planner;
};

// The days listed: today through today + numDays + 1, both included (numDays held to 0..14).
std::pair<QDate, QDate> lookAheadDays(const QDate &today, int numDays);

// The rows for gPrefs.numDays from today, in the order the database gives them; every
// included course of a listed patient is shown, also those outside the look-ahead. Nothing
// when the select failed (the layer has reported it).
std::optional<QList<PatientList::Row>> BuildEmailDBList(const StaffFilter &filter,
                                                        const QDate &today);

} // namespace EmailLookAhead
