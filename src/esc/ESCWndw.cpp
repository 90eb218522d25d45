#include "esc/ESCWndw.h"

#include "esc/core/ESCBanner.h"
#include "esc/core/ESCPage.h"
#include "esc/core/ESCSolver.h"
#include "esc/core/ESCTexts.h"
#include "model/Format.h"
#include "model/Module1.h"
#include "model/WindowHooks.h"
#include "planwindow/core/CourseEdit.h"
#include "radiobiology/Radiobiology.h"
#include "widgets/SmallControls.h"
#include "widgets/UserActionFlags.h"
#include "widgets/WindowFrame.h"
#include "widgets/core/NumericInput.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyleFactory>
#include <QStyleOptionFrame>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include <bit>
#include <cmath>
#include <utility>

namespace {

// Each write below happens only on a change: an equal write would still lay the control out
// and repaint it on every recalculation.

void setColour(QWidget *w, QPalette::ColorRole role, const QColor &colour)
{
    const QPalette &now = w->palette();
    if (now.color(QPalette::Active, role) == colour && now.color(QPalette::Inactive, role) == colour
        && now.color(QPalette::Disabled, role) == colour)
        return;
    QPalette p = w->palette();
    p.setColor(role, colour);
    w->setPalette(p);
}

void setFieldColours(QWidget *w, const QColor &text, const QColor &base)
{
    setColour(w, QPalette::Text, text);
    setColour(w, QPalette::Base, base);
}

void setLabelColour(QLabel *label, const QColor &colour)
{
    setColour(label, QPalette::WindowText, colour);
}

// Writes a field only when its text changes, so an equal value fires no change.
void showText(QLineEdit *field, const QString &text)
{
    if (field->text() != text)
        field->setText(text);
}

void showText(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

void showText(QAbstractButton *button, const QString &text)
{
    if (button->text() != text)
        button->setText(text);
}

// The box's one line as laid out, invalid for a text of several lines or none laid out.
QTextLine onlyLine(const QTextDocument *document)
{
    if (document->blockCount() != 1)
        return QTextLine();
    const QTextLayout *layout = document->firstBlock().layout();
    return layout && layout->lineCount() == 1 ? layout->lineAt(0) : QTextLine();
}

// Replaces the box's text in its document: setPlainText would rebuild the document and its
// layout and scroll to the cursor, several times the work of a one-line edit. Inside the edit
// block the cursor moves without laying the old text out. A one-line text whose number changes
// between the same head and tail (ends, kept from the text shown before) repaints only from the
// number to the tail, or to the end of the longer text when the width changes; any other change
// repaints the box as the document asks.
void showText(QTextEdit *box, const QString &text, ESCCore::TextEnds &ends)
{
    QTextDocument *document = box->document();
    const QString was = document->toPlainText();
    if (was == text)
        return;
    const ESCCore::TextEnds wasEnds = ends;
    ends = ESCCore::TextEnds::of(text, box->font(), &wasEnds);
    const QTextLine before = onlyLine(document);
    QWidget *viewport = box->viewport();
    // A selection shown would change elsewhere.
    const bool quiet = wasEnds.text == was && ends.sameEnds(wasEnds) && before.isValid()
        && !text.contains(QLatin1Char('\n')) && viewport->updatesEnabled()
        && !box->textCursor().hasSelection();
    const qreal wasWidth = quiet ? before.naturalTextWidth() : 0;
    const QRectF wasLine = quiet ? before.rect() : QRectF();
    if (quiet)
        viewport->setAttribute(Qt::WA_UpdatesDisabled, true);
    // The line keeps its glyphs from its layout to its paints, which would shape it again.
    document->firstBlock().layout()->setCacheEnabled(true);
    QTextCursor all(document);
    all.beginEditBlock();
    all.setPosition(0);
    all.setPosition(document->characterCount() - 1, QTextCursor::KeepAnchor);
    all.insertText(text);
    all.endEditBlock();
    if (!quiet)
        return;
    viewport->setAttribute(Qt::WA_UpdatesDisabled, false);
    const QTextLine after = onlyLine(document);
    if (!after.isValid() || after.rect().topLeft() != wasLine.topLeft()
        || after.rect().height() != wasLine.height()) {
        viewport->update();
        return;
    }
    // The margin covers kerning with the head and tail and glyphs reaching past their advance.
    const qreal width = after.naturalTextWidth();
    const qreal left = after.x() + ends.headAdvance;
    const qreal right
        = after.x() + (width == wasWidth ? width - ends.tailAdvance : std::max(width, wasWidth));
    const QPointF origin = document->firstBlock().layout()->position()
        - QPointF(box->horizontalScrollBar()->value(), box->verticalScrollBar()->value());
    const int margin = box->fontMetrics().height() / 2 + 2;
    viewport->update(
        QRectF(origin.x() + left - margin, 0, right - left + 2 * margin, viewport->height())
            .toAlignedRect());
}

void setChecked(QAbstractButton *button, bool on)
{
    if (button->isChecked() != on)
        button->setChecked(on);
}

} // namespace

class ESCWndw::KeptPanelStyle : public QProxyStyle
{
public:
    explicit KeptPanelStyle(QStyle *base) : QProxyStyle(base) { }

