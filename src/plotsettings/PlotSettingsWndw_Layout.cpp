/*
 * Builds the plot settings dialog from one table: a row of kControls gives a control's kind,
 * parent, place, text and tool tip, and CreateControls turns the rows into widgets in table order.
 * Text fields are filed in m_fields under the number that PlotSettingsCore gives their name, which
 * ties the window to the core's rules for values. The steps after the first loop find widgets by
 * object name, so renaming a row means changing the lists that repeat its name, kFields among
 * them. Layout sets only the window's name, title and frame.
 */
#include "plotsettings/PlotSettingsWndw.h"

#include "plotsettings/ColourSwatch.h"
#include "widgets/ControlTable.h"
#include "widgets/LayoutFont.h"
#include "widgets/SmallControls.h"
#include "widgets/WindowFrame.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

using ControlTable::ControlDef;
using ControlTable::Kind;
using namespace ControlTable;

namespace {

// The one-letter aliases let a table row fit on one line. The rows give places in window
// coordinates even for children: GroupBox3 starts at 548 and its label XAxisLabel15 at 560, which
// is past the group's own width of 233. Group boxes come before the controls that name them as
// parent, and a new row should keep to that order. In the menu row the text holds the entries,
// split by bars.
constexpr Kind G = Kind::GroupBox, L = Kind::Label, F = Kind::Field, C = Kind::Check,
               R = Kind::Radio, M = Kind::Menu, B = Kind::Bevel, P = Kind::Push, A = Kind::Arrows,
               V = Kind::Canvas, S = Kind::Separator;

// clang-format off
const ControlDef kControls[] = {
    // name, kind, parent, left, top, width, height, text, text size, flags, tool tip, picture
    {"GroupBox3", G, nullptr, 548, 185, 233, 424, "Multiple Isoeffect plots", 0, 0, nullptr, nullptr},
    {"XAxisLabel15", L, "GroupBox3", 560, 215, 60, 20, "Curve #:", 12, 0, nullptr, nullptr},
    {"DataIndexMenu", M, "GroupBox3", 630, 215, 62, 20, "0|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15", 0, 0, "Permits multiple isoeffect curves to be stored.", nullptr},
    {"DataIndexCopy", B, "GroupBox3", 560, 245, 212, 22, "Copy Settings to Curve", 0, 0, "Copies all current plot settings to the selected curve # and enables for multi curve plotting.", nullptr},
    {"YaxisTDmax", F, "GroupBox3", 632, 487, 50, 20, "", 12, 0, "The largest total dose (Gy) of the log-log isoeffect plot.", nullptr},
    {"XAxisLabel141", L, "GroupBox3", 560, 488, 58, 20, "TD max:", 12, 0, nullptr, nullptr},
    {"XaxisDpFmax", F, "GroupBox3", 631, 517, 50, 20, "", 12, 0, "The largest dose per fraction (Gy) of the log-log isoeffect plot.", nullptr},
    {"XAxisLabel14", L, "GroupBox3", 560, 517, 63, 20, "DpF max:", 12, 0, nullptr, nullptr},
    {"NumXLogs", F, "GroupBox3", 630, 547, 50, 20, "", 12, 0, "The number of logs to plot.", nullptr},
    {"XlogsLabel", L, "GroupBox3", 560, 547, 41, 20, "# logs:", 12, 0, nullptr, nullptr},
    {"DataIndexReset", B, "GroupBox3", 560, 305, 212, 22, "Clear and Reset All", 0, 0, nullptr, nullptr},
    {"DataIndexRecover", B, "GroupBox3", 560, 275, 212, 22, "Recover Settings from Curve", 0, 0, nullptr, nullptr},
    {"NumXLogsArrows", A, "GroupBox3", 687, 546, 13, 23, "", 0, 0, nullptr, nullptr},
    {"DataIndexEnableCheckBox", C, "GroupBox3", 704, 215, 68, 20, "Draw", 12, 0, "Draw the selected curve in the multiple isoeffect plots.", nullptr},
    {"GroupBox2", G, nullptr, 20, 444, 510, 165, "Background picture", 12, 0, nullptr, nullptr},
    {"picCheckBox", C, "GroupBox2", 33, 547, 102, 20, "Show picture", 12, 0, "Draw the background picture.", nullptr},
    {"PictureButton", P, "GroupBox2", 33, 579, 120, 20, "Open Picture...", 12, 0, "Open a background picture for the dose-response plot. Use to compare Kalvora dose-response curves with published dose-response and survival curves.", nullptr},
    {"SrcLeft", F, "GroupBox2", 152, 487, 50, 20, "", 12, 0, "Copy from source image left pixel.", nullptr},
    {"XAxisLabel13", L, "GroupBox2", 32, 487, 116, 20, "Left,Top:", 12, 0, nullptr, nullptr},
    {"SrcTop", F, "GroupBox2", 232, 487, 50, 20, "", 12, 0, "Copy from source image top pixel.", nullptr},
    {"SrcWidth", F, "GroupBox2", 152, 517, 50, 20, "", 12, 0, "Copy from source image width pixels.", nullptr},
    {"SrcHeight", F, "GroupBox2", 232, 517, 50, 20, "", 12, 0, "Copy from source image height pixels.", nullptr},
    {"XAxisLabel131", L, "GroupBox2", 32, 517, 116, 20, "Width,Height:", 12, 0, nullptr, nullptr},
    {"DestLeft", F, "GroupBox2", 368, 487, 50, 20, "", 12, 0, "Destination left offset as a fraction of plot width.", nullptr},
    {"DestTop", F, "GroupBox2", 448, 487, 50, 20, "", 12, 0, "Destination top offset as a fraction of plot height.", nullptr},
    {"DestWidth", F, "GroupBox2", 368, 517, 50, 20, "", 12, 0, "Destination width as a fraction of plot width.", nullptr},
    {"DestHeight", F, "GroupBox2", 448, 517, 50, 20, "", 12, 0, "Destination height as a fraction of plot height.", nullptr},
    {"StaticText1", L, "GroupBox2", 152, 465, 147, 15, "Source", 10, kCentre, nullptr, nullptr},
    {"StaticText2", L, "GroupBox2", 368, 465, 147, 15, "Destination", 10, kCentre, nullptr, nullptr},
    {"InitPictureBtn", P, "GroupBox2", 440, 579, 80, 20, "Reset", 12, 0, "Reset the source to the true picture size and the destination to the current plot size.", nullptr},

    {"PictureSaveSettings", P, "GroupBox2", 169, 579, 120, 20, "Save Settings...", 12, 0, "Save the picture's source and destination settings to a file.", nullptr},
    {"PictureLoadSettings", P, "GroupBox2", 304, 579, 120, 20, "Load Settings...", 12, 0, "Load the picture's source and destination settings from a file.", nullptr},
    {"SrcLeftArrows", A, "GroupBox2", 208, 486, 13, 23, "", 0, 0, nullptr, nullptr},
    {"SrcTopArrows", A, "GroupBox2", 288, 486, 13, 23, "", 0, 0, nullptr, nullptr},
    {"SrcWidthArrows", A, "GroupBox2", 208, 516, 13, 23, "", 0, 0, nullptr, nullptr},
    {"SrcHeightArrows", A, "GroupBox2", 288, 516, 13, 23, "", 0, 0, nullptr, nullptr},
    {"DestLeftArrows", A, "GroupBox2", 424, 486, 13, 23, "", 0, 0, nullptr, nullptr},
    {"DestTopArrows", A, "GroupBox2", 504, 486, 13, 23, "", 0, 0, nullptr, nullptr},
    {"DestWidthArrows", A, "GroupBox2", 424, 516, 13, 23, "", 0, 0, nullptr, nullptr},
    {"DestHeightArrows", A, "GroupBox2", 504, 516, 13, 23, "", 0, 0, nullptr, nullptr},
    {"GroupBoxTop1111", G, nullptr, 20, 294, 510, 147, "Dose-Response", 12, 0, nullptr, nullptr},
    {"NumYLogs", F, "GroupBoxTop1111", 155, 412, 60, 20, "", 12, 0, "The number of logs to plot.", nullptr},
    {"YlogsLabel", L, "GroupBoxTop1111", 32, 412, 111, 20, "Number of logs:", 12, 0, nullptr, nullptr},
    {"AlphaCheckBox", C, "GroupBoxTop1111", 250, 353, 75, 20, "Alpha", 12, 0, "Plot alpha term.", nullptr},
    {"BetaCheckBox", C, "GroupBoxTop1111", 335, 353, 75, 20, "Beta", 12, 0, "Plot Beta term.", nullptr},
    {"LQCheckBox", C, "GroupBoxTop1111", 250, 382, 75, 20, "LQ", 12, 0, "Plot LQ.", nullptr},
    {"LQLCheckBox", C, "GroupBoxTop1111", 335, 382, 75, 20, "LQ-L", 12, 0, "Plot LQ-L.", nullptr},
    {"DataCheckBox", C, "GroupBoxTop1111", 250, 412, 102, 20, "Data points", 12, 0, "Include survival data.", nullptr},
    {"DataButton", P, "GroupBoxTop1111", 380, 412, 140, 20, "Open Data File...", 12, 0, "Open a data point file.", nullptr},
    {"AlphaField", F, "GroupBoxTop1111", 155, 322, 60, 20, "", 12, 0, "The alpha cell kill per Gy.", nullptr},
    {"XAxisLabel1", L, "GroupBoxTop1111", 32, 322, 111, 20, "Alpha:", 12, 0, nullptr, nullptr},
    {"DTField", F, "GroupBoxTop1111", 155, 382, 60, 20, "", 12, 0, "DT is the dose at which to transition from LQ to Linear model at high dose.", nullptr},
    {"AlphaBetaField", F, "GroupBoxTop1111", 155, 352, 60, 20, "", 12, 0, "The alpha/beta ratio to plot.", nullptr},
    {"AlphaBetaCanvas", V, "GroupBoxTop1111", 32, 352, 30, 20, "", 0, 0, nullptr, nullptr},
    {"XAxisLabel12", L, "GroupBoxTop1111", 250, 322, 32, 20, "Plot:", 12, kBold, nullptr, nullptr},
    {"LQLXCheckBox", C, "GroupBoxTop1111", 420, 382, 75, 20, "LQ-Lx", 12, 0, "Plot LQ-L extrapolation.", nullptr},
    {"nCheckBox", C, "GroupBoxTop1111", 420, 353, 75, 20, "n", 12, 0, "Plot n extrapolation.", nullptr},
    {"DTCanvas", V, "GroupBoxTop1111", 32, 382, 30, 20, "", 0, 0, nullptr, nullptr},
    {"XAxisLabel1411", L, "GroupBoxTop1111", 417, 322, 28, 20, "k:", 12, kRight, nullptr, nullptr},
    {"DTkField", F, "GroupBoxTop1111", 450, 320, 50, 20, "", 12, 0, "The k factor of the tangent construction of gamma/alpha (usually 1).", nullptr},

    {"StaticText3", L, "GroupBoxTop1111", 290, 321, 60, 20, "gamma:", 12, kDefaultSize, nullptr, nullptr},
    {"GARatioField", L, "GroupBoxTop1111", 358, 322, 66, 20, "", 12, kDefaultSize, nullptr, nullptr},
    {"NumYLogsArrows", A, "GroupBoxTop1111", 221, 411, 13, 23, "", 0, 0, nullptr, nullptr},
    {"AlphaArrows", A, "GroupBoxTop1111", 221, 321, 13, 23, "", 0, 0, nullptr, nullptr},
    {"DTArrows", A, "GroupBoxTop1111", 221, 381, 13, 23, "", 0, 0, nullptr, nullptr},
    {"AlphaBetaArrows", A, "GroupBoxTop1111", 221, 351, 13, 23, "", 0, 0, nullptr, nullptr},
    {"DTkArrows", A, "GroupBoxTop1111", 509, 319, 20, 22, "", 0, 0, nullptr, nullptr},
    {"GroupBox1", G, nullptr, 548, 7, 233, 86, "Plot", 12, 0, nullptr, nullptr},
    {"AcuteCheckBox", C, "GroupBox1", 560, 32, 60, 20, "Acute", 12, 0, "Plot BED only for acute reactions.", nullptr},
    {"LateCheckBox", C, "GroupBox1", 630, 32, 55, 20, "Late", 12, 0, "Plot BED only for late reactions.", nullptr},
    {"LegendCheckBox", C, "GroupBox1", 560, 62, 75, 20, "Legend", 12, 0, "Include legend.", nullptr},
    {"DpFCheckBox", C, "GroupBox1", 700, 32, 52, 20, "DpF", 12, 0, nullptr, nullptr},
    {"GroupBoxTop1", G, nullptr, 20, 7, 510, 86, "X axis", 12, 0, nullptr, nullptr},
    {"NumF", F, "GroupBoxTop1", 276, 62, 50, 20, "", 12, 0, "The last fraction to plot.", nullptr},
    {"NumFLabel1", L, "GroupBoxTop1", 126, 62, 35, 20, "From", 12, kRight, nullptr, nullptr},
    {"FirstF", F, "GroupBoxTop1", 170, 62, 50, 20, "", 12, 0, "The 1st fraction to plot.", nullptr},
    {"NumFLabel11", L, "GroupBoxTop1", 246, 62, 25, 20, "to", 12, kCentre, nullptr, nullptr},
    // Wider than 90, so the longest quantity ("Dose/Fraction (Gy):") is not cut.
    {"XAxisLabel", L, "GroupBoxTop1", 131, 33, 150, 20, "Fractions:", 12, 0, nullptr, nullptr},
    {"xmajorCheckBox", C, "GroupBoxTop1", 390, 33, 65, 20, "Major", 12, 0, nullptr, nullptr},
    {"xminorCheckBox", C, "GroupBoxTop1", 465, 33, 60, 20, "Minor", 12, 0, nullptr, nullptr},
    {"NumFLabel1151", L, "GroupBoxTop1", 420, 62, 28, 20, "by", 12, kRight, nullptr, nullptr},
    {"xmajorIncr", F, "GroupBoxTop1", 453, 62, 50, 20, "", 12, 0, nullptr, nullptr},
    {"NumFArrows", A, "GroupBoxTop1", 332, 61, 13, 23, "", 0, 0, nullptr, nullptr},
    {"FirstFArrows", A, "GroupBoxTop1", 226, 61, 13, 23, "", 0, 0, nullptr, nullptr},
    {"xmajorIncrArrows", A, "GroupBoxTop1", 509, 61, 13, 23, "", 0, 0, nullptr, nullptr},
    {"XRangeAuto", R, "GroupBoxTop1", 33, 33, 90, 20, "Automatic", 12, 0, nullptr, nullptr},
    {"XRangeManual", R, "GroupBoxTop1", 33, 62, 75, 20, "Manual:", 12, 0, nullptr, nullptr},
    {"GroupBoxTop111", G, nullptr, 548, 96, 233, 86, "Misc.", 12, 0, nullptr, nullptr},
    {"LateF", F, "GroupBoxTop111", 708, 121, 40, 20, "", 12, 0, "The fractional amount that dose to normal tissues is reduced (e.g by IMRT delivery) compared to the dose prescribed to the planned target volume.", nullptr},
    {"DRFCheckBox", C, "GroupBoxTop111", 560, 122, 140, 20, "Dose reduction F=", 12, 0, nullptr, nullptr},
    {"LateFArrows", A, "GroupBoxTop111", 754, 120, 13, 23, "", 0, 0, nullptr, nullptr},
    {"XBEDCheckBox", C, "GroupBoxTop111", 560, 150, 140, 20, "Plot NTCP vs BED", 12, 0, nullptr, nullptr},
    {"GroupBoxTop11", G, nullptr, 20, 96, 510, 86, "Y axis", 12, 0, nullptr, nullptr},
    {"YRangeAuto", R, "GroupBoxTop11", 32, 121, 90, 20, "Automatic", 12, 0, nullptr, nullptr},
    {"YRangeManual", R, "GroupBoxTop11", 32, 151, 75, 20, "Manual:", 12, 0, nullptr, nullptr},
    {"HiBED", F, "GroupBoxTop11", 276, 151, 50, 20, "", 12, 0, "The upper BED range to plot.", nullptr},
    {"NumFLabel113", L, "GroupBoxTop11", 126, 151, 35, 20, "From", 12, kRight, nullptr, nullptr},
    {"LowBED", F, "GroupBoxTop11", 170, 151, 50, 20, "", 12, 0, "The lower BED range to plot.", nullptr},
    {"NumFLabel111", L, "GroupBoxTop11", 246, 151, 25, 20, "to", 12, kCentre, nullptr, nullptr},
    {"NumFLabel115", L, "GroupBoxTop11", 388, 151, 60, 20, "Divisions", 12, kRight, nullptr, nullptr},
    {"PlotDivisions", F, "GroupBoxTop11", 453, 151, 50, 20, "", 12, 0, "The number of Y axis major divisions.", nullptr},
    {"ymajorCheckBox", C, "GroupBoxTop11", 390, 121, 65, 20, "Major", 12, 0, nullptr, nullptr},
    {"yminorCheckBox", C, "GroupBoxTop11", 465, 121, 60, 20, "Minor", 12, 0, nullptr, nullptr},
    {"HiBEDArrows", A, "GroupBoxTop11", 332, 150, 13, 23, "", 0, 0, nullptr, nullptr},
    {"LowBEDArrows", A, "GroupBoxTop11", 226, 150, 13, 23, "", 0, 0, nullptr, nullptr},
    {"PlotDivisionsArrows", A, "GroupBoxTop11", 509, 150, 13, 23, "", 0, 0, nullptr, nullptr},

    {"GroupBoxTop", G, nullptr, 20, 185, 510, 106, "Colors", 12, 0, nullptr, nullptr},
    {"AcuteColor", V, "GroupBoxTop", 232, 215, 18, 18, "", 0, 0, nullptr, nullptr},
    {"LateColor", V, "GroupBoxTop", 272, 215, 18, 18, "", 0, 0, nullptr, nullptr},
    {"Late2Color", V, "GroupBoxTop", 292, 215, 18, 18, "", 0, 0, nullptr, nullptr},
    {"DefaultColors", B, "GroupBoxTop", 33, 215, 65, 18, "Std Colors", 10, 0, "Resets the default plot colors.", nullptr},
    {"BEDColor0", V, "GroupBoxTop", 322, 215, 18, 18, "", 0, 0, nullptr, nullptr},
    {"BEDColor1", V, "GroupBoxTop", 342, 215, 18, 18, "", 0, 0, nullptr, nullptr},
    {"BEDColor2", V, "GroupBoxTop", 362, 215, 18, 18, "", 0, 0, nullptr, nullptr},
    {"BEDColor3", V, "GroupBoxTop", 382, 215, 18, 18, "", 0, 0, nullptr, nullptr},
    {"BEDColor4", V, "GroupBoxTop", 402, 215, 18, 18, "", 0, 0, nullptr, nullptr},
    {"BEDColor5", V, "GroupBoxTop", 422, 215, 18, 18, "", 0, 0, nullptr, nullptr},
    {"BEDColor6", V, "GroupBoxTop", 442, 215, 18, 18, "", 0, 0, nullptr, nullptr},
    {"BEDColor7", V, "GroupBoxTop", 462, 215, 18, 18, "", 0, 0, nullptr, nullptr},
    {"BEDColor8", V, "GroupBoxTop", 482, 215, 18, 18, "", 0, 0, nullptr, nullptr},
    {"BEDColor9", V, "GroupBoxTop", 502, 215, 18, 18, "", 0, 0, nullptr, nullptr},
    {"AllBlack", B, "GroupBoxTop", 104, 215, 45, 18, "Black", 10, 0, "Sets all plot colors to black for printing for publication.", nullptr},
    {"Acute2Color", V, "GroupBoxTop", 252, 215, 18, 18, "", 0, 0, nullptr, nullptr},
    {"Separator1", S, "GroupBoxTop", 312, 215, 8, 70, "", 0, 0, nullptr, nullptr},
    {"Separator2", S, "GroupBoxTop", 222, 215, 8, 70, "", 0, 0, nullptr, nullptr},
    {"GridColor", V, "GroupBoxTop", 202, 215, 18, 18, "", 0, 0, nullptr, nullptr},
    {"DarkGridColor", V, "GroupBoxTop", 182, 215, 18, 18, "", 0, 0, nullptr, nullptr},
    {"Separator3", S, "GroupBoxTop", 171, 215, 8, 20, "", 0, 0, nullptr, nullptr},
    {"AcuteHeavyCheckbox", C, "GroupBoxTop", 232, 239, 18, 18, "", 12, 0, "Draw heavy line.", nullptr},
    {"NumFLabel11411", L, "GroupBoxTop", 33, 239, 111, 20, "Heavy line:", 12, 0, nullptr, nullptr},
    {"LateHeavyCheckbox", C, "GroupBoxTop", 272, 239, 18, 18, "", 12, 0, "Draw heavy line.", nullptr},
    {"Late2HeavyCheckbox", C, "GroupBoxTop", 292, 239, 18, 18, "", 12, 0, "Draw heavy line.", nullptr},
    {"Acute2HeavyCheckbox", C, "GroupBoxTop", 252, 239, 18, 18, "", 12, 0, "Draw heavy line.", nullptr},
    {"BEDHeavy0", C, "GroupBoxTop", 322, 239, 18, 18, "", 12, 0, "Draw heavy line.", nullptr},
    {"BEDHeavy1", C, "GroupBoxTop", 342, 239, 18, 18, "", 12, 0, "Draw heavy line.", nullptr},
    {"BEDHeavy2", C, "GroupBoxTop", 362, 239, 18, 18, "", 12, 0, "Draw heavy line.", nullptr},
    {"BEDHeavy3", C, "GroupBoxTop", 382, 239, 18, 18, "", 12, 0, "Draw heavy line.", nullptr},
    {"BEDHeavy4", C, "GroupBoxTop", 402, 239, 18, 18, "", 12, 0, "Draw heavy line.", nullptr},
    {"BEDHeavy5", C, "GroupBoxTop", 422, 239, 18, 18, "", 12, 0, "Draw heavy line.", nullptr},
    {"BEDHeavy6", C, "GroupBoxTop", 442, 239, 18, 18, "", 12, 0, "Draw heavy line.", nullptr},
    {"BEDHeavy7", C, "GroupBoxTop", 462, 239, 18, 18, "", 12, 0, "Draw heavy line.", nullptr},
    {"BEDHeavy8", C, "GroupBoxTop", 482, 239, 18, 18, "", 12, 0, "Draw heavy line.", nullptr},
    {"BEDHeavy9", C, "GroupBoxTop", 502, 239, 18, 18, "", 12, 0, "Draw heavy line.", nullptr},
    {"NumFLabel114111", L, "GroupBoxTop", 33, 263, 111, 20, "Dashed line:", 12, 0, nullptr, nullptr},
    {"AcuteDashedCheckbox", C, "GroupBoxTop", 232, 263, 18, 18, "", 12, 0, nullptr, nullptr},
    {"Acute2DashedCheckbox", C, "GroupBoxTop", 252, 263, 18, 18, "", 12, 0, nullptr, nullptr},
    {"LateDashedCheckbox", C, "GroupBoxTop", 272, 263, 18, 18, "", 12, 0, nullptr, nullptr},
    {"Late2DashedCheckbox", C, "GroupBoxTop", 292, 263, 18, 18, "", 12, 0, nullptr, nullptr},
    {"BEDDashed0", C, "GroupBoxTop", 322, 263, 18, 18, "", 12, 0, nullptr, nullptr},
    {"BEDDashed1", C, "GroupBoxTop", 342, 263, 18, 18, "", 12, 0, nullptr, nullptr},
    {"BEDDashed2", C, "GroupBoxTop", 362, 263, 18, 18, "", 12, 0, nullptr, nullptr},
    {"BEDDashed3", C, "GroupBoxTop", 382, 263, 18, 18, "", 12, 0, nullptr, nullptr},
    {"BEDDashed4", C, "GroupBoxTop", 402, 263, 18, 18, "", 12, 0, nullptr, nullptr},
    {"BEDDashed5", C, "GroupBoxTop", 422, 263, 18, 18, "", 12, 0, nullptr, nullptr},
    {"BEDDashed6", C, "GroupBoxTop", 442, 263, 18, 18, "", 12, 0, nullptr, nullptr},
    {"BEDDashed7", C, "GroupBoxTop", 462, 263, 18, 18, "", 12, 0, nullptr, nullptr},
    {"BEDDashed8", C, "GroupBoxTop", 482, 263, 18, 18, "", 12, 0, nullptr, nullptr},
    {"BEDDashed9", C, "GroupBoxTop", 502, 263, 18, 18, "", 12, 0, nullptr, nullptr},
    {"OKButton", P, nullptr, 701, 621, 80, 20, "OK", 12, 0, nullptr, nullptr},
    {"CancelButton", P, nullptr, 608, 621, 80, 20, "Cancel", 12, 0, nullptr, nullptr},
    {"DefaultButton", P, nullptr, 20, 621, 80, 20, "Defaults", 12, 0, nullptr, nullptr},
};

// The accessible name of each text field: the text of the label beside it.
const struct { const char *field, *name; } kFieldNames[] = {
    {"YaxisTDmax", "TD max:"}, {"XaxisDpFmax", "DpF max:"}, {"NumXLogs", "# logs:"},
    {"SrcLeft", "Source left"}, {"SrcTop", "Source top"}, {"SrcWidth", "Source width"},
    {"SrcHeight", "Source height"}, {"DestLeft", "Destination left"}, {"DestTop", "Destination top"},
    {"DestWidth", "Destination width"}, {"DestHeight", "Destination height"},
    {"NumYLogs", "Number of logs:"}, {"AlphaField", "Alpha:"}, {"AlphaBetaField", "alpha/beta:"},
    {"DTField", "DT:"}, {"DTkField", "k:"}, {"NumF", "to"}, {"FirstF", "From"}, {"xmajorIncr", "by"},
    {"LateF", "Dose reduction F="}, {"HiBED", "to"}, {"LowBED", "From"}, {"PlotDivisions", "Divisions"},
    {"DataIndexMenu", "Curve #:"},
};
// clang-format on

// The controls' shapes this dialog has of its own: the colour swatches.
QWidget *ownKind(const ControlDef &def, QWidget *parent, const QString &)
{
    // Both tests are needed: DefaultColors has the text in its name but is a bevel button, and
    // AlphaBetaCanvas and DTCanvas are canvases that show a caption, not a colour. The match is
    // case-sensitive, so a new swatch row must spell Color with a capital C, as in BEDColor0 or
    // DarkGridColor, or it would come out as a plain canvas.
    if (def.kind == Kind::Canvas && QByteArray(def.name).contains("Color"))
        return new ColourSwatch(parent);
    // A null result means this dialog has no shape of its own for the row, and the table code then
    // makes its usual widget for that kind. Labels, fields, buttons and the two caption canvases
    // take this path.
    return nullptr;
}

} // namespace

