#pragma once

// The calendar window shown afresh on a data root of its own, for a test class.

#include "calendar/CalendarWndw.h"
#include "model/DateTime.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/Paths.h"
#include "planwindow/PlanWindowDriver.h"
#include "planwindow/core/PlanCore.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <utility>

namespace CalendarWindowFixture {

// Holiday rule files (name in KLVHolidays, contents) written under root, the data root pointed
// there, the plan window open, the rule file `holidays` chosen and a fresh calendar window
// shown (it reads the folder it opens on). False when a step failed.
inline bool open(const QTemporaryDir &root, const QList<std::pair<QString, QByteArray>> &ruleFiles,
                 const QString &holidays)
{
    Msg::setBeepHandler([] {});
    if (!QDir().mkpath(root.filePath(QStringLiteral("KLVHolidays"))))
        return false;
    for (const auto &[name, contents] : ruleFiles) {
        QFile f(root.filePath(QStringLiteral("KLVHolidays/") + name));
        if (!f.open(QIODevice::WriteOnly) || f.write(contents) != contents.size())
            return false;
    }
    Paths::setDataRootForTesting(root.path());
    if (!PlanWindowDriver::openWindow())
        return false;
    Module1::gHolidaysFileName = holidays;
    delete static_cast<QObject *>(CalendarWndw::instance());
    CalendarWndw::instance()->show();
    return QTest::qWaitForWindowExposed(CalendarWndw::instance());
}

// One included course of the plan: its name, fractions and start date.
struct Course
{
    QString name;
    int fractions;
    DateTime start;
};

// The plan of these courses (the rest left out), course 1 active, the calendar on March 2025.
inline void planCourses(const QList<Course> &courses)
{
    for (int i = 0; i < 8; ++i)
        Module1::gCourse[i].Init(i);
    for (int i = 0; i < courses.size() && i < 8; ++i) {
        RegimenClass &c = Module1::gCourse[i];
        c.include = true;
        c.name = courses[i].name;
        c.numFractions = courses[i].fractions;
        c.startDate = courses[i].start;
    }
    PlanCore::SetActiveCourse(0);
    CalendarWndw::instance()->months.setFirst(3, 2025);
    CalendarWndw::instance()->UpdateCalendars();
    QCoreApplication::processEvents();
}

// The calendar and plan windows closed, the data root and the beeps as before open.
inline bool close()
{
    delete static_cast<QObject *>(CalendarWndw::instance());
    const bool closed = PlanWindowDriver::closeWindow();
    Paths::setDataRootForTesting(QString());
    Msg::setBeepHandler(nullptr);
    return closed;
}

} // namespace CalendarWindowFixture