    // Where the picture is opaque, in the field's coordinates, and the field's text area as
    // last laid out; both empty until the field has painted in the look kept.
    QRect opaque(const QWidget *field) const
    {
        return m_picture.isNull() || m_look.rect != field->rect() ? QRect() : m_opaque;
    }
    QRect contents() const { return m_contents; }
    // The area of the field's paint under way, which the window's event filter sees.
    void setArea(const QRegion &area) { m_area = area; }
    void forget() { m_picture = QImage(); }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        if (element != PE_PanelLineEdit || !widget) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        const QRegion area = std::exchange(m_area, QRegion());
        const Look look = lookOf(option, widget);
        if (!m_picture.isNull() && look == m_look && !area.isEmpty()
            && m_opaque.contains(area.boundingRect())) {
            // Opaque pixels: drawing them is a copy, as the panel drawn anew gives.
            const qreal ratio = m_picture.devicePixelRatio();
            for (const QRect &r : area)
                painter->drawImage(QRectF(r), m_picture,
                                   QRectF(QPointF(r.topLeft() - option->rect.topLeft()) * ratio,
                                          QSizeF(r.size()) * ratio));
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        if (m_picture.isNull() || !(look == m_look))
            takePicture(option, widget, look);
    }

    QRect subElementRect(SubElement element, const QStyleOption *option,
                         const QWidget *widget) const override
    {
        const QRect r = QProxyStyle::subElementRect(element, option, widget);
        if (element == SE_LineEditContents)
            m_contents = r;
        return r;
    }

private:
    struct Look
    {
        QRect rect;
        QStyle::State state;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        qint64 palette = 0;
        int lineWidth = 0;
        int midLineWidth = 0;
        int features = 0;
        qreal ratio = 1;
        bool operator==(const Look &) const = default;
    };

    static Look lookOf(const QStyleOption *option, const QWidget *widget)
    {
        Look look {option->rect, option->state, option->direction, option->palette.cacheKey()};
        if (const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option)) {
            look.lineWidth = frame->lineWidth;
            look.midLineWidth = frame->midLineWidth;
            look.features = int(frame->features);
        }
        look.ratio = widget->devicePixelRatioF();
        return look;
    }

