#pragma once

// What the patient database window's tests share: the rows they store, the staff they name
// and the window driven as a user does.

#include "files/PlanFiles.h"
#include "model/DateTime.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/PersonClass.h"
#include "patientdb/PatientDatabaseWndw.h"
#include "patientdb/TaggedList.h"
#include "patientdb/core/DatabaseFixture.h"
#include "patientdb/core/DatabaseLayer.h"
#include "patientdb/core/PlanRows.h"
#include "planwindow/PlanWindowDriver.h"
#include "printing/PrintingGuiFixtures.h"
#include "widgets/MenuBar.h"

#include <QAction>
#include <QList>
#include <QPair>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTest>

namespace DatabaseWindowFixture {

inline QDate today()
{
    return DateTime::now().date();
}

struct Course
{
    int day; // from today
    QString name;
    bool complete = false;
};

// A stored row: site "Lung", revision "1", the ID "ID-" and the name's first three letters,
// the key made from them; the slots after courses hold no included course and are dated long
// ago (the day of storing). The image is the plan open when the first row was made.
inline PlanRows::PatientRow storedRow(const QString &name, const QString &doctor,
                                      const QString &resident, const QString &planner,
                                      const QList<Course> &courses, bool emailOK,
                                      const QString &copyList)
{
    static const QByteArray image = PlanRows::PlanImage().value_or(QByteArray("image"));
    PlanRows::PatientRow row;
    row.name = name;
    row.ID = QStringLiteral("ID-") + name.left(3);
    row.site = QStringLiteral("Lung");
    row.revision = QStringLiteral("1");
    row.filename = Module1::BuildFileName(row.name, row.ID, row.site, row.revision);
    row.doctor = doctor;
    row.resident = resident;
    row.planner = planner;
    row.emailOK = emailOK;
    row.emailCC = copyList;
    row.image = image;
    for (PlanRows::CourseSlot &slot : row.course) {
        slot.name = QString::fromLatin1(PlanRows::kNotIncluded);
        slot.date = today().addDays(-400);
    }
    for (int k = 0; k < courses.size(); ++k) {
        row.course[k].name = courses[k].name;
        row.course[k].date = today().addDays(courses[k].day);
        row.course[k].planComplete = courses[k].complete;
    }
    return row;
}

// Stores row as another client does, through a connection of its own (the test's, not the
// layer's), writing only the plan's columns. False, with the server's words, when it fails.
inline bool storeAsAnotherClient(const PlanRows::PatientRow &row)
{
    // clang-format off
    QList<QPair<QString, QVariant>> record = {
        {"Filename", row.filename},
        {"Name", row.name},
        {"ID", row.ID},
        {"Site", row.site},
        {"Revision", row.revision},
        {"Doctor", row.doctor},
        {"Resident", row.resident},
        {"Planner", row.planner},
        {"EmailOK", row.emailOK},
        {"EmailCC", row.emailCC},
        {"KLVFileImage", row.image},
    };
    // clang-format on
    DatabaseFixture::appendCourseColumns(record, row);
    QStringList names;
    QStringList marks;
    for (const auto &field : record) {
        names << field.first;
        marks << QStringLiteral("?");
    }
    QSqlQuery q(DatabaseFixture::admin());
    if (!q.prepare(QStringLiteral("INSERT INTO Patients (") + names.join(QStringLiteral(", "))
                   + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", "))
                   + QLatin1Char(')'))) {
        qWarning("%s", qPrintable(q.lastError().text()));
        return false;
    }
    for (int i = 0; i < record.size(); ++i)
        q.bindValue(i, record[i].second);
    if (!q.exec()) {
        qWarning("%s", qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

inline PersonClass person(const QString &name, bool email, const QString &address = QString())
{
    PersonClass p;
    p.name = name;
    p.email = email;
    p.address = address;
    return p;
}

// The test classes' part: the database of both engines (m_db) and the window on it.
class WindowDriver
{
protected:
    DatabaseFixture m_db;

    PatientDatabaseWndw *w() { return PatientDatabaseWndw::instance(); }

    // Before the first test: the plan window open, every message answered through m_db.
    bool openPlanWindow()
    {
        if (!PlanWindowDriver::openWindow())
            return false;
        m_db.installMessages();
        Msg::setBeepHandler([] {});
        return true;
    }
    // After the last test: the database window gone, the program's database dropped, the
    // plan window closed.
    bool closeWindows()
    {
        delete static_cast<QObject *>(PatientDatabaseWndw::instance());
        m_db.finish();
        const bool closed = PlanWindowDriver::closeWindow();
        Msg::setBeepHandler(nullptr);
        return closed;
    }

    // A fresh window on the database of the engine in use, shown and in front.
    bool freshWindow()
    {
        delete static_cast<QObject *>(PatientDatabaseWndw::instance());
        return PrintingGuiFixtures::bringToFront(w());
    }
    // The names in the list, in its order.
    QStringList listedNames()
    {
        QStringList names;
        for (int r = 0; r < w()->PatientDBListBox()->rowCount(); ++r)
            names << w()->PatientDBListBox()->text(r, 0);
        return names;
    }
    // The row of a patient in the list, -1 when it is not listed.
    int rowOf(const QString &name) { return listedNames().indexOf(name); }
    void clickRow(int row)
    {
        TaggedList *list = w()->PatientDBListBox();
        QVERIFY(row >= 0);
        list->scrollTo(list->model()->index(row, 0));
        // In the first column: the row is wider than the list.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(10, list->rowRect(row).center().y()));
    }
    void chooseMenuItem(const QString &name)
    {
        QAction *item = PatientDatabaseMenuBar::instance()->item(name);
        QVERIFY2(item, qPrintable(name));
        // The refresh that runs before a menu opens, then the choice.
        w()->updateMenus();
        QVERIFY2(item->isEnabled(), qPrintable(name));
        item->trigger();
    }
};

} // namespace DatabaseWindowFixture
