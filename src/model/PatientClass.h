#pragma once

#include <QString>

// The open plan's patient: identity and e-mail settings. Other parts read and write the
// fields directly; the record has no stream layout of its own.
class PatientClass
{
public:
    QString name;
    QString ID;
    QString site;
    QString stage;
    QString misc; // free text of the plan window's header
    QString protocol;
    QString gender = QStringLiteral("M"); // "M" or "F"
    QString emailcc; // addresses copied when the doctor is e-mailed about this patient
    QString revision;
    bool emailOK = true; // e-mail about this patient may be sent to doctors and planners

    // Empty strings, gender "M", e-mail allowed.
    void Init();

    friend bool operator==(const PatientClass &, const PatientClass &) = default;
};