    void takePicture(const QStyleOption *option, const QWidget *widget, const Look &look) const
    {
        const QRect rect = option->rect;
        QImage picture(rect.size() * look.ratio, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(look.ratio);
        picture.fill(Qt::transparent);
        {
            // As a painter of the widget starts.
            QPainter g(&picture);
            g.setPen(widget->palette().color(widget->foregroundRole()));
            g.setBrush(widget->palette().brush(widget->backgroundRole()));
            g.setFont(widget->font());
            g.translate(-rect.topLeft());
            QProxyStyle::drawPrimitive(PE_PanelLineEdit, option, &g, widget);
        }
        // The largest inset of the whole rectangle that is opaque throughout.
        const QRect pixels = picture.rect();
        int inset = 0;
        const auto opaqueWithin = [&picture](const QRect &r) {
            for (int y = r.top(); y <= r.bottom(); ++y) {
                const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
                for (int x = r.left(); x <= r.right(); ++x)
                    if (qAlpha(line[x]) != 255)
                        return false;
            }
            return true;
        };
        while (2 * inset < std::min(pixels.width(), pixels.height())
               && !opaqueWithin(pixels.adjusted(inset, inset, -inset, -inset)))
            ++inset;
        const int logical = int(std::ceil(inset / look.ratio));
        m_opaque = 2 * inset < std::min(pixels.width(), pixels.height())
            ? rect.adjusted(logical, logical, -logical, -logical)
            : QRect();
        m_picture = std::move(picture);
        m_look = look;
    }

    mutable QImage m_picture;
    mutable Look m_look;
    mutable QRect m_opaque;
    mutable QRect m_contents;
    mutable QRegion m_area;
};

ESCWndw::ESCWndw()
{
    setObjectName(QStringLiteral("ESCWndw"));
    Layout();
    CreateControls();
    if (QStyle *base = QStyleFactory::create(AltTargetBED()->style()->name())) {
        m_targetBEDStyle = new KeptPanelStyle(base);
        m_targetBEDStyle->setParent(AltTargetBED());
        AltTargetBED()->setStyle(m_targetBEDStyle);
    }
    bindEvents();

    WindowHooks::ESCWindow &hooks = WindowHooks::esc();
    hooks.calcAltRegimen = WindowFrame::hook(this, &ESCWndw::CalcAltRegimen);
    hooks.updateAlt = [w = QPointer<ESCWndw>(this)] {
        if (w)
            w->UpdateAlt(true, true, true, true, true, true);
    };
    hooks.visible = WindowFrame::visibleHook(this);
    hooks.updateAltPresetMenu = WindowFrame::hook(this, &ESCWndw::UpdateAltPresetMenu);
    hooks.updateAltCourseBtns = WindowFrame::hook(this, &ESCWndw::UpdateAltCourseBtns);
    hooks.invalidatePreset = WindowFrame::hook(this, &ESCWndw::InvalidatePreset);
    hooks.numFractionsText = [w = QPointer<ESCWndw>(this)] {
        if (!w)
            return QString();
        w->catchUp();
        return w->AltNumFractions()->text();
    };
    hooks.typeNumFractions = [w = QPointer<ESCWndw>(this)](const QString &text) {
        if (w)
            UserActionFlags::typeInto(w->AltNumFractions(), w->altNFDirty, text);
    };
    hooks.position = WindowFrame::positionHooks(this, false);
    ESCCore::RegisterESCPage();

    Event_Open();
}

ESCWndw::~ESCWndw()
{
    WindowHooks::esc() = {};
    ESCCore::UnregisterESCPage();
}

#define ESC_ACCESSOR_DEF(name, type)                                                               \
    type *ESCWndw::name() const                                                                    \
    {                                                                                              \
        return m_##name;                                                                           \
    }
ESC_CONTROLS(ESC_ACCESSOR_DEF)
#undef ESC_ACCESSOR_DEF

// ---- events --------------------------------------------------------------------------------

void ESCWndw::bindEvents()
{
    connect(AltTitle(), &QLineEdit::textChanged, this, [this] { AltTitle_TextChange(); });
    connect(AltNumFractions(), &QLineEdit::textChanged, this,
            [this] { AltNumFractions_TextChange(); });
    connect(AltTime(), &QLineEdit::textChanged, this, [this] { AltTime_TextChange(); });
    connect(AltRBE(), &QLineEdit::textChanged, this, [this] { AltRBE_TextChange(); });
    connect(AltTargetBED(), &QLineEdit::textChanged, this, [this] { AltTargetBED_TextChange(); });
    connect(AltDoseRxPct(), &QLineEdit::textChanged, this, [this] { AltDoseRxPct_TextChange(); });
    connect(AltDoseTxPct(), &QLineEdit::textChanged, this, [this] { AltDoseTxPct_TextChange(); });

    connect(AltPresetMenu(), &QComboBox::currentIndexChanged, this,
            [this] { AltPresetMenu_Change(); });
    connect(AltCourseTypemenu(), &QComboBox::currentIndexChanged, this,
            [this] { AltCourseTypemenu_Change(); });
    connect(AltIsotopeMenu(), &QComboBox::currentIndexChanged, this,
            [this] { AltIsotopeMenu_Change(); });
    connect(AltTxDaysPerWkMenu(), &QComboBox::currentIndexChanged, this,
            [this] { AltTxDaysPerWkMenu_Change(); });

    // clicked: a user's toggle only, never a value written by the program.
    connect(AltBIDCheckBox(), &QCheckBox::clicked, this, [this] { AltBIDCheckBox_Action(); });
    connect(AltMatchTRCheckBox(), &QCheckBox::clicked, this,
            [this] { AltMatchTRCheckBox_Action(); });
    connect(AltStartDayCheckBox(), &QCheckBox::clicked, this,
            [this] { AltStartDayCheckBox_Action(); });
    connect(AltBiologyBtn(), &QPushButton::clicked, this, [this] { AltBiologyBtn_Action(); });
    connect(PrintBtn(), &QPushButton::clicked, this, [this] { PrintBtn_Action(); });
    connect(KLVWndwBtn(), &QPushButton::clicked, this, [this] { KLVWndwBtn_Action(); });
    connect(OKButton(), &QPushButton::clicked, this, [this] { OKButton_Action(); });
    connect(PreviewBtn(), &QPushButton::clicked, this, [this] { PreviewBtn_Action(); });

    const struct
    {
        UpDownArrows *arrows;
        void (ESCWndw::*up)();
        void (ESCWndw::*down)();
    } arrows[] = {
        {AltNumFracArrows(), &ESCWndw::AltNumFracArrows_Up, &ESCWndw::AltNumFracArrows_Down},
        {AltTimeArrows(), &ESCWndw::AltTimeArrows_Up, &ESCWndw::AltTimeArrows_Down},
        {AltRBEArrows(), &ESCWndw::AltRBEArrows_Up, &ESCWndw::AltRBEArrows_Down},
        {AltTargetBEDArrows(), &ESCWndw::AltTargetBEDArrows_Up, &ESCWndw::AltTargetBEDArrows_Down},
        {AltDoseTxPctArrows(), &ESCWndw::AltDoseTxPctArrows_Up, &ESCWndw::AltDoseTxPctArrows_Down},
        {AltDoseRxPctArrows(), &ESCWndw::AltDoseRxPctArrows_Up, &ESCWndw::AltDoseRxPctArrows_Down},
    };
    for (const auto &a : arrows) {
        connect(a.arrows, &UpDownArrows::up, this, [this, f = a.up] { (this->*f)(); });
        connect(a.arrows, &UpDownArrows::down, this, [this, f = a.down] { (this->*f)(); });
    }

    AltTitlePopupArrow()->construct
        = [this](QMenu *menu) { AltTitlePopupArrow_ConstructContextualMenu(menu); };
    connect(AltTitlePopupArrow(), &PopupArrow::pressed, this,
            [this] { altTitleDisclosureDirty = true; });
    connect(AltTitlePopupArrow(), &PopupArrow::triggered, this,
            [this](QAction *item) { AltTitlePopupArrow_ContextualMenuAction(item); });

    AltBEDCanvas()->paint = [this](QPainter &g) { UpdateAlt2(&g); };
}

bool ESCWndw::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Paint && watched == m_AltBEDCanvas)
        m_bannerArea = static_cast<QPaintEvent *>(event)->region();
    if (type == QEvent::Paint && watched == m_AltTargetBED && m_targetBEDStyle)
        m_targetBEDStyle->setArea(static_cast<QPaintEvent *>(event)->region());
    if (type == QEvent::Paint && watched == m_GroupBox2 && !m_drawingGroupBox
        && paintGroupBox(static_cast<QPaintEvent *>(event)->region()))
        return true;
    if (UserActionFlags::changesWithoutFlag(watched, event))
        return true;
    // The second press of a quick pair comes as a double click; an edit from the Edit menu
    // is the user's as much as its key.
    if (!UserActionFlags::isUserAction(event))
        return QMainWindow::eventFilter(watched, event);

    enum class Filter { None, Numeric, Integer };
    const struct
    {
        QWidget *control;
        bool ESCWndw::*flag;
        Filter filter;
    } bindings[] = {
        {AltBIDCheckBox(), &ESCWndw::altBIDDirty, Filter::None},
        {AltCourseTypemenu(), &ESCWndw::altCourseTypeDirty, Filter::None},
        {AltIsotopeMenu(), &ESCWndw::altIsotopeDirty, Filter::None},
        {AltMatchTRCheckBox(), &ESCWndw::altMatchTRDirty, Filter::None},
        {AltNumFractions(), &ESCWndw::altNFDirty, Filter::Integer},
        {AltPresetMenu(), &ESCWndw::altPresetMenuDirty, Filter::None},
        {AltRBE(), &ESCWndw::altRBEDirty, Filter::Numeric},
        {AltTargetBED(), &ESCWndw::altTargetBEDDirty, Filter::Numeric},
        {AltTime(), &ESCWndw::altTimeDirty, Filter::Numeric},
        {AltTitle(), &ESCWndw::altTitleDirty, Filter::None},
        {AltTxDaysPerWkMenu(), &ESCWndw::altTxDaysPerWkDirty, Filter::None},
        {AltStartDayCheckBox(), &ESCWndw::altStartDirty, Filter::None},
        {AltDoseRxPct(), &ESCWndw::altDoseRxPctDirty, Filter::Numeric},
        {AltDoseTxPct(), &ESCWndw::altDoseTxPctDirty, Filter::Numeric},
    };
    for (const auto &b : bindings) {
        if (b.control != watched)
            continue;
        // Every key sets the flag, also one the field's filter swallows; a key on a check box
        // or pop-up menu changes it as a click does.
        this->*(b.flag) = true;
        if (type == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if ((b.filter == Filter::Numeric && Module1::PosNumeric(*key))
                || (b.filter == Filter::Integer && Module1::PosInteger(*key)))
                return true;
        }
        break;
    }
    // The arrows set their field's flag through their press signal (the handlers).
    return QMainWindow::eventFilter(watched, event);
}

