#include "patientdb/core/PlanRows.h"

#include "model/KeptCaches.h"
#include "patientdb/core/DatabaseLayer.h"
#include "patientdb/core/PlanRows_Private.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <map>
#include <utility>

// The patient list's query and the list of every plan kept between reads.

namespace PlanRows {

namespace detail {

QString courseColumn(int k, const char *what)
{
    return QStringLiteral("Course") + QString::number(k + 1) + QLatin1String(what);
}

const QString &notIncluded()
{
    static const QString text = QString::fromLatin1(kNotIncluded);
    return text;
}

} // namespace detail

namespace {

using DatabaseLayer::DataVersion;
using detail::courseColumn;
using detail::notIncluded;

// The listed columns (DatabaseLayer::listColumns): the patient's nine, then name, date and plan
// of each slot. NULLs are noted by these numbers.
constexpr int kEmailOKColumn = 7;
constexpr int kEmailCCColumn = 8;
constexpr int kFirstSlotColumn = 9;
constexpr int slotColumn(int k)
{
    return kFirstSlotColumn + 3 * k; // + 1 its date, + 2 its plan
}

// The list statement's values: the patient's seven texts and EmailCC, name and date of each
// slot, one number of all the flags (see flagShift), then the row's id on the local file, its
// key on the server.
constexpr int kReadEmailCC = 7;
constexpr int readName(int k)
{
    return 8 + 2 * k; // + 1 its date
}
constexpr int kReadFlags = readName(8);
constexpr int kReadId = kReadFlags + 1;
constexpr int kReadKey = kReadFlags + 1;

// The number of the flags: bit k marks slot k without an included course; then two bits of
// EmailOK and two of each slot's plan: 0 and 1 the value, 2 NULL, 3 a value of another kind
// (read then by itself).
enum FlagValue { kFlagNull = 2, kFlagOther = 3 };
constexpr int flagShift(int flag) // 0: EmailOK, 1 + k: the plan of slot k
{
    return 8 + 2 * flag;
}

constexpr quint64 bit(int column)
{
    return quint64(1) << column;
}

// A course slot as the date window of the list statement sees it.
struct SlotDay
{
    bool inUse = false; // the name is not "not included" (a NULL name is in use)
    qint32 day = -1; // the date's first ten characters YYYY-MM-DD as YYYYMMDD; -1: NULL
    bool longer = false; // more text follows them (a time of day)
    bool operator==(const SlotDay &) const = default;
};
using RowDays = std::array<SlotDay, 8>;

// A listed row with what a date window and the list's order need of its stored values.
struct StoredRow : ListRow
{
    qint64 id = 0; // the row's id in the local file
    QString key; // the row's key on the server
    RowDays days;
    quint64 nulls = 0; // bit c: listed column c is NULL
    // Every slot's name and date are text (a date beginning YYYY-MM-DD) or NULL: a date window
    // is then the same on the days as in the statement.
    bool plainDays = true;
    // Every listed value is of the type the program stores (text, or 0 and 1 for a flag) or
    // NULL: the list's order between two rows can then be told here as the engine tells it.
    bool plainOrder = true;
    bool operator==(const StoredRow &) const = default;
};

const StoredRow &stored(const ListedRow &row)
{
    return static_cast<const StoredRow &>(*row);
}

// The staff names of kept rows, each once, so that a staff filter compares numbers.
struct StaffNames
{
    QHash<QString, quint32> index;
    QStringList names;
};

StaffNames &staffNames()
{
    static StaffNames names;
    return names;
}

quint32 staffIndex(const QString &name)
{
    StaffNames &staff = staffNames();
    const auto found = staff.index.constFind(name);
    if (found != staff.index.cend())
        return *found;
    const auto index = quint32(staff.names.size());
    staff.names.append(name);
    staff.index.insert(name, index);
    return index;
}

// The numbers of the staff names kept that equal asked without regard to letter case, as the
// statement's filter compares them: each name kept is compared once, not each row.
std::vector<quint32> staffMatching(const QString &asked)
{
    const QStringList &names = staffNames().names;
    std::vector<quint32> matching;
    for (qsizetype i = 0; i < names.size(); ++i)
        if (asked.compare(names.at(i), Qt::CaseInsensitive) == 0)
            matching.push_back(quint32(i));
    return matching;
}

// The days of a row as a date window compares them: each slot in use with a date as the
// statement's window compares it (date >= first and date <= last as texts, the bounds ten
// characters) is twice its day (YYYYMMDD), and one more when more text follows the day, so a
// longer date of the last day lies after it; -1 for a slot not in use or without a date.
using FilterDays = std::array<qint32, 8>;
// A row's doctor, resident and planner, as staffIndex numbers.
using RowStaff = std::array<quint32, 3>;

FilterDays filterDaysOf(const StoredRow &row)
{
    FilterDays days;
    for (int k = 0; k < 8; ++k) {
        const SlotDay &day = row.days[k];
        days[size_t(k)] = day.inUse && day.day >= 0 ? day.day * 2 + (day.longer ? 1 : 0) : -1;
    }
    return days;
}

// What the filters and the follow of changes ask of a row of the kept list of every plan. The
// kept list holds the ids and the staff in lists of their own beside the rows, so a removal or a
// staff filter reads a few bytes a row, one after another; the days go into its rows by day.
struct RowSummary
{
    quint64 id = 0; // the row's id in the local file, the hash of its key on the server
    FilterDays days {};
    RowStaff staff {};
};

RowSummary summaryOf(const StoredRow &row, bool server)
{
    RowSummary summary;
    summary.id = server ? quint64(qHash(row.key)) : quint64(row.id);
    summary.days = filterDaysOf(row);
    summary.staff = {staffIndex(row.doctor), staffIndex(row.resident), staffIndex(row.planner)};
    return summary;
}

// A day lies within from .. to (as FilterDays has them).
bool anyDayWithin(const FilterDays &days, qint32 from, qint32 to)
{
    return std::any_of(days.begin(), days.end(),
                       [from, to](qint32 day) { return day >= from && day <= to; });
}

// The lists read last, each with the statement it came from and the version of the data it
// read: while the data is unchanged, the same statement gives the same rows in the same order,
// so another staff filter or another refresh reads nothing again. Dropped when the version
// changes and with the other caches; none is kept while caches are off.
struct KeptList
{
    DataVersion version;
    QString sql;
    QVariantList values;
    ListedRows rows; // every row of the statement, before the staff filter
    bool everyPlan = false; // the statement of every plan
    bool plainDays = false; // every row's days are plain: a date window is answered from them
    // Of the list of every plan, row for row: each row's id (local file) or key hash (server) and
    // its staff (RowSummary), and its rank: ranks rise in the list's order, so rows gathered from
    // anywhere in it are put in its order by their ranks.
    ChunkedList<quint64> ids;
    ChunkedList<RowStaff> staff;
    ChunkedList<quint64> ranks;
    // The date windows and staff filters answered from it last, while its version holds.
    struct Picked
    {
        qint32 from = 0, to = 0; // the window's days, as FilterDays has them; both 0: none
        ListFilter staff; // its doctor, resident and planner
        ListedRows rows;
    };
    mutable QList<Picked> picks;
    // For doctor, resident and planner, the rows of each staff name (by its staffIndex number) in
    // the list's order: made at the first filter of that role by one name, and kept in step with
    // the list, so such a filter hands out a kept list instead of reading every row.
    mutable std::array<std::optional<std::vector<ListedRows>>, 3> byStaff;
    // Of each day (as FilterDays has them), the rows with a course on it and their ranks, in no
    // order: made at the first date window and kept in step with the list, so a window reads the
    // rows of its days only.
    struct Dated
    {
        quint64 rank = 0;
        ListedRow row;
    };
    mutable std::optional<std::map<qint32, std::vector<Dated>>> byDay;
};

// The ranks of a list made anew: far apart, so that rows inserted between take the ranks between.
constexpr int kRankShift = 32;

void rankAll(KeptList &list)
{
    list.ranks.clear();
    for (qsizetype i = 0; i < list.rows.size(); ++i)
        list.ranks.append(quint64(i + 1) << kRankShift);
    list.byDay.reset(); // holds the ranks before
}

// A rank for a row inserted at place (the ranks of the rows before and after it lie around it);
// nothing when they lie too close.
std::optional<quint64> rankAt(const KeptList &list, qsizetype place)
{
    const quint64 before = place > 0 ? list.ranks.at(place - 1) : 0;
    if (place == list.ranks.size())
        return before <= ~quint64(0) - (quint64(1) << kRankShift)
            ? std::optional<quint64>(before + (quint64(1) << kRankShift))
            : std::nullopt;
    const quint64 after = list.ranks.at(place);
    return after - before >= 2 ? std::optional<quint64>(before + (after - before) / 2)
                               : std::nullopt;
}

// The days of a row that a date window looks for, each once.
std::vector<qint32> datedDays(const FilterDays &days)
{
    std::vector<qint32> dated;
    for (const qint32 day : days)
        if (day >= 0 && std::find(dated.begin(), dated.end(), day) == dated.end())
            dated.push_back(day);
    return dated;
}

// The kept list's rows by day, made when there are none.
const std::map<qint32, std::vector<KeptList::Dated>> &rowsByDay(const KeptList &list)
{
    if (list.byDay)
        return *list.byDay;
    // Gathered by hash first: most rows find their day among a few hundred.
    QHash<qint32, std::vector<KeptList::Dated>> gathered;
    ChunkedList<quint64>::Reader ranks(list.ranks);
    ChunkedList<ListedRow>::Reader rows(list.rows);
    for (qsizetype i = 0; i < list.rows.size(); ++i) {
        const ListedRow &row = rows.at(i);
        for (const qint32 day : datedDays(filterDaysOf(stored(row))))
            gathered[day].push_back({ranks.at(i), row});
    }
    std::map<qint32, std::vector<KeptList::Dated>> &byDay = list.byDay.emplace();
    for (auto it = gathered.begin(); it != gathered.end(); ++it)
        byDay.emplace(it.key(), std::move(it.value()));
    return byDay;
}

void summarize(KeptList &list)
{
    list.ids.clear();
    list.staff.clear();
    list.picks.clear();
    list.byStaff = {};
    for (const ListedRow &row : std::as_const(list.rows)) {
        const RowSummary summary = summaryOf(stored(row), list.version.server);
        list.ids.append(summary.id);
        list.staff.append(summary.staff);
    }
    rankAll(list);
}

// The rows of the list of every plan whose staff of role (0 doctor, 1 resident, 2 planner) is
// name number name, in the list's order.
const ListedRows &staffRows(const KeptList &list, int role, quint32 name)
{
    std::optional<std::vector<ListedRows>> &index = list.byStaff[size_t(role)];
    if (!index) {
        index.emplace(size_t(staffNames().names.size()));
        ChunkedList<ListedRow>::Reader rows(list.rows);
        list.staff.forEachSpan([&](const RowStaff *staff, qsizetype count, qsizetype first) {
            for (qsizetype k = 0; k < count; ++k)
                (*index)[staff[k][size_t(role)]].append(rows.at(first + k));
        });
    }
    static const ListedRows none;
    return name < index->size() ? (*index)[name] : none;
}

// Takes the rows of gone (sorted) out of rows.
void removeListed(ListedRows &rows, const std::vector<const ListRow *> &gone)
{
    QList<qsizetype> at;
    rows.forEachSpan([&](const ListedRow *listed, qsizetype count, qsizetype first) {
        for (qsizetype k = 0; k < count; ++k)
            if (std::binary_search(gone.begin(), gone.end(), listed[k].get()))
                at.append(first + k);
    });
    for (qsizetype k = at.size() - 1; k >= 0; --k)
        rows.remove(at.at(k));
}

// Takes the rows out of a list of every plan whose id (RowSummary) is one of ids and that picked
// (given the row) keeps.
template<typename Picked>
void removeRows(KeptList &list, std::vector<quint64> ids, const Picked &picked)
{
    if (ids.empty())
        return;
    std::sort(ids.begin(), ids.end());
    const quint64 least = ids.front(), greatest = ids.back();
    QList<qsizetype> found;
    list.ids.forEachSpan([&](const quint64 *values, qsizetype count, qsizetype first) {
        for (qsizetype k = 0; k < count; ++k) {
            const quint64 id = values[k];
            if (id >= least && id <= greatest && std::binary_search(ids.begin(), ids.end(), id)
                && picked(list.rows.at(first + k)))
                found.append(first + k);
        }
    });
    if (found.isEmpty())
        return;
    std::vector<const ListRow *> gone;
    std::array<std::vector<quint32>, 3> names; // of each role, the gone rows' staff
    std::vector<qint32> days; // the gone rows' days
    for (qsizetype k = found.size() - 1; k >= 0; --k) {
        const qsizetype at = found.at(k);
        const ListedRow &row = list.rows.at(at);
        gone.push_back(row.get());
        for (size_t r = 0; r < 3; ++r)
            names[r].push_back(list.staff.at(at)[r]);
        for (const qint32 day : datedDays(filterDaysOf(stored(row))))
            days.push_back(day);
        list.rows.remove(at);
        list.ids.remove(at);
        list.staff.remove(at);
        list.ranks.remove(at);
    }
    std::sort(gone.begin(), gone.end());
    if (list.byDay) {
        std::sort(days.begin(), days.end());
        days.erase(std::unique(days.begin(), days.end()), days.end());
        for (const qint32 day : days) {
            const auto dated = list.byDay->find(day);
            if (dated == list.byDay->end())
                continue;
            std::erase_if(dated->second, [&gone](const KeptList::Dated &d) {
                return std::binary_search(gone.begin(), gone.end(), d.row.get());
            });
            if (dated->second.empty())
                list.byDay->erase(dated);
        }
    }
    for (KeptList::Picked &pick : list.picks)
        removeListed(pick.rows, gone);
    for (size_t r = 0; r < 3; ++r) {
        if (!list.byStaff[r])
            continue;
        std::sort(names[r].begin(), names[r].end());
        names[r].erase(std::unique(names[r].begin(), names[r].end()), names[r].end());
        for (const quint32 name : names[r])
            if (name < list.byStaff[r]->size())
                removeListed((*list.byStaff[r])[name], gone);
    }
}

// The row's doctor, resident and planner are the filter's (an empty one: any), letter case
// ignored.
bool staffMatches(const ListFilter &filter, const ListRow &row)
{
    const auto matches = [](const QString &wanted, const QString &stored) {
        return wanted.isEmpty() || wanted.compare(stored, Qt::CaseInsensitive) == 0;
    };
    return matches(filter.doctor, row.doctor) && matches(filter.resident, row.resident)
        && matches(filter.planner, row.planner);
}

// A row of the list of every plan is one of pick's.
bool pickKeeps(const KeptList::Picked &pick, const RowSummary &summary, const StoredRow &row)
{
    if (!staffMatches(pick.staff, row))
        return false;
    return (pick.from == 0 && pick.to == 0) || anyDayWithin(summary.days, pick.from, pick.to);
}
constexpr qsizetype kKeptLists = 4; // the list, the outlook, the e-mail's look-ahead

QList<KeptList> &keptLists()
{
    static KeptCaches::Cache<QList<KeptList>> lists("patient lists of the database");
    return lists.contents();
}

// The server's lists are kept only within a ListReading: their version names it.
constexpr qint64 kServerOpening = -1;
int s_readingDepth = 0;
qint64 s_reading = 0;
qint64 s_fullReads = 0; // of the list of every plan

// The version a list read now is kept for; nothing when none can be kept. A server without a
// change log tells none: its lists are kept within a ListReading.
std::optional<DataVersion> currentVersion()
{
    if (!KeptCaches::enabled())
        return std::nullopt;
    const std::optional<DataVersion> version = DatabaseLayer::CurrentDataVersion();
    if (version || DatabaseLayer::currentEngine() != DatabaseLayer::Engine::Remote)
        return version;
    if (s_readingDepth == 0)
        return std::nullopt;
    DataVersion reading;
    reading.server = true;
    reading.opening = kServerOpening;
    reading.ownWrites = s_reading;
    return reading;
}

// YYYYMMDD of a text that begins YYYY-MM-DD; nothing for any other.
std::optional<qint32> dayOfText(const QString &text)
{
    if (text.size() < 10 || text.at(4) != u'-' || text.at(7) != u'-')
        return std::nullopt;
    qint32 day = 0;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        day = day * 10 + (c - u'0');
    }
    return day;
}

// A slot as the statement compares it, from its name and date values and their texts;
// nothing when its values are not plain. The server gives its dates as dates.
std::optional<SlotDay> slotDay(const QVariant &name, const QString &nameText, const QVariant &date,
                               const QString &dateText)
{
    SlotDay slot;
    if (name.isNull())
        slot.inUse = true;
    else if (name.metaType().id() == QMetaType::QString)
        slot.inUse = nameText != QLatin1String(kNotIncluded);
    else
        return std::nullopt;
    if (date.isNull())
        return slot;
    if (date.metaType().id() == QMetaType::QDate) {
        const QDate day = date.toDate();
        if (!day.isValid())
            return std::nullopt;
        slot.day = day.year() * 10000 + day.month() * 100 + day.day();
        return slot;
    }
    if (date.metaType().id() != QMetaType::QString)
        return std::nullopt;
    const std::optional<qint32> day = dayOfText(dateText);
    if (!day)
        return std::nullopt;
    slot.day = *day;
    slot.longer = dateText.size() > 10;
    return slot;
}

// A bound as YYYYMMDD, when it is written as ten characters.
std::optional<qint32> boundDay(const QDate &day)
{
    return day.isValid() ? dayOfText(DatabaseLayer::dateValue(day).toString()) : std::nullopt;
}

// A list statement. A slot without an included course comes without its name and date, so the
// thousands of such slots are not made into values; the flags' number marks those slots.
struct ListStatement
{
    QString sql;
    QVariantList values;
};

// The flags of a row whose flag number holds a value of another kind, read by the row's id
// (EmailOK, then the slots' plans); nothing when the select failed.
std::optional<QVariantList> rowFlags(const QString &caller, qint64 id)
{
    QStringList columns {QStringLiteral("EmailOK")};
    for (int k = 0; k < 8; ++k)
        columns << courseColumn(k, "Plan");
    QSqlQuery flags;
    if (!DatabaseLayer::MySQLSelect(caller,
                                    QStringLiteral("SELECT ") + columns.join(QStringLiteral(", "))
                                        + QStringLiteral(" FROM Patients WHERE rowid = ?"),
                                    {id}, flags)
        || !flags.next())
        return std::nullopt;
    QVariantList values;
    for (int i = 0; i < 9; ++i)
        values.append(flags.value(i));
    return values;
}

// The rows a read makes, in chunks that share one count: a list of them handed out and given
// back, or copied when the kept list changes, touches one count a chunk instead of one a row
// scattered over the rows. A chunk lives while any of its rows does.
class RowChunks
{
public:
    ListedRow add(StoredRow &&row)
    {
        if (!m_chunk || m_chunk->size() == m_chunk->capacity()) {
            m_chunk = std::make_shared<std::vector<StoredRow>>();
            m_chunk->reserve(m_capacity);
            m_capacity = std::min<size_t>(m_capacity * 2, 1024);
        }
        m_chunk->push_back(std::move(row));
        return ListedRow(m_chunk, &m_chunk->back());
    }

private:
    std::shared_ptr<std::vector<StoredRow>> m_chunk;
    size_t m_capacity = 16;
};

// Reads the rows of a list statement in its order. Only the rows that pass keep (when given)
// are read whole. A row read that equals one of previous (a list of the same statement read
// before, in the same order) is taken from there, so a list read again after a few rows
// changed shares the others with the one before. False when a select failed (reported by the
// layer).
bool readListRows(const QString &caller, const ListStatement &statement,
                  const std::function<bool(const ListRow &)> &keep, ListedRows &list,
                  const ListedRows &previous = {})
{
    // A row of previous is looked for this far ahead of the last one taken.
    constexpr qsizetype kLookAhead = 64;
    qsizetype next = 0; // in previous
    QSqlQuery rows;
    if (!DatabaseLayer::MySQLSelect(caller, statement.sql, statement.values, rows))
        return false;
    const QString &notIncludedText = notIncluded();
    const bool local = DatabaseLayer::currentEngine() == DatabaseLayer::Engine::Local;
    const bool withId = local && rows.record().count() > kReadId;
    const bool withKey = !local && rows.record().count() > kReadKey;
    RowChunks chunks;
    StoredRow row;
    while (rows.next()) {
        row = StoredRow();
        // A listed text: NULL noted, another type than text makes the order unknown here. The
        // value as read.
        const auto text = [&rows, &row](int read, int listed, QString &into) {
            QVariant value = rows.value(read);
            if (value.isNull())
                row.nulls |= bit(listed);
            else if (value.metaType().id() != QMetaType::QString)
                row.plainOrder = false;
            into = value.toString();
            return value;
        };
        text(4, 4, row.doctor);
        text(5, 5, row.resident);
        text(6, 6, row.planner);
        if (keep && !keep(row))
            continue;
        text(0, 0, row.name);
        text(1, 1, row.ID);
        text(2, 2, row.site);
        text(3, 3, row.revision);
        text(kReadEmailCC, kEmailCCColumn, row.emailCC);
        if (withId)
            row.id = rows.value(kReadId).toLongLong();
        if (withKey)
            row.key = rows.value(kReadKey).toString();
        const qint64 flags = rows.value(kReadFlags).toLongLong();
        std::optional<QVariantList> other; // the flags read by themselves
        const auto flag = [&](int which, int listed, bool &into) {
            const int value = int(flags >> flagShift(which)) & 3;
            if (value == kFlagNull) {
                row.nulls |= bit(listed);
                into = false;
            } else if (value != kFlagOther) {
                into = value == 1;
            } else {
                if (!other && !(other = rowFlags(caller, row.id)))
                    return false;
                row.plainOrder = false;
                into = other->at(which).toBool();
            }
            return true;
        };
        if (!flag(0, kEmailOKColumn, row.emailOK))
            return false;
        for (int k = 0; k < 8; ++k) {
            CourseSlot &course = row.course[k];
            if (flags & (1 << k)) {
                course.name = notIncludedText;
                continue; // days[k]: not in use
            }
            const int listed = slotColumn(k);
            if (!flag(1 + k, listed + 2, course.planComplete))
                return false;
            const QVariant name = text(readName(k), listed, course.name);
            const QVariant date = rows.value(readName(k) + 1);
            if (date.isNull())
                row.nulls |= bit(listed + 1);
            const bool isText = date.metaType().id() == QMetaType::QString;
            const QString dateText = isText ? date.toString() : QString();
            const std::optional<SlotDay> slot = slotDay(name, course.name, date, dateText);
            if (slot && slot->day >= 0) {
                // What readDate makes of it, without reading the text again.
                const qint32 day = slot->day;
                course.date = isText && slot->longer && dateText.at(10).isDigit()
                    ? QDate()
                    : QDate(day / 10000, day / 100 % 100, day % 100);
            } else {
                course.date = DatabaseLayer::readDate(date);
            }
            if (slot) {
                row.days[k] = *slot;
            } else {
                row.plainDays = false;
                row.plainOrder = false;
            }
        }
        const qsizetype end = std::min(previous.size(), next + kLookAhead);
        qsizetype found = next;
        while (found < end && !(stored(previous.at(found)) == row))
            ++found;
        if (found < end) {
            list.append(previous.at(found));
            next = found + 1;
        } else {
            list.append(chunks.add(std::move(row)));
        }
    }
    return true;
}

// The list's statement with a condition (may be empty) and the values it binds; its rows in
// the list's order unless not ordered. On the local file the rows come with their ids, on the
// server with their keys, which end the order.
ListStatement listStatement(const QString &where = QString(), const QVariantList &whereValues = {},
                            bool ordered = true)
{
    const bool local = DatabaseLayer::currentEngine() == DatabaseLayer::Engine::Local;
    const QStringList &listed = DatabaseLayer::listColumns();
    QStringList columns = listed.mid(0, kEmailOKColumn);
    columns << listed.at(kEmailCCColumn);
    QVariantList values;
    for (int k = 0; k < 8; ++k) {
        const QString name = courseColumn(k, "Name");
        const QString date = courseColumn(k, "Date");
        const QString empty
            = QStringLiteral("CASE WHEN ") + name + QStringLiteral(" = ? THEN NULL ELSE ");
        columns << empty + name + QStringLiteral(" END") << empty + date + QStringLiteral(" END");
        values << notIncluded() << notIncluded();
    }
    // The flags in one number: the marks, then two bits of each flag.
    QStringList flags;
    for (int k = 0; k < 8; ++k) {
        flags << QStringLiteral("CASE WHEN ") + courseColumn(k, "Name")
                + QStringLiteral(" = ? THEN ") + QString::number(1 << k)
                + QStringLiteral(" ELSE 0 END");
        values << notIncluded();
    }
    const auto code = [local](const QString &column, int flag) {
        // The server's flags are Booleans; the local file's may hold any value.
        const QString value = local
            ? QStringLiteral("WHEN typeof(") + column + QStringLiteral(") = 'integer' AND ")
                + column + QStringLiteral(" IN (0, 1) THEN ") + column + QStringLiteral(" ELSE 3")
            : QStringLiteral("WHEN ") + column + QStringLiteral(" THEN 1 ELSE 0");
        return QStringLiteral("(CASE WHEN ") + column + QStringLiteral(" IS NULL THEN 2 ") + value
            + QStringLiteral(" END) * ") + QString::number(1 << flagShift(flag));
    };
    flags << code(QStringLiteral("EmailOK"), 0);
    for (int k = 0; k < 8; ++k)
        flags << code(courseColumn(k, "Plan"), 1 + k);
    columns << flags.join(QStringLiteral(" + "));
    QString order;
    if (local) {
        order = listed.join(QStringLiteral(", ")) + QStringLiteral(", rowid");
        columns << QStringLiteral("rowid");
    } else {
        // The server orders as the local file does: texts by their code points (the bytes of
        // their UTF-8), NULL first; so a row is put into a kept list where a read puts it.
        QStringList terms;
        for (int c = 0; c < listed.size(); ++c) {
            const bool text
                = c != kEmailOKColumn && (c < kFirstSlotColumn || (c - kFirstSlotColumn) % 3 == 0);
            terms << listed.at(c) + (text ? QStringLiteral(" COLLATE \"C\"") : QString())
                    + QStringLiteral(" NULLS FIRST");
        }
        order = terms.join(QStringLiteral(", ")) + QStringLiteral(", Filename COLLATE \"C\"");
        columns << QStringLiteral("Filename");
    }
    ListStatement statement;
    // The order is the one of the local file's index of the listed columns, which gives it
    // without sorting.
    statement.sql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", "))
        + QStringLiteral(" FROM Patients")
        + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where)
        + (ordered ? QStringLiteral(" ORDER BY ") + order : QString());
    statement.values = values + whereValues;
    return statement;
}

