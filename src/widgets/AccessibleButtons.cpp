#include "widgets/AccessibleButtons.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QCoreApplication>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>

namespace {

// The text without its mnemonic marks ("&&" stands for one '&').
QString withoutMnemonic(const QString &text)
{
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
    if (const auto *tool = qobject_cast<const QToolButton *>(b))
        return tool->menu() != nullptr || tool->popupMode() == QToolButton::InstantPopup;
    return false;
}

class ClickedButton : public QAccessibleWidget
{
public:
    explicit ClickedButton(QAbstractButton *b) : QAccessibleWidget(b)
    {
        addControllingSignal(b->isCheckable() ? QStringLiteral("toggled(bool)")
                                              : QStringLiteral("clicked()"));
    }

    QAbstractButton *button() const { return static_cast<QAbstractButton *>(widget()); }

    QAccessible::Role role() const override
    {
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
        if (t == QAccessible::Name) {
            s = b->accessibleName();
            if (s.isEmpty())
                s = withoutMnemonic(b->text());
        } else if (t == QAccessible::Accelerator) {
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
        if (isCheckOrRadio(b))
            return clickRect(b).translated(b->mapToGlobal(QPoint(0, 0)));
        return QAccessibleWidget::rect();
    }

    QStringList actionNames() const override
    {
        QStringList names;
        if (widget()->isEnabled())
            names << (button()->isCheckable() ? toggleAction() : pressAction());
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &action) override
    {
        if (action != pressAction() && action != toggleAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        QAbstractButton *b = button();
        if (!b->isEnabled() || !b->isVisible())
            return;
        // Through the event filters, as the mouse would: they set the control's flag.
        const QPoint at = clickPoint(b);
        const QPoint global = b->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(b, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(b, &release);
    }

    QStringList keyBindingsForAction(const QString &action) const override
    {
        if (action == pressAction())
            return {QKeySequence(QKeySequence::mnemonic(button()->text())).toString()};
        return {};
    }
};

QAccessibleInterface *buttonInterface(const QString &, QObject *object)
{
    auto *b = qobject_cast<QAbstractButton *>(object);
    if (!b || opensMenu(b))
        return nullptr;
    return new ClickedButton(b);
}

} // namespace

namespace AccessibleButtons {

void install()
{
    // Asked before Qt's own factory, which was installed with the application object.
    QAccessible::removeFactory(buttonInterface);
    QAccessible::installFactory(buttonInterface);
}

void uninstall()
{
    QAccessible::removeFactory(buttonInterface);
}

} // namespace AccessibleButtons
