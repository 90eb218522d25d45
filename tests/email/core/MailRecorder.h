#pragma once

#include "email/core/EmailMessage.h"
#include "model/DateTime.h"
#include "model/Msg.h"
#include "patientdb/core/PatientList.h"

#include <QList>
#include <QString>
#include <QStringList>

// The messages a sink got, and the questions asked with the answers given (Yes unless the
// test queued others: 0 Yes, 1 No).
struct MailRecorder
{
    QList<EmailMessage> sent;
    QStringList questions;
    QList<int> answers;

    void install()
    {
        Msg::setHandler([this](const Msg::Request &r) {
            questions << r.text;
            return answers.isEmpty() ? 0 : answers.takeFirst();
        });
    }
    auto sink()
    {
        return [this](const EmailMessage &m) { sent.append(m); };
    }
    // The plain copy messages and the HTML ones, in the order sent.
    QList<EmailMessage> copies() const
    {
        QList<EmailMessage> list;
        for (const EmailMessage &m : sent)
            if (m.htmlBody.isEmpty())
                list << m;
        return list;
    }
    QList<EmailMessage> schedules() const
    {
        QList<EmailMessage> list;
        for (const EmailMessage &m : sent)
            if (!m.htmlBody.isEmpty())
                list << m;
        return list;
    }
};

// A row of the patient list: patient, doctor, resident, planner, e-mail consent and copy list;
// one course cell when a start day is given.
inline PatientList::Row listRow(const QString &patient, const QString &doctor,
                                const QString &resident, const QString &planner,
                                bool consent = true, const QString &copyList = QString(),
                                const QDate &start = QDate(), bool complete = false)
{
    PatientList::Row row(PatientList::kColumns);
    const QString texts[] = {patient,
                             patient.left(1) + QStringLiteral("-1"),
                             QStringLiteral("Lung"),
                             QStringLiteral("A"),
                             doctor,
                             resident,
                             planner};
    for (int i = 0; i < 7; ++i)
        row[i].text = texts[i];
    if (start.isValid()) {
        const DateTime noon = DateTime::fromDate(start, 12);
        row[PatientList::kFirstCourseColumn].text = noon.shortDate() + QStringLiteral(" Lung");
        row[PatientList::kFirstCourseColumn].tag
            = complete ? -noon.TotalSeconds() : noon.TotalSeconds();
    }
    row[PatientList::kEmailColumn].text = consent ? QStringLiteral("yes") : QStringLiteral("no");
    row[PatientList::kCCColumn].text = copyList;
    return row;
}

inline PatientList::Table listTable(const QList<PatientList::Row> &rows)
{
    return {PatientList::Headings(), rows};
}

// The names in column 0 of the rows of a schedule, in document order.
inline QStringList patientsIn(const QString &html, const QStringList &candidates)
{
    QList<std::pair<qsizetype, QString>> found;
    for (const QString &name : candidates) {
        const QString cell = QStringLiteral("SIZE=2>\r") + name + QStringLiteral("<BR>\r");
        for (qsizetype at = html.indexOf(cell); at >= 0; at = html.indexOf(cell, at + 1))
            found.append({at, name});
    }
    std::sort(found.begin(), found.end());
    QStringList names;
    for (const auto &f : found)
        names << f.second;
    return names;
}
