#pragma once

#include "model/RegimenClass.h"

#include <QColor>
#include <QString>

// The texts and colours the calculator shows for its course, without widgets.
namespace ESCCore {

// The calculator window's title, which nothing changes.
inline constexpr char kWindowTitle[] = "Equivalent Single Course (ESC)";

// The warning red of a value that needs attention.
inline const QColor kWarningRed {192, 64, 64};

// "in 40 days", "86 avg. days" (permanent implant), singular for one day.
QString daysText(const RegimenClass &course);
// The correction of the selected tissue, negated, or "disabled" without corrections.
QString correctionText(const RegimenClass &course);
// "Rx = 200.0 cGy" and "(Dose/frac = 180.0 cGy)".
QString rxFractionText(const RegimenClass &course);
QString doseFractionText(const RegimenClass &course);
// The total dose, whole cGy.
QString totalDoseText(const RegimenClass &course);
// The target shown: the plan's BED of the selected tissue with matchTR, else targetBED.
QString targetText(const RegimenClass &course);

// Total dose in red: EBRT and SBRT courses of fewer than 5 fractions.
bool totalDoseWarning(const RegimenClass &course);
// Fractions white on light red: SRS and SBRT courses of more than 5 fractions.
bool fractionsWarning(const RegimenClass &course);
// Prescribed dose per fraction in red: at or above DT (cGy) for the fractionated types.
bool rxFractionWarning(const RegimenClass &course);

// The BED banner: its title, value line, lowered label and whether it is drawn in red.
struct BannerTexts
{
    QString title;
    QString value;
    QString label;
    bool warning = false;

    bool operator==(const BannerTexts &) const = default;
};
BannerTexts bannerTexts(const RegimenClass &course);

} // namespace ESCCore
