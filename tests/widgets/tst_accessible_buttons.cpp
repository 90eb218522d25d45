/*
 * Checks what assistive software is told about buttons, pop-up menus and painted arrows by
 * querying their accessibility interfaces. The first test builds the same widget twice from one
 * factory, with AccessibleButtons uninstalled and then installed, flattens both interfaces into
 * string lists with seen() and compares them. The second puts an arrow control beside a named
 * field, checks its role, name and offered actions, then performs actions and compares the signals
 * heard. The installed state outlives a single row, so cleanup() restores it each time.
 */
#include "common/TestMain.h"
#include "common/TestUtil.h"

#include "widgets/AccessibleButtons.h"
#include "widgets/SmallControls.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <memory>
#include <typeinfo>

// The accessibility interface of the buttons and pop-up menus shows screen readers (and the
// accessibility bus) what Qt's own shows; the painted arrows get a role, a name and the actions
// a click on them has.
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
        // The state flags are spelled out by name in one string, so a failed comparison shows
        // which flag differs and not just that two bit fields do.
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
        // A child adds its class name and the index its parent gives back for it, so the round
        // trip from child() to indexOfChild() is compared too. A null child is written as -2,
        // which stays distinct from the -1 that Qt uses for an object that is not a child.
        for (int i = 0; i < reader->childCount(); ++i) {
            QAccessibleInterface *child = reader->child(i);
            out << (child && child->object() ? child->object()->metaObject()->className() : "none")
                << QString::number(child ? reader->indexOfChild(child) : -2);
        }
        QAccessibleInterface *focus = reader->focusChild();
        out << (focus && focus->object() ? focus->object()->metaObject()->className() : "none");
        // Actions are written in the order the interface lists them, as name:keys:description, so
        // a different order also counts as a difference.
        for (const QString &action : actions->actionNames())
            out << action + QLatin1Char(':') + actions->keyBindingsForAction(action).join(u',')
                    + QLatin1Char(':') + actions->localizedActionDescription(action);
        return out;
    }

