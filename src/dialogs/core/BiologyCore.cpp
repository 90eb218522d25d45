/*
 * Reads, writes, formats and validates the biology parameters of a course, one field at a time or
 * as whole snapshots. A table indexed by the field enum drives display and validation, while two
 * switches map each field to its storage. Most values belong to the course passed in, but the DTk
 * factors are program-wide, one for acute and one for late effects, so storing or restoring them
 * affects every course. For Cancel to work, a snapshot must be taken before the first edit or
 * copy, since fields are written straight into the course.
 */
#include "dialogs/core/BiologyCore.h"

#include "model/Format.h"
#include "model/Module1.h"
#include "radiobiology/ModelParameters.h"
#include "widgets/core/NumericInput.h"

#include <iterator>

namespace BiologyCore {

namespace {
// clang-format off
const FieldDef kFields[] = {
    {Field::Alpha,      "LQAlphaField",      "##.000",  false},
    {Field::Tpot,       "LQTpotField",       "###.000", false},
    {Field::Thalf,      "LQThalfField",      "##.000",  false},
    {Field::k,          "LQkField",          "##.000",  false},
    {Field::Tk,         "LQTkField",         "##.00",   false},
    {Field::Tgap,       "LQTgapField",       "###.00",  false},
    {Field::LateRepair, "LQLateRepairField", "#.000",   false},
    {Field::DTk,        "DTkField",          "#.000",   false},
    {Field::KLVdPower,  "KLVdPower",         "-##.000", true},
    {Field::KLVTNPower, "KLVTNPower",        "-##.000", true},
};
// clang-format on
} // namespace

const char *const kCopiedMessage
    = "These settings have been copied to the ESC course and all other IMR courses.";

// The enum value is the array index, so the rows of kFields must stay in enum order; a row out of
// place would give a field another one's mask and sign rule. No bounds check is made.
const FieldDef &fieldDef(Field field)
{
    return kFields[int(field)];
}

const FieldDef *fieldDefs(int &count)
{
    count = int(std::size(kFields));
    return kFields;
}

double fieldValue(const RegimenClass &c, Field field)
{
    switch (field) {
    case Field::Alpha:
        return c.Alpha;
    case Field::Tpot:
        return c.Tpot;
    case Field::Thalf:
        return c.Thalf;
    case Field::k:
        return c.k;
    case Field::Tk:
        return c.Tk;
    case Field::Tgap:
        return c.Tgap;
    case Field::LateRepair:
        return c.LateRepair;
    case Field::DTk:
        // The course is ignored here: the factor read depends on gAcuteEffects at the time of the
        // call, so the shown value changes when the tissue in view does.
        return Module1::GetDTkFactor(Module1::gAcuteEffects);
    case Field::KLVdPower:
        return c.KLVdPower;
    case Field::KLVTNPower:
        return c.KLVTNPower;
    }
    return 0;
}

// Stores the value as given, without a range or sign check, so text has to pass acceptText first.
void storeFieldValue(RegimenClass &c, Field field, double value)
{
    switch (field) {
    case Field::Alpha:
        c.Alpha = value;
        break;
    case Field::Tpot:
        c.Tpot = value;
        break;
    case Field::Thalf:
        c.Thalf = value;
        break;
    case Field::k:
        c.k = value;
        break;
    case Field::Tk:
        c.Tk = value;
        break;
    case Field::Tgap:
        c.Tgap = value;
        break;
    case Field::LateRepair:
        c.LateRepair = value;
        break;
    case Field::DTk:
        Module1::SetDTkFactor(value, Module1::gAcuteEffects);
        break;
    case Field::KLVdPower:
        c.KLVdPower = value;
        break;
    case Field::KLVTNPower:
        c.KLVTNPower = value;
        break;
    }
}

QString fieldText(const RegimenClass &course, Field field)
{
    return Format(fieldValue(course, field), QString::fromLatin1(fieldDef(field).mask));
}

// The return value decides, not the number: a value of 0 can come from a valid zero as well as
// from text that is no number.
bool acceptText(Field field, const QString &text, double &value)
{
    return fieldDef(field).anySign ? Module1::IsAllNumeric(text, value)
                                   : Module1::IsPosNumeric(text, value);
}

bool isIncomplete(Field field, const QString &text)
{
    if (text == QLatin1String("."))
        return true;
    // A lone sign counts as unfinished only where negatives are allowed: "-." is incomplete for
    // KLVTNPower but not for Alpha.
    return fieldDef(field).anySign && (text == QLatin1String("-") || text == QLatin1String("-."));
}

Saved PushBio(const RegimenClass &c)
{
    Saved s;
    s.Tpot = c.Tpot;
    s.Thalf = c.Thalf;
    s.k = c.k;
    s.Tk = c.Tk;
    s.Alpha = c.Alpha;
    s.Tgap = c.Tgap;
    s.useK = c.useK;
    s.KLVdPower = c.KLVdPower;
    s.KLVTNPower = c.KLVTNPower;
    s.LateRepair = c.LateRepair;
    s.useLateRepair = c.useLateRepair;
    // Both factors are saved, whichever tissue is in view, because the view may switch between
    // edits.
    s.DTkAcute = Module1::GetDTkFactor(true);
    s.DTkLate = Module1::GetDTkFactor(false);
    return s;
}

void PopBio(RegimenClass &c, const Saved &s)
{
    c.Tpot = s.Tpot;
    c.Thalf = s.Thalf;
    c.k = s.k;
    c.Tk = s.Tk;
    c.Alpha = s.Alpha;
    c.Tgap = s.Tgap;
    c.useK = s.useK;
    c.KLVdPower = s.KLVdPower;
    c.KLVTNPower = s.KLVTNPower;
    c.LateRepair = s.LateRepair;
    c.useLateRepair = s.useLateRepair;
    Module1::SetDTkFactor(s.DTkAcute, true);
    Module1::SetDTkFactor(s.DTkLate, false);
}

// Compares exactly, with no tolerance: a stored 0.3004 replaced by 0.300 counts as a change even
// though both suit the same three-decimal display.
bool unchanged(const RegimenClass &c, const Saved &s)
{
    return c.Tpot == s.Tpot && c.Thalf == s.Thalf && c.k == s.k && c.Tk == s.Tk
        && c.Alpha == s.Alpha && c.Tgap == s.Tgap && c.useK == s.useK && c.KLVdPower == s.KLVdPower
        && c.KLVTNPower == s.KLVTNPower && c.LateRepair == s.LateRepair
        && c.useLateRepair == s.useLateRepair && Module1::GetDTkFactor(true) == s.DTkAcute
        && Module1::GetDTkFactor(false) == s.DTkLate;
}

// Leaves the late repair rate, its switch and both DTk factors as they are.
void SetDefaults(RegimenClass &c)
{
    c.Alpha = 0.3;
    c.Tpot = 5.0;
    c.Thalf = 1.5;
    c.k = 0.1;
    c.Tk = 28.0;
    c.Tgap = 14.0;
    c.useK = true;
    c.KLVdPower = 1.538;
    c.KLVTNPower = -0.169;
}

void copyNine(const RegimenClass &from, RegimenClass &to)
{
    to.Tpot = from.Tpot;
    to.Thalf = from.Thalf;
    to.k = from.k;
    to.Tk = from.Tk;
    to.Alpha = from.Alpha;
    to.Tgap = from.Tgap;
    to.useK = from.useK;
    to.KLVdPower = from.KLVdPower;
    to.KLVTNPower = from.KLVTNPower;
}

void CopyToAllCourses(const RegimenClass &edited)
{
    // A copy first: the edited course may be one of the targets' own storage (gAlt).
    const RegimenClass from = edited;
    // Skips the edited course by address, not by value. When gAlt is the one edited, nothing
    // matches and every plan course is overwritten.
    for (RegimenClass &c : Module1::gCourse)
        if (&c != &edited)
            copyNine(from, c);
    copyNine(from, Module1::gAlt);
}

AllCourses PushAllCourses()
{
    AllCourses saved;
    // Bounded by both sizes. Slots without a course keep their defaults, and PopAllCourses uses
    // the same bounds, so those defaults never reach a course.
    for (size_t i = 0; i < saved.plan.size() && i < Module1::gCourse.size(); ++i)
        saved.plan[i] = PushBio(Module1::gCourse[i]);
    saved.alt = PushBio(Module1::gAlt);
    return saved;
}

void PopAllCourses(const AllCourses &saved)
{
    // Each PopBio also sets the shared DTk factors again. The order doesn't matter, as all
    // snapshots from one PushAllCourses hold the same two factors.
    for (size_t i = 0; i < saved.plan.size() && i < Module1::gCourse.size(); ++i)
        PopBio(Module1::gCourse[i], saved.plan[i]);
    PopBio(Module1::gAlt, saved.alt);
}

bool planRecalcOnClose(bool ok, bool editsAlt, bool copied, bool dtkChanged)
{
    if (!ok)
        return copied; // Cancel put every course back; the plan is shown as it is again
    if (!editsAlt)
        return false; // the plan window's opener runs the whole chain
    // The calculator recalculates its own course only.
    return copied || dtkChanged;
}

} // namespace BiologyCore