// ---- shell ---------------------------------------------------------------------------------

void ESCWndw::Init()
{
    altBIDDirty = altCourseTypeDirty = altIsotopeDirty = altMatchTRDirty = altNFDirty = false;
    altPresetMenuDirty = altRBEDirty = altTargetBEDDirty = altTimeDirty = altTitleDirty = false;
    altTitleDisclosureDirty = altTxDaysPerWkDirty = altStartDirty = false;
    altDoseRxPctDirty = altDoseTxPctDirty = false;
}

void ESCWndw::Event_Open()
{
    Init();
    UpdateAltPresetMenu();
    CalcAltRegimen();
    UpdateAltCourseBtns();
    UpdateAlt(true, true, true, true, true, true);
}

void ESCWndw::closeEvent(QCloseEvent *event)
{
    const QRect g = geometry();
    Module1::gWindowsStates.ESCWndwTop = g.top();
    Module1::gWindowsStates.ESCWndwLeft = g.left();
    QMainWindow::closeEvent(event);
}

bool ESCWndw::handleMenuItem(const QString &name, int)
{
    if (name == QLatin1String("EditCopyCourse"))
        return _EditCopyCourse_Action();
    return false;
}

bool ESCWndw::_EditCopyCourse_Action()
{
    Module1::gAlt.Copy(Module1::gRegimenClipboard, true);
    Module1::gRegimenClipboard.EBRTLockedField = kLockNumFractions;
    Module1::gRegimenClipboardValid = true;
    return true;
}

