/*
 * Carries out the actions that assistive software asks for as synthetic left clicks on the control
 * itself. Once install() has registered it, buttonInterface picks a wrapper by the object's class,
 * or returns null and so leaves the object to the next factory. The wrapper's doAction works out a
 * point inside the control and hands it to click(), which sends a press and a release. The
 * wrappers keep no copy of what the control shows: names, states and rectangles are read from the
 * widget at each request.
 */
#include "widgets/AccessibleButtons.h"

#include "widgets/SmallControls.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QToolButton>

namespace {

// The text without its mnemonic marks ("&&" stands for one '&').
QString withoutMnemonic(const QString &text)
{
    // An '&' is skipped and the character after it is copied unseen, so "Save && &Exit" gives
    // "Save & Exit". A lone '&' at the very end is dropped.
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            if (i + 1 >= text.size())
                break;
            ++i;
        }
        out += text[i];
    }
    return out;
}

bool isCheckOrRadio(const QAbstractButton *b)
{
    return qobject_cast<const QCheckBox *>(b) || qobject_cast<const QRadioButton *>(b);
}

// The part of a check box or radio button that takes a click, in its own coordinates.
QRect clickRect(QAbstractButton *b)
{
    // initFrom copies only what every widget has, such as size, palette and state. Text and icon
    // are filled in by hand because the style measures them to find how far the clickable area
    // reaches.
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    opt.icon = b->icon();
    opt.iconSize = b->iconSize();
    const bool radio = qobject_cast<QRadioButton *>(b) != nullptr;
    return b->style()->subElementRect(
        radio ? QStyle::SE_RadioButtonClickRect : QStyle::SE_CheckBoxClickRect, &opt, b);
}

// Where a click lands: the indicator of a check box or radio button, else the middle.
QPoint clickPoint(QAbstractButton *b)
{
    // A check box is often wider than its label, and a click past the label does nothing: in a box
    // 300 wide with a short text, the middle at 150 would miss. The indicator takes a click
    // whatever the label's length.
    if (!isCheckOrRadio(b))
        return b->rect().center();
    QStyleOptionButton opt;
    opt.initFrom(b);
    const bool radio = qobject_cast<QRadioButton *>(b) != nullptr;
    return b->style()
        ->subElementRect(radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator,
                         &opt, b)
        .center();
}

// A button whose menu opens on Press keeps Qt's own interface.
bool opensMenu(const QAbstractButton *b)
{
    if (const auto *push = qobject_cast<const QPushButton *>(b))
        return push->menu() != nullptr;
    // A tool button with a menu is left to Qt in every popup mode. One in InstantPopup mode is
    // left too even without a menu set, because Qt can build the menu from the button's actions.
    if (const auto *tool = qobject_cast<const QToolButton *>(b))
        return tool->menu() != nullptr || tool->popupMode() == QToolButton::InstantPopup;
    return false;
}

// A left click at `at`, through the event filters as the mouse's would be: they set the
// control's flag. Nothing for a disabled or hidden control.
void click(QWidget *control, QPoint at)
{
    // Event filters run before the widget can refuse an event, so without this test a filter would
    // take the press on a disabled control for the user's.
    if (!control->isEnabled() || !control->isVisible())
        return;
    const QPoint global = control->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // Handlers run by the press can delete the control. This pointer then turns null, where the
    // plain one would dangle when the release is sent.
    const QPointer<QWidget> alive(control);
    QCoreApplication::sendEvent(control, &press);
    // The press may have closed its window.
    if (!alive)
        return;
    // The held buttons are those after the event: the left one for the press above, none for the
    // release.
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(control, &release);
}

// Serves the buttons that opensMenu() turns down. Checkable ones offer Toggle and the others
// Press, but both names end in the same click, since a click is what toggles a checkable button.
class ClickedButton : public QAccessibleWidget
{
public:
    explicit ClickedButton(QAbstractButton *b) : QAccessibleWidget(b)
    {
        // Qt reports the objects connected to this signal as controlled by the button, so it has
        // to be the signal that tells of the button's effect.
        addControllingSignal(b->isCheckable() ? QStringLiteral("toggled(bool)")
                                              : QStringLiteral("clicked()"));
    }

    QAbstractButton *button() const { return static_cast<QAbstractButton *>(widget()); }

    QAccessible::Role role() const override
    {
        // The role follows behaviour, not class: a checkable push or tool button reads as a check
        // box, and any checkable button that is auto-exclusive reads as a radio button.
        const QAbstractButton *b = button();
        if (b->isCheckable())
            return b->autoExclusive() ? QAccessible::RadioButton : QAccessible::CheckBox;
        return QAccessible::Button;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        const QAbstractButton *b = button();
        s.checkable = b->isCheckable();
        s.checked = b->isChecked();
        // A partially checked box also counts as checked in isChecked(), so the third state is
        // told from a full check by this flag alone.
        if (const auto *box = qobject_cast<const QCheckBox *>(b))
            s.checkStateMixed = box->checkState() == Qt::PartiallyChecked;
        s.pressed = b->isDown();
        if (const auto *push = qobject_cast<const QPushButton *>(b))
            s.defaultButton = push->isDefault();
        return s;
    }

