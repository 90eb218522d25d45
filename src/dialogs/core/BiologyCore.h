#pragma once

#include "model/RegimenClass.h"

#include <QString>

#include <array>

// The course biology dialog without widgets: its fields, the values Cancel puts back, Default
// and Copy to All Courses.
namespace BiologyCore {

// The numeric fields, in the order UpdateAll refreshes them.
enum class Field { Alpha, Tpot, Thalf, k, Tk, Tgap, LateRepair, DTk, KLVdPower, KLVTNPower };

struct FieldDef
{
    Field field;
    const char *control; // the text field's name
    const char *mask; // display pattern
    bool anySign; // AllNumeric / IsAllNumeric; else the 0-or-more filter and validator
};
const FieldDef &fieldDef(Field field);
const FieldDef *fieldDefs(int &count);

// The value a field shows: a course value, or the DTk factor of the tissue in view
// (gAcuteEffects).
double fieldValue(const RegimenClass &course, Field field);
void storeFieldValue(RegimenClass &course, Field field, double value);
// The stored value in the field's display pattern.
QString fieldText(const RegimenClass &course, Field field);
// The field's validator on the whole text; value is 0 when the text is not a number.
bool acceptText(Field field, const QString &text, double &value);
// A text on the way to a number ("-", ".", "-."): neither stored nor refused, so that
// ".300" and "-.169" can be typed from the start.
bool isIncomplete(Field field, const QString &text);

// What Cancel puts back: the nine values of PushBio, and also the late repair rate, its switch
// and both DTk factors, which reach the course (or the program) while they are typed.
struct Saved
{
    double Tpot = 0, Thalf = 0, k = 0, Tk = 0, Alpha = 0, Tgap = 0;
    bool useK = false;
    double KLVdPower = 0, KLVTNPower = 0;
    double LateRepair = 0;
    bool useLateRepair = false;
    double DTkAcute = 1, DTkLate = 1;
};
Saved PushBio(const RegimenClass &course);
void PopBio(RegimenClass &course, const Saved &saved);
// True when the course and the DTk factors still hold the saved values.
bool unchanged(const RegimenClass &course, const Saved &saved);

// The standard values: Alpha 0.3, Tpot 5, Thalf 1.5, k 0.1, Tk 28, Tgap 14, useK, KLV powers
// 1.538 and -0.169.
void SetDefaults(RegimenClass &course);
// The nine values of PushBio from one course into another.
void copyNine(const RegimenClass &from, RegimenClass &to);
// The nine values of the edited course into every other plan course and into gAlt.
void CopyToAllCourses(const RegimenClass &edited);
// The values of every plan course and of gAlt that Copy to All Courses overwrites, so that
// Cancel can put them all back.
struct AllCourses
{
    std::array<Saved, 8> plan;
    Saved alt;
};
AllCourses PushAllCourses();
void PopAllCourses(const AllCourses &saved);
extern const char *const kCopiedMessage;

// Whether the dialog itself must recalculate the plan when it closes: the opener recalculates
// only after OK, and the calculator only its own course. copied: Copy to All Courses ran;
// changed: the edited values differ from the opening's (after Cancel they do not).
bool planRecalcOnClose(bool ok, bool editsAlt, bool copied, bool dtkChanged);

} // namespace BiologyCore