// ---- solver and propagation ----------------------------------------------------------------

void ESCWndw::CalcAltRegimen()
{
    ++m_calcAltRegimenRuns;
    ESCCore::CalcAltRegimen(Module1::gAlt);
}

void ESCWndw::SetCourseType(RegimenClass &course, qint32 type)
{
    ESCCore::SetCourseType(course, type);
    const RefreshGuard guard(m_refreshing);
    UpdateAltRBE();
}

void ESCWndw::HandleESCChanged()
{
    ESCCore::HandleESCChanged();
}

void ESCWndw::AltUpdateCalendarCourse()
{
    ESCCore::AltUpdateCalendarCourse();
}

// ---- display and enabling ------------------------------------------------------------------

void ESCWndw::UpdateAlt(bool updateNF, bool updateTime, bool updateRBE, bool updateTargetBED,
                        bool updateRxPct, bool updateTxPct)
{
    ++m_updateAltRuns;
    // A hidden window shows nothing: it catches up when it is shown or asked for a field.
    if (!isVisible()) {
        m_altStale = true;
        return;
    }
    showAlt(updateNF, updateTime, updateRBE, updateTargetBED, updateRxPct, updateTxPct);
}

void ESCWndw::catchUp()
{
    if (!m_altStale)
        return;
    showAlt(true, true, true, true, true, true);
}