// The statement of a date window.
ListStatement dateStatement(const ListFilter &filter)
{
    QStringList terms;
    QVariantList values;
    for (int k = 0; k < 8; ++k) {
        // An empty course title may be stored as NULL, which "<>" alone would drop.
        terms.append(QStringLiteral("((") + courseColumn(k, "Name") + QStringLiteral(" IS NULL OR ")
                     + courseColumn(k, "Name") + QStringLiteral(" <> ?) AND ")
                     + courseColumn(k, "Date") + QStringLiteral(" >= ? AND ")
                     + courseColumn(k, "Date") + QStringLiteral(" <= ?)"));
        values << notIncluded() << DatabaseLayer::dateValue(*filter.firstDay)
               << DatabaseLayer::dateValue(filter.lastDay);
    }
    return listStatement(QLatin1Char('(') + terms.join(QStringLiteral(" OR ")) + QLatin1Char(')'),
                         values);
}

// Two texts in the order of their code points, as the local file compares texts (the bytes of
// their UTF-8).
int compareTexts(QStringView a, QStringView b)
{
    // A surrogate (U+D800..U+DFFF) begins a code point above U+FFFF.
    const auto rank
        = [](char16_t u) { return u >= 0xD800 ? (u >= 0xE000 ? u - 0x800 : u + 0x2000) : int(u); };
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x != y)
            return rank(x) < rank(y) ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