// Sets up the window itself and makes no controls. The frame size follows from the table: the
// right-hand groups end at 548 + 233 = 781 and the bottom buttons at 621 + 20 = 641, so 801 by 661
// leaves a margin of 20 at the right and the bottom. A row placed further out needs a larger frame
// here.
void PlotSettingsWndw::Layout()
{
    setObjectName(QStringLiteral("PlotSettingsWndw"));
    setWindowTitle(QStringLiteral("Plot Settings"));
    WindowFrame::setModalDialogFrame(this, 801, 661);
}

// Makes the widgets first, then adds accessible names, drawn captions, tab order and focus rules
// to them. The later steps look widgets up by name, and several use the result without a null
// check, so the loop over kControls must come first and the names they ask for must stay in the
// table. A second run would make a second set of widgets under the same names.
void PlotSettingsWndw::CreateControls()
{
    for (const ControlDef &def : kControls) {
        QWidget *w = ControlTable::makeControl(def, this, this, ownKind);
        // The cast gives null for a widget that is not a line edit, so buttons, labels and menus
        // skip this block without a test of the kind. GARatioField is a label row in spite of its
        // name, and so gets no entry in m_fields.
        if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            // The object name is the link to the core: it must match the control name in kFields
            // letter for letter, as xmajorIncr does with its small x. An unmatched name yields
            // Field::Count instead of an error, and two such fields would be filed under the same
            // number, so a new text field needs a row in kFields as well.
            const PlotSettingsCore::Field f = PlotSettingsCore::fieldNamed(edit->objectName());
            m_fields.insert(int(f), edit);
            const QString name = edit->objectName();
            // The colour groups the picture fields by role: names that start with Src, such as
            // SrcWidth, turn pale cyan, those that start with Dest turn pale yellow, and the rest
            // are white. A new field whose name begins with either prefix takes that colour too.
            const char *shade = name.startsWith(QLatin1String("Src")) ? "rgb(224, 255, 255)"
                : name.startsWith(QLatin1String("Dest"))              ? "rgb(255, 255, 224)"
                                                                      : "white";
            // The text colour is set along with the background, because a dark desktop theme could
            // otherwise put light text on these light fields. The QLineEdit selector keeps the
            // colours off the field's tool tip.
            edit->setStyleSheet(QStringLiteral("QLineEdit { background-color: %1; color: black; }")
                                    .arg(QLatin1String(shade)));
        }
    }
    // A label placed next to a field is not linked to it, so a screen reader needs this name to
    // announce the field. The list also serves fields whose visible caption is shared or drawn:
    // SrcLeft becomes "Source left" although the label says "Left,Top:", and AlphaBetaField
    // becomes "alpha/beta:" although its caption is painted. DataIndexMenu is listed too, hence
    // the search for a QWidget and not for a line edit. A name with no widget is skipped.
    for (const auto &n : kFieldNames)
        if (QWidget *w = findChild<QWidget *>(QLatin1String(n.field)))
            w->setAccessibleName(QString::fromUtf8(n.name));
    // The style boxes have no caption: their row and column name them.
    const struct
    {
        // Order matters here, because the first prefix that fits wins. Acute2HeavyCheckbox also
        // starts with Acute, so Acute2 must stand above Acute and Late2 above Late; the other way
        // round, the reduced-dose boxes would be announced as the normal ones. The BED entry ends
        // in a space because the curve number is added to it below.
        const char *prefix, *column;
    } columns[] = {{"Acute2", "reduced-dose acute"},
                   {"Late2", "reduced-dose late"},
                   {"Acute", "acute"},
                   {"Late", "late"},
                   {"BED", "BED curve "}};
    // The group is found by its exact name, so GroupBoxTop1 and others that begin the same way do
    // not match. Its check boxes are the heavy and dashed boxes, two for each of 14 curves, 28 in
    // all. The group is used without a null check and must therefore be in the table.
    for (QCheckBox *box :
         findChild<QWidget *>(QStringLiteral("GroupBoxTop"))->findChildren<QCheckBox *>()) {
        const QString name = box->objectName();
        // The row is read from the name, and there are just two rows: a box without Heavy in its
        // name is announced as dashed. A third row of boxes in this group would need a test of its
        // own.
        const bool heavy = name.contains(QLatin1String("Heavy"));
        for (const auto &c : columns) {
            if (!name.startsWith(QLatin1String(c.prefix)))
                continue;
            QString column = QString::fromLatin1(c.column);
            // Takes the last character as the curve number, so BEDHeavy7 gives "BED curve 7". This
            // works for the numbers 0 to 9 only; with a number such as 10 the name would end in 0
            // alone.
            if (name.startsWith(QLatin1String("BED")))
                column += name.right(1);
            // Puts row and column together: AcuteDashedCheckbox becomes "Dashed line: acute", and
            // BEDHeavy0 becomes "Heavy line: BED curve 0". A box whose name fits no prefix never
            // gets here and is left without a name.
            box->setAccessibleName(
                (heavy ? QStringLiteral("Heavy line: ") : QStringLiteral("Dashed line: "))
                + column);
            break;
        }
    }
    // The two row captions are drawn symbols.
    const struct
    {
        // Pairs a canvas row of the table with the text to paint on it. The Greek letters are
        // written as escapes and decoded with fromUtf8, so the compiler must encode narrow strings
        // as UTF-8.
        const char *canvas, *text;
    } captions[] = {{"AlphaBetaCanvas", "\u03b1/\u03b2:"}, {"DTCanvas", "DT:"}};
    for (const auto &c : captions) {
        auto *canvas = control<Canvas>(c.canvas);
        const QString text = QString::fromUtf8(c.text);
        // The function runs on later repaints, long after this loop has ended, so text is captured
        // by value. The canvas pointer may be captured bare because the function is stored in that
        // same canvas and goes away with it.
        canvas->paint = [canvas, text](QPainter &p) {
            // Size 12 is the text size that the table gives the neighbouring labels, such as
            // "Alpha:", so the painted captions match them.
            p.setFont(layoutFont(12));
            // The state is read at each repaint, so the caption is drawn grey while the canvas is
            // disabled, as a real label would be, with no further call needed.
            p.setPen(canvas->isEnabled() ? Qt::black : Qt::gray);
            p.drawText(canvas->rect(), Qt::AlignLeft | Qt::AlignVCenter, text);
        };
    }
    // Focus runs through the picture fields by rows of source, then of destination.
    QList<QWidget *> picture;
    // The list itself is the order: left, top, width and height of the source, then the same four
    // of the destination. Spelled out here, it does not depend on where the rows stand in the
    // table. Each name must be that of a table row, since a failed search would put a null pointer
    // into the list.
    for (const char *n : {"SrcLeft", "SrcTop", "SrcWidth", "SrcHeight", "DestLeft", "DestTop",
                          "DestWidth", "DestHeight"})
        picture << findChild<QWidget *>(QLatin1String(n));
    // Runs once the widgets have been created inside the dialog, since Qt can chain the focus only
    // of widgets in the same window.
    ControlTable::chainTabOrder(picture);
    // These are the five bevel buttons of the table. With no focus policy they are skipped by the
    // Tab key, and a click on one leaves the keyboard focus where it was, so a field being edited
    // does not lose it. A new bevel button that should act the same must be added to this list.
    for (const char *n :
         {"DefaultColors", "AllBlack", "DataIndexCopy", "DataIndexRecover", "DataIndexReset"})
        findChild<QWidget *>(QLatin1String(n))->setFocusPolicy(Qt::NoFocus);
}
