/*
 * Selects one staff member's patients for the scheduled e-mail. BuildEmailDBList() gets its range
 * of days from lookAheadDays(), lets PlanRows::ListPatients() do the select, then filters the
 * result again with matches() before turning rows into list cells.
 */
#include "email/core/EmailLookAhead.h"

#include "model/Module1.h"
#include "model/PrefsClass.h"
#include "patientdb/core/PlanRows.h"

#include <algorithm>

namespace EmailLookAhead {

namespace {

constexpr int kMaxLookAheadDays = 14; // the preferences' longest choice

bool matches(const std::optional<QString> &wanted, const QString &stored)
{
    return !wanted || wanted->compare(stored, Qt::CaseInsensitive) == 0;
}

} // namespace

std::pair<QDate, QDate> lookAheadDays(const QDate &today, int numDays)
{
    // With numDays 3 and today the 10th, the range is the 10th to the 14th. A value of 20 is held
    // to 14 and ends 15 days after today; a negative one counts as 0 and still covers today and
    // tomorrow.
    const int days = std::clamp(numDays, 0, kMaxLookAheadDays);
    return {today, today.addDays(days + 1)};
}

std::optional<QList<PatientList::Row>> BuildEmailDBList(const StaffFilter &filter,
                                                        const QDate &today)
{
    const auto [first, last] = lookAheadDays(today, Module1::gPrefs.numDays);
    PlanRows::ListFilter query;
    // An absent role and an empty name both become an empty string here, so only the filter itself
    // can still tell them apart in the loop below.
    query.doctor = filter.doctor.value_or(QString());
    query.resident = filter.resident.value_or(QString());
    query.planner = filter.planner.value_or(QString());
    query.firstDay = first;
    query.lastDay = last;
    const std::optional<PlanRows::ListedRows> found
        = PlanRows::ListPatients(query, QStringLiteral("BuildEmailDBList"));
    // A failed select stays distinct from an empty list, which means that no patient matched.
    if (!found)
        return std::nullopt;

    QList<PatientList::Row> rows;
    for (const PlanRows::ListedRow &listed : *found) {
        const PlanRows::ListRow &row = *listed;
        // The query takes an empty name for "any"; here it means the role is empty.
        if (!matches(filter.doctor, row.doctor) || !matches(filter.resident, row.resident)
            || !matches(filter.planner, row.planner))
            continue;
        rows.append(PatientList::RowCells(row));
    }
    return rows;
}

} // namespace EmailLookAhead