void ESCWndw::showEvent(QShowEvent *event)
{
    catchUp();
    QMainWindow::showEvent(event);
}

void ESCWndw::showAlt(bool updateNF, bool updateTime, bool updateRBE, bool updateTargetBED,
                      bool updateRxPct, bool updateTxPct)
{
    m_altStale = false;
    const RefreshGuard guard(m_refreshing);
    const RegimenClass &alt = Module1::gAlt;
    const bool klv = Module1::gModel == kModelKLV;
    showText(TargetLabel(), klv ? QStringLiteral("Target KLV:") : QStringLiteral("Target BED:"));
    showText(AltMatchTRCheckBox(),
             klv ? QStringLiteral("Match IMR KLV") : QStringLiteral("Match IMR BED"));
    if (AltTargetBED()->accessibleName() != TargetLabel()->text())
        AltTargetBED()->setAccessibleName(TargetLabel()->text());

    // Every modality sets both colours, so no warning outlives the modality that raised it.
    setLabelColour(AltTotalDose(),
                   ESCCore::totalDoseWarning(alt) ? ESCCore::kWarningRed : Module1::gBlackC);
    if (alt.type == kSRS)
        setFieldColours(AltNumFractions(),
                        ESCCore::fractionsWarning(alt) ? Module1::gWhiteC : Module1::gBlackC,
                        ESCCore::fractionsWarning(alt) ? Module1::gLightRedC : Module1::gWhiteC);
    else if (alt.type != kSBRT)
        setFieldColours(AltNumFractions(), Module1::gBlackC, Module1::gWhiteC);

    EnableAltTargetBED();
    if (updateTargetBED)
        UpdateAltTargetBED();
    showText(AltTotalDose(), ESCCore::totalDoseText(alt));
    const ESCCore::BannerTexts banner = ESCCore::bannerTexts(alt);
    const QString description = banner.title + QLatin1Char('\n') + banner.value + banner.label;
    if (AltBEDCanvas()->accessibleDescription() != description)
        AltBEDCanvas()->setAccessibleDescription(description);
    refreshBanner(banner);
    setChecked(AltBIDCheckBox(), alt.BID);
    if (updateNF)
        UpdateAltNF();
    UpdateAltThalf();
    UpdateAltDpF();
    if (updateRxPct)
        UpdateAltDoseRxPct();
    if (updateTxPct)
        UpdateAltDoseTxPct();
    UpdateAltDoseRate();
    if (updateTime)
        UpdateAltTime();
    if (updateRBE)
        UpdateAltRBE();
    UpdateAltDays();
    EnablePC();
    UpdateAltPC();
}

void ESCWndw::UpdateAltCourseBtns()
{
    const RefreshGuard guard(m_refreshing);
    const RegimenClass &alt = Module1::gAlt;
    showText(AltTitle(), alt.name);
    AltCourseTypemenu()->setCurrentIndex(Module1::gCourseTypeToMenu.value(alt.type, 0));
    AltIsotopeMenu()->setCurrentIndex(CourseEdit::GetIsotopeMenuIndex(alt.isotope));
    // A count outside 1..7 selects no row rather than a wrong one.
    const int daysRow = alt.TxDaysPerWk - 1;
    AltTxDaysPerWkMenu()->setCurrentIndex(daysRow >= 0 && daysRow < 7 ? daysRow : -1);
    UpdateAltMatchTR();
    UpdateAltStartDay();
    EnableAltTargetBED();
    UpdateAltThalf();
    EnablePC();

    bool isotope = false, numF = true, bid = true, dpf = true, rate = false, time = false,
         days = true;
    switch (alt.type) {
    case kHDR:
        isotope = true;
        break;
    case kLDR:
        isotope = true;
        bid = false;
        rate = time = true;
        days = false;
        break;
    case kPerm:
        isotope = true;
        numF = bid = dpf = false;
        rate = true;
        days = false;
        break;
    default:
        break;
    }
    AltIsotopeMenu()->setVisible(isotope);
    AltThalfText()->setVisible(isotope);
    EnableAltNumF(numF, bid);
    EnableAltDpF(dpf);
    AltDRLabel()->setVisible(rate);
    AltDoseRate()->setVisible(rate);
    AltTimeLabel()->setVisible(time);
    AltTime()->setVisible(time);
    AltTimeArrows()->setVisible(time);
    AltTxDaysLabel()->setVisible(days);
    AltTxDaysPerWkMenu()->setVisible(days);
}

