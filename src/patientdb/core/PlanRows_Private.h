#pragma once

#include "patientdb/core/DatabaseLayer.h"
#include "patientdb/core/PlanRows.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// What the stores, the deletes and the patient list's read share (PlanRows.cpp and
// PlanRows_List.cpp).
namespace PlanRows::detail {

// "Course<k + 1><what>".
QString courseColumn(int k, const char *what);
// kNotIncluded as a QString.
const QString &notIncluded();

// One own write of Patients rows. Made before the write's transaction begins; the rows its
// transaction deletes are named before they go, the rows it inserts by their key, and its
// commit goes through commit(). The kept list of every plan then takes the rows stored and loses
// the rows deleted, and moves on to the data's new version, when it was the current one before
// and no other connection wrote meanwhile; otherwise (and on the server, and when the write
// ends without commit) the kept lists go, so the next list is read afresh.
class KeptListEdit
{
public:
    // caller names the write in the layer's messages.
    explicit KeptListEdit(const QString &caller);
    ~KeptListEdit();
    KeptListEdit(const KeptListEdit &) = delete;
    KeptListEdit &operator=(const KeptListEdit &) = delete;

    // Within the transaction, before a delete: the rows stored under key (none is looked up
    // when no kept list follows; a failed lookup makes the kept lists go at the end).
    QList<qint64> rowsOf(const QString &key);
    // Those rows were deleted.
    void deleted(const QList<qint64> &rows) { m_deleted += rows; }
    // Within the transaction, after a row was inserted under key.
    void inserted(const QString &key);
    // Commits the write's transaction and lets the kept lists follow; true when it committed.
    bool commit(DatabaseLayer::Transaction &transaction);

private:
    void follow(bool committed);

    QString m_caller;
    std::optional<DatabaseLayer::DataVersion> m_before; // with a kept list of that version
    QList<qint64> m_deleted; // row ids
    QStringList m_inserted;
    bool m_failed = false;
    bool m_finished = false;
};

} // namespace PlanRows::detail