    QString text(QAccessible::Text t) const override
    {
        QString s;
        const QAbstractButton *b = button();
        // A name set by the window wins over the button's own label. Kinds of text not handled
        // here, such as the description, stay empty and are answered by the base class at the end.
        if (t == QAccessible::Name) {
            s = b->accessibleName();
            if (s.isEmpty())
                s = withoutMnemonic(b->text());
        } else if (t == QAccessible::Accelerator) {
            // A default push button reports Enter even when its label has a mnemonic; the mnemonic
            // is used for the others.
            const auto *push = qobject_cast<const QPushButton *>(b);
            if (push && push->isDefault())
                s = QKeySequence(Qt::Key_Enter).toString(QKeySequence::NativeText);
            if (s.isEmpty())
                s = QKeySequence::mnemonic(b->text()).toString(QKeySequence::NativeText);
        }
        return s.isEmpty() ? QAccessibleWidget::text(t) : s;
    }

    QRect rect() const override
    {
        QAbstractButton *b = button();
        if (!b->isVisible())
            return {};
        // The reported area ends where clicks stop working, so a reader that clicks the middle of
        // it hits the control. A click area of 80 x 20 at (0, 0) in a box whose corner is at (200,
        // 300) on screen is reported at (200, 300) with the same size.
        if (isCheckOrRadio(b))
            return clickRect(b).translated(b->mapToGlobal(QPoint(0, 0)));
        return QAccessibleWidget::rect();
    }

    QStringList actionNames() const override
    {
        // Just one of Toggle and Press is listed, and neither while the button is disabled. The
        // base class's names, such as the one for setting the focus, follow.
        QStringList names;
        if (widget()->isEnabled())
            names << (button()->isCheckable() ? toggleAction() : pressAction());
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &action) override
    {
        // Either click action is accepted, whichever of the two was listed; other names go to the
        // base class.
        if (action != pressAction() && action != toggleAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        click(button(), clickPoint(button()));
    }

    QStringList keyBindingsForAction(const QString &action) const override
    {
        if (action == pressAction())
            return {QKeySequence(QKeySequence::mnemonic(button()->text())).toString()};
        return {};
    }
};

// A pop-up menu opened by its action as by a click on it, so that the choice made in it is
// the user's; otherwise as Qt's own interface.
class ClickedComboBox : public QAccessibleWidget
{
public:
    explicit ClickedComboBox(QComboBox *box) : QAccessibleWidget(box, QAccessible::ComboBox) { }

    QComboBox *box() const { return static_cast<QComboBox *>(widget()); }

    // childCount, child and indexOfChild must keep one numbering: 0 is the list, and 1 is the line
    // edit, which exists only while the box is editable.
    int childCount() const override { return box()->isEditable() ? 2 : 1; }
    QAccessibleInterface *child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(box()->view());
        if (index == 1 && box()->isEditable())
            return QAccessible::queryAccessibleInterface(box()->lineEdit());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        if (child->object() == box()->view())
            return 0;
        if (box()->isEditable() && child->object() == box()->lineEdit())
            return 1;
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        if (box()->isEditable() && box()->lineEdit()->rect().contains(x, y))
            return child(1);
        return nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        // An editable box is its line edit's focus proxy: the line edit has the focus.
        return box()->isEditable() ? child(1) : nullptr;
    }