enum class Order { Before, After, Unknown };

// Where row a stands to row b in the list's order (its statement's ORDER BY): column by column,
// NULL first, then the key on the server, the id on the local file. Unknown where a value it
// needs was not read (the date of a slot without an included course) or is of a type compared
// otherwise.
Order order(const StoredRow &a, const StoredRow &b)
{
    constexpr int kUnknown = 2;
    if (!a.plainOrder || !b.plainOrder)
        return Order::Unknown;
    // -1, 0 or 1 for column c, kUnknown where the values cannot tell.
    const auto column = [&a, &b](int c, const auto &values) {
        const bool aNull = a.nulls & bit(c), bNull = b.nulls & bit(c);
        if (aNull || bNull)
            return aNull == bNull ? 0 : (aNull ? -1 : 1);
        return int(values());
    };
    const auto texts = [](const QString &x, const QString &y) {
        return [&x, &y] { return compareTexts(x, y); };
    };
    const auto flags = [](bool x, bool y) { return [x, y] { return int(x) - int(y); }; };
    const int patient[] = {
        column(0, texts(a.name, b.name)),
        column(1, texts(a.ID, b.ID)),
        column(2, texts(a.site, b.site)),
        column(3, texts(a.revision, b.revision)),
        column(4, texts(a.doctor, b.doctor)),
        column(5, texts(a.resident, b.resident)),
        column(6, texts(a.planner, b.planner)),
        column(kEmailOKColumn, flags(a.emailOK, b.emailOK)),
        column(kEmailCCColumn, texts(a.emailCC, b.emailCC)),
    };
    const auto decided = [](int r) {
        return r == kUnknown ? Order::Unknown : (r < 0 ? Order::Before : Order::After);
    };
    for (const int r : patient)
        if (r != 0)
            return decided(r);
    for (int k = 0; k < 8; ++k) {
        const int name = slotColumn(k);
        const CourseSlot &x = a.course[k], &y = b.course[k];
        // A slot without an included course holds that text as its name.
        if (const int r = column(name, texts(x.name, y.name)))
            return decided(r);
        if (!a.included(k) || !b.included(k))
            return Order::Unknown;
        const SlotDay &dx = a.days[k], &dy = b.days[k];
        const int dates = column(name + 1, [&dx, &dy] {
            if (dx.day != dy.day)
                return dx.day < dy.day ? -1 : 1;
            return dx.longer || dy.longer ? kUnknown : 0;
        });
        if (dates != 0)
            return decided(dates);
        if (const int r = column(name + 2, flags(x.planComplete, y.planComplete)))
            return decided(r);
    }
    if (const int r = compareTexts(a.key, b.key))
        return decided(r);
    return a.id < b.id ? Order::Before : Order::After;
}