const QString &ESCWndw::KeptText::of(double value, const QString &mask)
{
    const quint64 now = std::bit_cast<quint64>(value);
    if (!valid || now != bits) {
        text = Format(value, mask);
        bits = now;
        valid = true;
    }
    return text;
}

void ESCWndw::UpdateAltNF()
{
    const RegimenClass &alt = Module1::gAlt;
    const bool warn = ESCCore::fractionsWarning(alt);
    setFieldColours(AltNumFractions(), warn ? Module1::gWhiteC : Module1::gBlackC,
                    warn ? Module1::gLightRedC : Module1::gWhiteC);
    showText(AltNumFractions(), m_numFractionsText.of(alt.numFractions, QStringLiteral("-###")));
}

void ESCWndw::UpdateAltTime()
{
    showText(AltTime(), m_timeText.of(Module1::gAlt.time, QStringLiteral("###.00")));
}

void ESCWndw::UpdateAltRBE()
{
    showText(AltRBE(), m_rbeText.of(Module1::gAlt.RBE, QStringLiteral("##.00")));
}

void ESCWndw::UpdateAltTargetBED()
{
    QLineEdit *field = AltTargetBED();
    const QString text = ESCCore::targetText(Module1::gAlt);
    if (field->text() == text)
        return;
    // A new text repaints only the text area when the kept panel is opaque all over it.
    const QRect contents = m_targetBEDStyle ? m_targetBEDStyle->contents() : QRect();
    const bool quiet = !contents.isEmpty() && m_targetBEDStyle->opaque(field).contains(contents)
        && field->updatesEnabled() && !field->hasFocus() && !field->hasSelectedText();
    if (quiet)
        field->setAttribute(Qt::WA_UpdatesDisabled, true);
    field->setText(text);
    if (!quiet)
        return;
    field->setAttribute(Qt::WA_UpdatesDisabled, false);
    field->update(contents);
}

void ESCWndw::UpdateAltDoseRxPct()
{
    showText(AltDoseRxPct(), m_doseRxPctText.of(Module1::gAlt.doseRxPct, QStringLiteral("###.0")));
}

void ESCWndw::UpdateAltDoseTxPct()
{
    showText(AltDoseTxPct(), m_doseTxPctText.of(Module1::gAlt.doseTxPct, QStringLiteral("###.0")));
}

void ESCWndw::UpdateAltDoseRate()
{
    showText(AltDoseRate(), m_doseRateText.of(Module1::gAlt.doseRate, QStringLiteral("###.00")));
}

void ESCWndw::UpdateAltDpF()
{
    const RegimenClass &alt = Module1::gAlt;
    const QColor colour = ESCCore::rxFractionWarning(alt) ? ESCCore::kWarningRed : Module1::gBlackC;
    setColour(AltDosePerFraction(), QPalette::Text, colour);
    showText(AltDosePerFraction(), ESCCore::rxFractionText(alt), m_dosePerFractionEnds);
    showText(AltDpF2Label(), ESCCore::doseFractionText(alt), m_dpF2Ends);
}

void ESCWndw::UpdateAltDays()
{
    showText(AltDaysText(), ESCCore::daysText(Module1::gAlt));
}

void ESCWndw::UpdateAltThalf()
{
    showText(AltThalfText(), CourseEdit::ThalfText(Module1::gAlt.isotope));
}

void ESCWndw::UpdateAltPC()
{
    showText(AltPC(), ESCCore::correctionText(Module1::gAlt));
}

void ESCWndw::UpdateAltMatchTR()
{
    setChecked(AltMatchTRCheckBox(), Module1::gAlt.matchTR);
}

void ESCWndw::UpdateAltStartDay()
{
    setChecked(AltStartDayCheckBox(), Module1::gAlt.autoStart);
}

void ESCWndw::EnableAltTargetBED()
{
    const bool typed = !Module1::gAlt.matchTR;
    AltTargetBED()->setEnabled(typed);
    AltTargetBEDArrows()->setEnabled(typed);
}

void ESCWndw::EnablePC()
{
    AltPC()->setEnabled(Module1::gInclProlif);
}

