#include "common/TestMain.h"
#include "common/TestUtil.h"

#include "widgets/AccessibleButtons.h"
#include "widgets/SmallControls.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <memory>
#include <typeinfo>

// The accessibility interface of the buttons and pop-up menus shows screen readers (and the
// accessibility bus) what Qt's own shows.
class TestAccessibleButtons : public QObject
{
    Q_OBJECT

    using Make = std::function<QWidget *(QWidget *)>;

    // Role, state, name, accelerator, actions and key bindings, as a reader gets them.
    static QStringList seen(QWidget *b)
    {
        QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(b);
        if (!reader || !reader->actionInterface())
            return {QStringLiteral("no interface")};
        QAccessible::State s = reader->state();
        QAccessibleActionInterface *actions = reader->actionInterface();
        QStringList out {
            QString::number(reader->role()),
            QStringLiteral("checkable=%1 checked=%2 mixed=%3 pressed=%4 default=%5 "
                           "disabled=%6 invisible=%7 focusable=%8 expandable=%9")
                    .arg(s.checkable)
                    .arg(s.checked)
                    .arg(s.checkStateMixed)
                    .arg(s.pressed)
                    .arg(s.defaultButton)
                    .arg(s.disabled)
                    .arg(s.invisible)
                    .arg(s.focusable)
                    .arg(s.expandable)
                + QStringLiteral(" expanded=%1 editable=%2").arg(s.expanded).arg(s.editable),
            reader->text(QAccessible::Name),
            reader->text(QAccessible::Description),
            reader->text(QAccessible::Value),
            reader->text(QAccessible::Accelerator),
            QStringLiteral("children=%1").arg(reader->childCount())};
        for (int i = 0; i < reader->childCount(); ++i) {
            QAccessibleInterface *child = reader->child(i);
            out << (child && child->object() ? child->object()->metaObject()->className() : "none")
                << QString::number(child ? reader->indexOfChild(child) : -2);
        }
        QAccessibleInterface *focus = reader->focusChild();
        out << (focus && focus->object() ? focus->object()->metaObject()->className() : "none");
        for (const QString &action : actions->actionNames())
            out << action + QLatin1Char(':') + actions->keyBindingsForAction(action).join(u',')
                    + QLatin1Char(':') + actions->localizedActionDescription(action);
        return out;
    }

private slots:
    void cleanup() { AccessibleButtons::install(); }

    void readersSeeWhatQtShows_data()
    {
        QTest::addColumn<Make>("make");
        const auto push = [](const QString &text) {
            return Make([text](QWidget *p) { return new QPushButton(text, p); });
        };
        QTest::newRow("push button with a mnemonic") << push(QStringLiteral("&Save && close"));
        QTest::newRow("default push button") << Make([](QWidget *p) {
            auto *b = new QPushButton(QStringLiteral("OK"), p);
            b->setDefault(true);
            return b;
        });
        QTest::newRow("check box, checked") << Make([](QWidget *p) {
            auto *b = new QCheckBox(QStringLiteral("Include"), p);
            b->setChecked(true);
            return b;
        });
        QTest::newRow("check box, partly") << Make([](QWidget *p) {
            auto *b = new QCheckBox(QStringLiteral("BID"), p);
            b->setTristate(true);
            b->setCheckState(Qt::PartiallyChecked);
            return b;
        });
        QTest::newRow("radio button")
            << Make([](QWidget *p) { return new QRadioButton(QStringLiteral("Late"), p); });
        QTest::newRow("disabled radio button") << Make([](QWidget *p) {
            auto *b = new QRadioButton(QStringLiteral("Acute"), p);
            b->setEnabled(false);
            return b;
        });
        QTest::newRow("checkable tool button named") << Make([](QWidget *p) {
            auto *b = new QToolButton(p);
            b->setCheckable(true);
            b->setText(QStringLiteral("Hide"));
            b->setAccessibleName(QStringLiteral("Hide the calendar"));
            return b;
        });
        QTest::newRow("pop-up menu") << Make([](QWidget *p) {
            auto *b = new QComboBox(p);
            b->addItems({QStringLiteral("LQ"), QStringLiteral("KLV")});
            b->setCurrentIndex(1);
            return b;
        });
        QTest::newRow("editable pop-up menu") << Make([](QWidget *p) {
            auto *b = new QComboBox(p);
            b->setEditable(true);
            b->addItems({QStringLiteral("Testland"), QStringLiteral("Otherland")});
            return b;
        });
        QTest::newRow("course bevel button") << Make([](QWidget *p) {
            auto *b = new BevelButton(QStringLiteral("2"), p);
            b->setCheckable(true);
            b->setFocusPolicy(Qt::NoFocus);
            return b;
        });
    }

    void readersSeeWhatQtShows()
    {
        QFETCH(Make, make);
        QWidget window;
        window.resize(300, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Each asked about as soon as it is made, before anything else asks.
        AccessibleButtons::uninstall();
        QWidget *stock = make(&window);
        stock->show();
        const QStringList qts = seen(stock);
        AccessibleButtons::install();
        QWidget *ours = make(&window);
        ours->move(0, 50);
        ours->show();
        QCOMPARE(seen(ours), qts);
        // Two interfaces, Qt's and ours, were asked.
        QAccessibleInterface *qtReader = QAccessible::queryAccessibleInterface(stock);
        QAccessibleInterface *ourReader = QAccessible::queryAccessibleInterface(ours);
        QVERIFY(typeid(*qtReader) != typeid(*ourReader));
    }
};

KALVORA_TEST(TestAccessibleButtons)
#include "tst_accessible_buttons.moc"