// Where added goes in rows (in the list's order); nothing when the order cannot be told here.
std::optional<qsizetype> placeOf(const ListedRows &rows, const StoredRow &added)
{
    qsizetype low = 0, high = rows.size();
    while (low < high) {
        const qsizetype middle = low + (high - low) / 2;
        const Order o = order(added, stored(rows.at(middle)));
        if (o == Order::Unknown)
            return std::nullopt;
        if (o == Order::Before)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

// Puts row into a list of every plan (in the list's order) where a fresh read gives it; false
// when the order cannot be told here.
bool insertInOrder(KeptList &list, ListedRow row)
{
    ListedRows &rows = list.rows;
    const StoredRow &added = stored(row);
    const std::optional<qsizetype> place = placeOf(rows, added);
    if (!place)
        return false;
    const qsizetype low = *place;
    const RowSummary summary = summaryOf(added, list.version.server);
    std::optional<quint64> rank = rankAt(list, low);
    if (!rank) {
        rankAll(list);
        rank = rankAt(list, low);
    }
    list.ids.insert(low, summary.id);
    list.staff.insert(low, summary.staff);
    list.ranks.insert(low, *rank);
    list.plainDays = list.plainDays && added.plainDays;
    // The picks take the row where they keep it; one that cannot tell its place goes, and
    // date windows go with a row whose days are not plain.
    const auto takes = [&](KeptList::Picked &pick) {
        if ((pick.from != 0 || pick.to != 0) && !added.plainDays)
            return false;
        if (!pickKeeps(pick, summary, added))
            return true;
        const std::optional<qsizetype> at = placeOf(pick.rows, added);
        if (at)
            pick.rows.insert(*at, row);
        return at.has_value();
    };
    for (qsizetype k = list.picks.size() - 1; k >= 0; --k)
        if (!takes(list.picks[k]))
            list.picks.removeAt(k);
    // So do the rows of its staff names.
    for (size_t r = 0; r < 3; ++r) {
        std::optional<std::vector<ListedRows>> &index = list.byStaff[r];
        if (!index)
            continue;
        const quint32 name = summary.staff[r];
        if (name >= index->size())
            index->resize(size_t(name) + 1);
        ListedRows &named = (*index)[name];
        if (const std::optional<qsizetype> at = placeOf(named, added))
            named.insert(*at, row);
        else
            index.reset();
    }
    // And its days.
    if (list.byDay && !added.plainDays)
        list.byDay.reset();
    if (list.byDay)
        for (const qint32 day : datedDays(summary.days))
            (*list.byDay)[day].push_back({*rank, row});
    rows.insert(low, std::move(row));
    return true;
}

// The kept list of every plan of a version; nullptr when there is none.
KeptList *everyPlanList(const DataVersion &version)
{
    QList<KeptList> &kept = keptLists();
    const auto found = std::find_if(kept.begin(), kept.end(), [&version](const KeptList &list) {
        return list.everyPlan && list.version == version;
    });
    return found == kept.end() ? nullptr : &*found;
}

// Brings a kept list of every plan to version through the change log: the rows the log names are
// read again and put where a read puts them, every other row stays. False when the log cannot
// tell, a select failed or a row's place cannot be told here (the list is then read whole).
bool followLog(const QString &caller, KeptList &list, const DataVersion &version)
{
    const std::optional<DatabaseLayer::LoggedChanges> changes
        = DatabaseLayer::ChangesBetween(list.version, version);
    if (!changes)
        return false;
    if (!changes->where.isEmpty()) {
        ListedRows changed;
        if (!readListRows(caller, listStatement(changes->where, changes->values, false), {},
                          changed))
            return false;
        // Changed in place: where it fails, the list is read whole (its rows only lend
        // themselves to that read where they equal the ones read).
        std::vector<quint64> ids;
        if (version.server) {
            for (const QString &key : changes->keys)
                ids.push_back(quint64(qHash(key)));
            removeRows(list, std::move(ids), [&changes](const ListedRow &row) {
                return changes->keys.contains(stored(row).key);
            });
        } else {
            for (const qint64 id : changes->rowIds)
                ids.push_back(quint64(id));
            removeRows(list, std::move(ids), [](const ListedRow &) { return true; });
        }
        for (const ListedRow &row : changed) {
            if (!insertInOrder(list, row))
                return false;
        }
    }
    list.version = version;
    return true;
}

// The rows of a list of every plan that a filter's staff keeps and that have a day within from ..
// to (as FilterDays has them; both 0: any day), in the list's order.
ListedRows picked(const KeptList &list, const ListFilter &filter, qint32 from, qint32 to)
{
    if (from != 0 || to != 0) {
        // The rows of the window's days, in the list's order (a row with several courses within
        // it comes once).
        const bool anyStaff
            = !filter.doctor.isEmpty() || !filter.resident.isEmpty() || !filter.planner.isEmpty();
        std::vector<std::pair<quint64, const ListedRow *>> dated;
        const std::map<qint32, std::vector<KeptList::Dated>> &byDay = rowsByDay(list);
        for (auto day = byDay.lower_bound(from); day != byDay.end() && day->first <= to; ++day)
            for (const KeptList::Dated &d : day->second)
                if (!anyStaff || staffMatches(filter, *d.row))
                    dated.emplace_back(d.rank, &d.row);
        std::sort(dated.begin(), dated.end(),
                  [](const auto &a, const auto &b) { return a.first < b.first; });
        ListedRows rows;
        quint64 last = 0; // no rank
        for (const auto &[rank, row] : dated)
            if (std::exchange(last, rank) != rank)
                rows.append(*row);
        return rows;
    }
    // For doctor, resident and planner, the numbers of the names kept; empty: every name.
    std::array<std::vector<bool>, 3> keeps;
    const QString *asked[] = {&filter.doctor, &filter.resident, &filter.planner};
    for (size_t r = 0; r < 3; ++r) {
        if (asked[r]->isEmpty())
            continue;
        keeps[r].resize(size_t(staffNames().names.size()));
        for (const quint32 name : staffMatching(*asked[r]))
            keeps[r][name] = true;
    }
    std::vector<qsizetype> hits;
    list.staff.forEachSpan([&](const RowStaff *staff, qsizetype count, qsizetype first) {
        for (qsizetype k = 0; k < count; ++k) {
            bool kept = true;
            for (size_t r = 0; r < 3; ++r)
                kept = kept && (keeps[r].empty() || keeps[r][staff[k][r]]);
            if (kept)
                hits.push_back(first + k);
        }
    });
    ListedRows rows;
    ChunkedList<ListedRow>::Reader listed(list.rows);
    for (const qsizetype i : hits)
        rows.append(listed.at(i));
    return rows;
}

// picked, answered from the list's picks while its rows stay. The pick asked for longest ago
// makes room for a new one (the outlook's window, asked for at every action, stays).
ListedRows pickedOnce(const KeptList &list, const ListFilter &filter, qint32 from, qint32 to)
{
    constexpr qsizetype kPicks = 8;
    for (qsizetype k = 0; k < list.picks.size(); ++k) {
        const KeptList::Picked &pick = list.picks.at(k);
        if (pick.from == from && pick.to == to && pick.staff.doctor == filter.doctor
            && pick.staff.resident == filter.resident && pick.staff.planner == filter.planner) {
            list.picks.move(k, list.picks.size() - 1);
            return list.picks.constLast().rows;
        }
    }
    if (list.picks.size() >= kPicks)
        list.picks.removeFirst();
    ListFilter staff;
    staff.doctor = filter.doctor;
    staff.resident = filter.resident;
    staff.planner = filter.planner;
    list.picks.append({from, to, staff, picked(list, filter, from, to)});
    return list.picks.constLast().rows;
}

// A staff filter of the list of every plan by one role, whose name is kept in one letter case:
// its rows, kept by the list (staffRows). Nothing for any other filter.
std::optional<ListedRows> oneNameRows(const KeptList &list, const ListFilter &filter)
{
    const QString *asked[] = {&filter.doctor, &filter.resident, &filter.planner};
    if (filter.firstDay)
        return std::nullopt;
    int role = -1;
    for (int r = 0; r < 3; ++r) {
        if (asked[r]->isEmpty())
            continue;
        if (role >= 0)
            return std::nullopt;
        role = r;
    }
    if (role < 0)
        return std::nullopt;
    const std::vector<quint32> names = staffMatching(*asked[role]);
    if (names.size() > 1)
        return std::nullopt;
    if (names.empty())
        return ListedRows();
    return staffRows(list, role, names.front());
}

} // namespace

namespace detail {

KeptListEdit::KeptListEdit(const QString &caller) : m_caller(caller)
{
    // The server's kept list follows its change log, our own writes as any other.
    const std::optional<DataVersion> version = currentVersion();
    if (version && !version->server && everyPlanList(*version))
        m_before = version;
}

KeptListEdit::~KeptListEdit()
{
    if (!m_finished)
        keptLists().clear();
}

QList<qint64> KeptListEdit::rowsOf(const QString &key)
{
    if (!m_before || m_failed)
        return {};
    QSqlQuery rows;
    if (!DatabaseLayer::MySQLSelect(m_caller,
                                    QStringLiteral("SELECT rowid FROM Patients WHERE Filename = ?"),
                                    {key}, rows)) {
        m_failed = true;
        return {};
    }
    QList<qint64> ids;
    while (rows.next())
        ids.append(rows.value(0).toLongLong());
    return ids;
}

void KeptListEdit::inserted(const QString &key)
{
    if (m_before)
        m_inserted.append(key);
}

bool KeptListEdit::commit(DatabaseLayer::Transaction &transaction)
{
    const bool committed = transaction.commit();
    follow(committed);
    return committed;
}

void KeptListEdit::follow(bool committed)
{
    m_finished = true;
    QList<KeptList> &kept = keptLists();
    const std::optional<DataVersion> after
        = m_before && committed && !m_failed ? DatabaseLayer::CurrentDataVersion() : std::nullopt;
    // Another connection's commit meanwhile, or another file: the next list is read afresh.
    KeptList *every
        = after && after->opening == m_before->opening && after->others == m_before->others
        ? everyPlanList(*m_before)
        : nullptr;
    if (!every) {
        // Where a change log follows the data, the kept list of every plan follows it at the
        // next read; elsewhere it goes.
        const std::optional<DataVersion> now = committed ? currentVersion() : std::nullopt;
        if (now && now->logged >= 0)
            kept.removeIf([](const KeptList &list) { return !list.everyPlan; });
        else
            kept.clear();
        return;
    }
    KeptList list = std::move(*every);
    kept.clear(); // the lists of other statements are read again when asked for
    std::vector<quint64> deleted;
    for (const qint64 id : std::as_const(m_deleted))
        deleted.push_back(quint64(id));
    removeRows(list, std::move(deleted), [](const ListedRow &) { return true; });
    for (const QString &key : std::as_const(m_inserted)) {
        ListedRows added;
        // Unordered: the key's own index finds the row (an ordered read could walk the list's).
        if (!readListRows(m_caller, listStatement(QStringLiteral("Filename = ?"), {key}, false), {},
                          added))
            return;
        for (const ListedRow &row : added) {
            if (!insertInOrder(list, row))
                return;
        }
    }
    list.version = *after;
    kept.append(std::move(list));
}

} // namespace detail

ListReading::ListReading()
{
    if (s_readingDepth++ == 0)
        ++s_reading;
}

ListReading::~ListReading()
{
    if (--s_readingDepth > 0)
        return;
    ++s_reading;
    keptLists().removeIf([](const KeptList &list) {
        return list.version.server && list.version.opening == kServerOpening;
    });
}

std::optional<ListedRows> ListPatients(const ListFilter &filter, const QString &caller,
                                       bool *fileChanged)
{
    // A list never comes from a file that was replaced at its path meanwhile (a backup
    // restored while Kalvora runs): the user is told, and the file now there is read.
    if (!DatabaseLayer::LocalFileBeforeRead(fileChanged))
        return std::nullopt;
    const ListStatement all = listStatement();
    const ListStatement statement = filter.firstDay ? dateStatement(filter) : all;

    const auto keep = [&filter](const ListRow &row) { return staffMatches(filter, row); };
    const bool anyStaff
        = !filter.doctor.isEmpty() || !filter.resident.isEmpty() || !filter.planner.isEmpty();

    const std::optional<DataVersion> version = currentVersion();
    if (!version) {
        if (!filter.firstDay)
            ++s_fullReads;
        ListedRows list;
        if (!readListRows(caller, statement, keep, list))
            return std::nullopt;
        return list;
    }

    QList<KeptList> &kept = keptLists();
    // Lists of another version of the data are of no more use, but the list of every plan
    // follows the change log where there is one; where there is none, the rows of every plan
    // read again are mostly the ones read before.
    ListedRows before;
    for (KeptList &list : kept)
        if (list.everyPlan && !(list.version == *version) && list.sql == all.sql
            && list.values == all.values && !followLog(caller, list, *version))
            before = list.rows;
    kept.removeIf([&version](const KeptList &list) { return !(list.version == *version); });
    // The kept list of a statement, read (and kept) when there is none; nothing when the
    // select failed.
    const auto keptOf = [&](const ListStatement &read) -> std::optional<const KeptList *> {
        const auto found = std::find_if(kept.cbegin(), kept.cend(), [&](const KeptList &list) {
            return list.sql == read.sql && list.values == read.values;
        });
        if (found != kept.cend())
            return &*found;
        KeptList list;
        list.version = *version;
        list.sql = read.sql;
        list.values = read.values;
        list.everyPlan = read.sql == all.sql && read.values == all.values;
        if (list.everyPlan)
            ++s_fullReads;
        if (!readListRows(caller, read, {}, list.rows, list.everyPlan ? before : ListedRows()))
            return std::nullopt;
        list.plainDays = list.everyPlan
            && std::all_of(list.rows.cbegin(), list.rows.cend(),
                           [](const ListedRow &row) { return stored(row).plainDays; });
        if (list.everyPlan)
            summarize(list);
        if (kept.size() >= kKeptLists)
            kept.removeFirst();
        kept.append(std::move(list));
        return &kept.constLast();
    };

    // A date window over the kept list of every plan: the same rows, in the same order. With
    // none kept, the list of every plan is read for it: the window's list and outlook, and the
    // e-mail's look-aheads, then read the file once.
    const std::optional<qint32> first = boundDay(filter.firstDay.value_or(QDate()));
    const std::optional<qint32> last = boundDay(filter.lastDay);
    if (filter.firstDay && first && last) {
        const std::optional<const KeptList *> every = keptOf(all);
        if (!every)
            return std::nullopt;
        if ((*every)->plainDays)
            return pickedOnce(**every, filter, *first * 2, *last * 2);
    }

    const std::optional<const KeptList *> found = keptOf(statement);
    if (!found)
        return std::nullopt;
    if (!anyStaff)
        return (*found)->rows;
    if ((*found)->everyPlan) {
        if (std::optional<ListedRows> rows = oneNameRows(**found, filter))
            return rows;
        return pickedOnce(**found, filter, 0, 0);
    }
    ListedRows list;
    for (const ListedRow &row : (*found)->rows) {
        if (keep(*row))
            list.append(row);
    }
    return list;
}

qint64 fullReadsForTesting()
{
    return s_fullReads;
}

std::optional<QList<ListRow>> SelectPatients(const ListFilter &filter, const QString &caller,
                                             bool *fileChanged)
{
    const std::optional<ListedRows> rows = ListPatients(filter, caller, fileChanged);
    if (!rows)
        return std::nullopt;
    QList<ListRow> list;
    list.reserve(rows->size());
    for (const ListedRow &row : *rows)
        list.append(*row);
    return list;
}

} // namespace PlanRows