    QString text(QAccessible::Text t) const override
    {
        QString s;
        if (t == QAccessible::Name || t == QAccessible::Value)
            s = box()->isEditable() ? box()->lineEdit()->text() : box()->currentText();
        else if (t == QAccessible::Accelerator)
            s = QKeySequence(Qt::Key_Down).toString(QKeySequence::NativeText);
        return s.isEmpty() ? QAccessibleWidget::text(t) : s;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        // Read from the list itself, so it is right however the pop-up was opened or closed.
        s.expanded = box()->view()->isVisible();
        return s;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    QString localizedActionDescription(const QString &action) const override
    {
        if (action == showMenuAction() || action == pressAction())
            return QComboBox::tr("Open the combo box selection popup");
        return {};
    }
    void doAction(const QString &action) override
    {
        if (action != showMenuAction() && action != pressAction())
            return;
        QComboBox *b = box();
        // Both actions work as a switch: when the list is already open it is closed directly,
        // without a click.
        if (b->view()->isVisible()) {
            b->hidePopup();
            return;
        }
        // An editable box opens from its arrow only.
        QStyleOptionComboBox opt;
        // The arrow's place depends on whether the box is editable and framed, which initFrom does
        // not copy.
        opt.initFrom(b);
        opt.editable = b->isEditable();
        opt.frame = b->hasFrame();
        opt.subControls = QStyle::SC_All;
        const QRect arrow
            = b->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, b);
        // A box that is not editable opens from anywhere, so its middle will do. The middle is
        // also the fallback when the style gives no valid arrow rectangle.
        click(b, b->isEditable() && arrow.isValid() ? arrow.center() : b->rect().center());
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

// The name of the field a hand-painted arrow stands beside: the nearest line edit on its left
// whose rows it shares, as a reader names that field.
QString nameOfFieldBeside(const QWidget *control)
{
    const QWidget *parent = control->parentWidget();
    if (!parent)
        return {};
    const QRect at = control->geometry();
    QLineEdit *nearest = nullptr;
    // Only direct children of the same parent are compared, because their geometries share one
    // coordinate system.
    for (QLineEdit *field : parent->findChildren<QLineEdit *>(Qt::FindDirectChildrenOnly)) {
        const QRect r = field->geometry();
        // Sharing a single pixel row is enough. For an arrow at left 120, fields spanning 20 to 79
        // and 90 to 119 both pass, and the second is chosen for its larger right edge; a field
        // starting at 120 or beyond is skipped.
        if (r.left() >= at.left() || r.bottom() < at.top() || r.top() > at.bottom())
            continue;
        if (!nearest || r.right() > nearest->geometry().right())
            nearest = field;
    }
    if (!nearest)
        return {};
    // Asking the field's own interface also finds a name that Qt takes from a label tied to the
    // field, not just one set on it.
    QAccessibleInterface *field = QAccessible::queryAccessibleInterface(nearest);
    return field ? field->text(QAccessible::Name) : QString();
}

// A hand-painted control named by the window, else after the field beside it.
class PaintedControl : public QAccessibleWidget
{
public:
    PaintedControl(QWidget *w, QAccessible::Role role) : QAccessibleWidget(w, role) { }

    QString text(QAccessible::Text t) const override
    {
        QString s;
        if (t == QAccessible::Name) {
            s = widget()->accessibleName();
            if (s.isEmpty())
                s = nameOfFieldBeside(widget());
        }
        return s.isEmpty() ? QAccessibleWidget::text(t) : s;
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

// Up/down arrows: Increase and Decrease click the upper and the lower arrow.
class ClickedArrows : public PaintedControl
{
public:
    explicit ClickedArrows(UpDownArrows *arrows) : PaintedControl(arrows, QAccessible::SpinBox) { }

    QStringList actionNames() const override
    {
        if (!widget()->isEnabled())
            return {};
        return {increaseAction(), decreaseAction()};
    }
    void doAction(const QString &action) override
    {
        QWidget *w = widget();
        // The points lie in the middle of each half: in a control 20 high, y is 5 for the upper
        // arrow and 15 for the lower. Multiplying by 3 before dividing by 4 matters, since 3 / 4
        // alone is 0 in whole numbers.
        if (action == increaseAction())
            click(w, QPoint(w->width() / 2, w->height() / 4));
        else if (action == decreaseAction())
            click(w, QPoint(w->width() / 2, w->height() * 3 / 4));
    }
};

// A pop-up arrow: ShowMenu and Press click its glyph, which builds and opens its menu.
class ClickedPopupArrow : public PaintedControl
{
public:
    explicit ClickedPopupArrow(PopupArrow *arrow) : PaintedControl(arrow, QAccessible::ButtonMenu)
    { }

    QAccessible::State state() const override
    {
        QAccessible::State s = PaintedControl::state();
        // Tells a reader beforehand that pressing the control brings up a menu.
        s.hasPopup = true;
        return s;
    }
    QStringList actionNames() const override
    {
        if (!widget()->isEnabled())
            return {};
        return {showMenuAction(), pressAction()};
    }
    void doAction(const QString &action) override
    {
        if (action == showMenuAction() || action == pressAction())
            click(widget(), widget()->rect().center());
    }
};

// The class name Qt passes is ignored; the casts match derived classes as well. Qt takes ownership
// of the interface returned here.
QAccessibleInterface *buttonInterface(const QString &, QObject *object)
{
    if (auto *arrows = qobject_cast<UpDownArrows *>(object))
        return new ClickedArrows(arrows);
    if (auto *arrow = qobject_cast<PopupArrow *>(object))
        return new ClickedPopupArrow(arrow);
    if (auto *box = qobject_cast<QComboBox *>(object))
        return new ClickedComboBox(box);
    auto *b = qobject_cast<QAbstractButton *>(object);
    if (!b || opensMenu(b))
        return nullptr;
    return new ClickedButton(b);
}

} // namespace

namespace AccessibleButtons {

// Qt asks the newest factory first, so this must run after the application object exists. Removing
// the factory beforehand keeps it registered once after repeated calls and moves it back to the
// newest place.
void install()
{
    // Asked before Qt's own factory, which was installed with the application object.
    QAccessible::removeFactory(buttonInterface);
    QAccessible::installFactory(buttonInterface);
}

// Qt keeps an interface for as long as its object lives, so a control already asked about keeps
// its wrapper.
void uninstall()
{
    QAccessible::removeFactory(buttonInterface);
}

} // namespace AccessibleButtons