private slots:
    // Qt Test runs this after every data row, also one that failed half way. As
    // readersSeeWhatQtShows() ends with the interface installed, install() is also called when it
    // is already in place.
    void cleanup() { AccessibleButtons::install(); }

    void readersSeeWhatQtShows_data()
    {
        // The column holds a factory and not a widget: each row needs two equal widgets, and their
        // parent window exists only once the test itself runs.
        QTest::addColumn<Make>("make");
        const auto push = [](const QString &text) {
            // The text is captured by value because the factory is called long after push() and
            // its argument are gone.
            return Make([text](QWidget *p) { return new QPushButton(text, p); });
        };
        // In a Qt button text a single ampersand marks the mnemonic, here S, and a doubled one
        // stands for a literal ampersand. The row covers both the accelerator and the name made
        // from such a text.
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
        // The accessible name differs from the text on the button, so an interface that reports
        // the wrong one of the two is noticed.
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
            // Filling an empty combo box selects entry 0. Choosing entry 1 makes an interface that
            // just reports the first entry as the value fail.
            b->setCurrentIndex(1);
            return b;
        });
        QTest::newRow("editable pop-up menu") << Make([](QWidget *p) {
            auto *b = new QComboBox(p);
            // An editable combo box holds a line edit, which affects the editable flag, the
            // children and the focus child that seen() lists.
            b->setEditable(true);
            b->addItems({QStringLiteral("Testland"), QStringLiteral("Otherland")});
            return b;
        });
        QTest::newRow("course bevel button") << Make([](QWidget *p) {
            auto *b = new BevelButton(QStringLiteral("2"), p);
            b->setCheckable(true);
            // Without a focus policy the focusable flag has to come out as Qt reports it for such
            // a button, unlike the rows that keep their default policy.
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
        // Qt keeps the interface it makes at the first query of an object. Asking here, while ours
        // is uninstalled, ties the stock widget to Qt's own interface even after install() below.
        // A later first query would compare our interface with itself.
        const QStringList qts = seen(stock);
        AccessibleButtons::install();
        QWidget *ours = make(&window);
        ours->move(0, 50);
        ours->show();
        QCOMPARE(seen(ours), qts);
        // Two interfaces, Qt's and ours, were asked.
        QAccessibleInterface *qtReader = QAccessible::queryAccessibleInterface(stock);
        QAccessibleInterface *ourReader = QAccessible::queryAccessibleInterface(ours);
        // Applied to the dereferenced pointers, typeid gives the dynamic types. If install() had
        // no effect, both lists would come from Qt's interface and the comparison above would pass
        // without testing anything.
        QVERIFY(typeid(*qtReader) != typeid(*ourReader));
    }

    void paintedControlsActAsAClick_data()
    {
        QTest::addColumn<bool>("popup");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("ownName");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QStringList>("heard");

        // These lists are compared with actionNames() as they stand, so their order matters:
        // increase before decrease, and show menu before press.
        const QStringList steps {QAccessibleActionInterface::increaseAction(),
                                 QAccessibleActionInterface::decreaseAction()};
        const QStringList opens {QAccessibleActionInterface::showMenuAction(),
                                 QAccessibleActionInterface::pressAction()};
        // The test performs increase, decrease, show menu and press in turn. For the arrows the
        // first gives "pressed", "up", the second "pressed", "down", and the last two give
        // nothing, hence four entries.
        QTest::newRow("arrows named after their field")
            << false << true << QString() << int(QAccessible::SpinBox)
            << QStringLiteral("Fractions:") << steps
            << QStringList {"pressed", "up", "pressed", "down"};
        QTest::newRow("arrows named by the window")
            << false << true << QStringLiteral("Year") << int(QAccessible::SpinBox)
            << QStringLiteral("Year") << steps << QStringList {"pressed", "up", "pressed", "down"};
        QTest::newRow("disabled arrows")
            << false << false << QString() << int(QAccessible::SpinBox)
            << QStringLiteral("Fractions:") << QStringList() << QStringList();
        // Here increase and decrease do nothing, while show menu and press each give "pressed" and
        // then "menu".
        QTest::newRow("pop-up arrow named after its field")
            << true << true << QString() << int(QAccessible::ButtonMenu)
            << QStringLiteral("Fractions:") << opens
            << QStringList {"pressed", "menu", "pressed", "menu"};
        QTest::newRow("disabled pop-up arrow")
            << true << false << QString() << int(QAccessible::ButtonMenu)
            << QStringLiteral("Fractions:") << QStringList() << QStringList();
    }

    // Every action is tried, also one not offered: a disabled control does nothing.
    void paintedControlsActAsAClick()
    {
        QFETCH(bool, popup);
        QFETCH(bool, enabled);
        QFETCH(QString, ownName);
        QFETCH(int, role);
        QFETCH(QString, name);
        QFETCH(QStringList, actions);
        QFETCH(QStringList, heard);

        QWidget window;
        window.resize(200, 60);
        // A field further left on the same row, and one beside it on another row.
        (new QLineEdit(&window))->setGeometry(0, 0, 30, 20);
        // The field covers x 40 to 99 on the top row, and the control starts at x 102 on that row.
        // The other two fields have no accessible name, so taking the name from the one further
        // left or the one below would not give "Fractions:".
        auto *field = new QLineEdit(&window);
        field->setGeometry(40, 0, 60, 20);
        field->setAccessibleName(QStringLiteral("Fractions:"));
        (new QLineEdit(&window))->setGeometry(40, 30, 60, 20);
        // All signals go into one list, so their order across signals is checked as well as their
        // number: "pressed" must come before the signal of the step or the filling of the menu.
        QStringList signalsHeard;
        QWidget *control = nullptr;
        if (popup) {
            auto *arrow = new PopupArrow(&window);
            // An empty menu is not shown: nothing waits for a choice.
            arrow->construct = [&signalsHeard](QMenu *) { signalsHeard << "menu"; };
            connect(arrow, &PopupArrow::pressed, this, [&] { signalsHeard << "pressed"; });
            control = arrow;
        } else {
            auto *arrows = new UpDownArrows(&window);
            connect(arrows, &UpDownArrows::pressed, this, [&] { signalsHeard << "pressed"; });
            connect(arrows, &UpDownArrows::up, this, [&] { signalsHeard << "up"; });
            connect(arrows, &UpDownArrows::down, this, [&] { signalsHeard << "down"; });
            control = arrows;
        }
        control->setGeometry(102, 0, 12, 20);
        control->setAccessibleName(ownName);
        control->setEnabled(enabled);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(control);
        QVERIFY(reader && reader->actionInterface());
        QCOMPARE(int(reader->role()), role);
        QCOMPARE(reader->text(QAccessible::Name), name);
        QCOMPARE(reader->actionInterface()->actionNames(), actions);
        // The order of this loop fixes the order of the expected signals in the data rows;
        // changing one means changing the other.
        for (const QString &action : {QAccessibleActionInterface::increaseAction(),
                                      QAccessibleActionInterface::decreaseAction(),
                                      QAccessibleActionInterface::showMenuAction(),
                                      QAccessibleActionInterface::pressAction()})
            reader->actionInterface()->doAction(action);
        QCOMPARE(signalsHeard, heard);
    }
};

KALVORA_TEST(TestAccessibleButtons)
#include "tst_accessible_buttons.moc"
