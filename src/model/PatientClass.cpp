/*
 * Puts the patient record back to the values a newly constructed one has.
 */
#include "model/PatientClass.h"

void PatientClass::Init()
{
    name.clear();
    ID.clear();
    site.clear();
    stage.clear();
    misc.clear();
    protocol.clear();
    gender = QStringLiteral("M");
    emailcc.clear();
    revision.clear();
    emailOK = true;
}
