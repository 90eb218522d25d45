#pragma once

#include <QString>
#include <QtGlobal>

class QKeyEvent;

// The numeric key filters and validators shared by every numeric text field. A field's
// key-press handler sets its user-action flag and returns the filter's answer (true swallows
// the key); its text-change handler validates the whole text. The point is the only decimal
// separator.
namespace Module1 {

// Key filters on the key's character code (its first character): backspace, tab, the arrow
// keys and the digits pass all three; "-" passes AllNumeric only, "." AllNumeric and
// PosNumeric. AllNumeric beeps when it swallows a key, the other two never beep.
bool AllNumeric(const QString &key);
bool PosNumeric(const QString &key);
bool PosInteger(const QString &key);

// The same filters on a key event. Combinations with Ctrl or Meta, modifier keys pressed
// alone and Escape always pass, so the menus' shortcuts and the editing keys reach the field
// and Escape reaches the dialog.
bool AllNumeric(const QKeyEvent &event);
bool PosNumeric(const QKeyEvent &event);
bool PosInteger(const QKeyEvent &event);

// The key string a filter sees for an event: the codes of the non-printing keys (8 backspace,
// 9 tab, 28..31 arrows, 13 return, 3 enter, 27 escape, 127 forward delete), else the event's
// text. Empty for a modifier key alone.
QString KeyString(const QKeyEvent &event);

// The number test: an optional sign, digits and at most one point, with at least one digit,
// and a finite value. An empty text, blanks, exponents, "inf" and "nan" are not numbers.
bool IsNumeric(const QString &text, double *value = nullptr);

// Validators: value is written on every path, 0 when the text is not a number.
// Any sign.
bool IsAllNumeric(const QString &text, double &value);
// Not below 0; a negative number still hands back its value.
bool IsPosNumeric(const QString &text, double &value);
// A whole number not below 0 that fits a 32-bit integer; the value is the number truncated
// (and held within the 32-bit range).
bool IsPosInteger(const QString &text, qint32 &value);

} // namespace Module1