void ESCWndw::EnableAltNumF(bool showNumF, bool showBID)
{
    AltNumFLabel()->setVisible(showNumF);
    for (QWidget *w :
         {static_cast<QWidget *>(AltNumFractions()), static_cast<QWidget *>(AltNumFracArrows())}) {
        w->setEnabled(showNumF);
        w->setVisible(showNumF);
    }
    AltBIDCheckBox()->setEnabled(showBID);
    AltBIDCheckBox()->setVisible(showBID);
}

void ESCWndw::EnableAltDpF(bool showDpF)
{
    AltDpfLabel()->setVisible(showDpF);
    AltDosePerFraction()->setVisible(showDpF);
    AltDpF2Label()->setVisible(showDpF);
    GroupBox1()->setVisible(showDpF);
}

void ESCWndw::refreshBanner(const ESCCore::BannerTexts &texts)
{
    Canvas *canvas = AltBEDCanvas();
    ESCCore::BannerLayout next(texts, canvas->width(), canvas->height(), &m_banner);
    const QRegion changed = next.changedFrom(m_banner);
    if (changed.isEmpty())
        return;
    m_banner = std::move(next);
    canvas->update(changed);
}

ESCWndw::GroupBoxLook ESCWndw::groupBoxLook() const
{
    const QGroupBox *box = GroupBox2();
    return {box->size(),      box->devicePixelRatioF(), box->palette().cacheKey(),
            box->font(),      box->title(),             box->style(),
            box->isActiveWindow(), box->isEnabled()};
}

bool ESCWndw::paintGroupBox(const QRegion &area)
{
    QGroupBox *box = GroupBox2();
    const GroupBoxLook look = groupBoxLook();
    if (m_groupBoxPicture.isNull() || !(look == m_groupBoxLook)) {
        // Drawn as usual over the background this opaque box does not get from beneath; the
        // picture is taken after the paint, since the box cannot draw inside its own paint.
        {
            QPainter g(box);
            const QBrush background = box->palette().brush(box->backgroundRole());
            for (const QRect &r : area)
                g.fillRect(r, background);
        }
        QMetaObject::invokeMethod(this, &ESCWndw::takeGroupBoxPicture, Qt::QueuedConnection);
        return false;
    }
    QPainter g(box);
    const qreal ratio = m_groupBoxPicture.devicePixelRatio();
    for (const QRect &r : area)
        g.drawImage(QRectF(r), m_groupBoxPicture,
                    QRectF(QPointF(r.topLeft()) * ratio, QSizeF(r.size()) * ratio));
    return true;
}

void ESCWndw::takeGroupBoxPicture()
{
    QGroupBox *box = GroupBox2();
    const GroupBoxLook look = groupBoxLook();
    if (!m_groupBoxPicture.isNull() && look == m_groupBoxLook)
        return;
    // In device pixels, so a sharp screen gets a sharp frame.
    QImage picture(box->size() * look.ratio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(look.ratio);
    picture.fill(Qt::transparent);
    {
        // Render draws the background only under a box that is not opaque.
        const RefreshGuard drawing(m_drawingGroupBox);
        box->setAttribute(Qt::WA_OpaquePaintEvent, false);
        box->render(&picture, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        box->setAttribute(Qt::WA_OpaquePaintEvent, true);
    }
    m_groupBoxPicture = std::move(picture);
    m_groupBoxLook = look;
}

void ESCWndw::redrawAfresh()
{
    m_banner = {};
    m_groupBoxPicture = {};
    if (m_targetBEDStyle)
        m_targetBEDStyle->forget();
    update();
    for (QWidget *child : findChildren<QWidget *>())
        child->update();
}

void ESCWndw::UpdateAlt2(QPainter *g)
{
    Canvas *canvas = AltBEDCanvas();
    // The area the event filter saw; a paint it did not see draws every line.
    const QRegion area = std::exchange(m_bannerArea, QRegion(canvas->rect()));
    if (!g)
        return;
    // A course changed with no refresh since is drawn as it is now.
    const ESCCore::BannerTexts texts = ESCCore::bannerTexts(Module1::gAlt);
    if (!m_banner.isValid() || m_banner.width() != canvas->width()
        || m_banner.height() != canvas->height() || m_banner.texts() != texts)
        m_banner = ESCCore::BannerLayout(texts, canvas->width(), canvas->height(), &m_banner);
    m_banner.draw(*g, area);
}
