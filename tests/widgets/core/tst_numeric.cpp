/*
 * Checks the rules for typing and reading numbers: key filters that decide whether a keystroke is
 * swallowed, and validators that turn finished text into a double or a 32-bit integer. Each check
 * is a table of rows paired with a slot that runs once per row. Beeps are captured by a handler
 * that bumps a shared counter, zeroed before each row, so a slot can tell which filter made a
 * sound. The handler is installed before the first row and removed after the last.
 */
#include "common/TestMain.h"
#include "common/TestUtil.h"

#include "model/Msg.h"
#include "widgets/core/NumericInput.h"

#include <QKeyEvent>
#include <cmath>
#include <limits>

class TestNumericInput : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The lambda captures this, so it must not outlive the test object; cleanupTestCase()
        // replaces it with nullptr.
        Msg::setBeepHandler([this] { ++m_beeps; });
    }
    void cleanupTestCase() { Msg::setBeepHandler(nullptr); }
    // Qt Test calls init() before every data row, not just once per slot, so the beep counts
    // expected below are per row.
    void init() { m_beeps = 0; }

    // Qt Test pairs a slot with its table by name: keyFilters_data() feeds keyFilters(). Renaming
    // one without the other breaks the link.
    void keyFilters_data();
    void keyFilters();
    void keyEvents_data();
    void keyEvents();
    void validators_data();
    void validators();

private:
    int m_beeps = 0;
};

void TestNumericInput::keyFilters_data()
{
    // Per filter: true swallows. AllNumeric beeps exactly when it swallows.
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("all");
    QTest::addColumn<bool>("positive");
    QTest::addColumn<bool>("integer");

    QTest::newRow("digit 0") << "0" << false << false << false;
    QTest::newRow("digit 9") << "9" << false << false << false;
    QTest::newRow("backspace") << QString(QChar(8)) << false << false << false;
    QTest::newRow("tab") << QString(QChar(9)) << false << false << false;
    QTest::newRow("left arrow") << QString(QChar(28)) << false << false << false;
    QTest::newRow("down arrow") << QString(QChar(31)) << false << false << false;
    // The sign separates the filters: AllNumeric lets it through, while both positive-only filters
    // swallow it. The point in the next row is stopped by PosInteger alone.
    QTest::newRow("minus") << "-" << false << true << true;
    QTest::newRow("point") << "." << false << false << true;
    QTest::newRow("comma") << "," << true << true << true;
    QTest::newRow("plus") << "+" << true << true << true;
    QTest::newRow("letter e") << "e" << true << true << true;
    // Control characters are not passed as a group: 8, 9, 28 and 31 go through above, but 13, 3,
    // 27 and 127 are swallowed.
    QTest::newRow("return") << QString(QChar(13)) << true << true << true;
    QTest::newRow("enter") << QString(QChar(3)) << true << true << true;
    QTest::newRow("escape") << QString(QChar(27)) << true << true << true;
    QTest::newRow("forward delete") << QString(QChar(127)) << true << true << true;
    QTest::newRow("space") << " " << true << true << true;
    QTest::newRow("only the first character counts") << "5x" << false << false << false;
    QTest::newRow("empty key") << QString() << true << true << true;
}

void TestNumericInput::keyFilters()
{
    QFETCH(QString, key);
    QFETCH(bool, all);
    QFETCH(bool, positive);
    QFETCH(bool, integer);
    QCOMPARE(Module1::PosNumeric(key), positive);
    QCOMPARE(Module1::PosInteger(key), integer);
    // Must come before the AllNumeric call: a count still at 0 here proves that the two positive
    // filters swallow silently, so the beep checked below can only be from AllNumeric.
    QCOMPARE(m_beeps, 0);
    QCOMPARE(Module1::AllNumeric(key), all);
    QCOMPARE(m_beeps, all ? 1 : 0);
}

void TestNumericInput::keyEvents_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("positive"); // PosNumeric swallows
    QTest::addColumn<bool>("all"); // AllNumeric swallows

    // Row values must have exactly the column's type, hence the int() casts around the Qt enums.
    QTest::newRow("digit") << int(Qt::Key_7) << 0 << "7" << false << false;
    QTest::newRow("keypad digit") << int(Qt::Key_7) << int(Qt::KeypadModifier) << "7" << false
                                  << false;
    // Empty text does not settle the outcome for events: this arrow passes while Delete, also
    // without text, is swallowed, so the key code has to count.
    QTest::newRow("arrow has no text") << int(Qt::Key_Left) << 0 << "" << false << false;
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << 0 << "\b" << false << false;
    QTest::newRow("return") << int(Qt::Key_Return) << 0 << "\r" << true << true;
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "\r" << true
                                  << true;
    QTest::newRow("delete") << int(Qt::Key_Delete) << 0 << "" << true << true;
    QTest::newRow("letter") << int(Qt::Key_A) << 0 << "a" << true << true;
    QTest::newRow("minus") << int(Qt::Key_Minus) << 0 << "-" << true << false;
    // The text here is character 3, which the string filters swallow in the "enter" row above.
    // With Ctrl held the event must pass, so that shortcuts keep working in the field.
    QTest::newRow("Ctrl+C passes")
        << int(Qt::Key_C) << int(Qt::ControlModifier) << "\x03" << false << false;
    QTest::newRow("Ctrl+V passes")
        << int(Qt::Key_V) << int(Qt::ControlModifier) << "\x16" << false << false;
    QTest::newRow("Meta+A passes")
        << int(Qt::Key_A) << int(Qt::MetaModifier) << "" << false << false;
    QTest::newRow("shift alone passes")
        << int(Qt::Key_Shift) << int(Qt::ShiftModifier) << "" << false << false;
    // Differs from the string overload, where character 27 is swallowed with a beep.
    QTest::newRow("escape passes on to the dialog")
        << int(Qt::Key_Escape) << 0 << "\x1b" << false << false;
}

void TestNumericInput::keyEvents()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(bool, positive);
    QFETCH(bool, all);
    const QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
    QCOMPARE(Module1::PosNumeric(event), positive);
    QCOMPARE(Module1::AllNumeric(event), all);
    // Counts both calls together. For "minus" PosNumeric swallows and AllNumeric does not, and the
    // expected total of 0 shows that PosNumeric stays silent for events too.
    QCOMPARE(m_beeps, all ? 1 : 0);
}

void TestNumericInput::validators_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("all");
    QTest::addColumn<double>("allValue");
    QTest::addColumn<bool>("positive");
    QTest::addColumn<double>("positiveValue");
    QTest::addColumn<bool>("integer");
    QTest::addColumn<int>("integerValue");

    // Literals such as 12.0 keep the point because the column is double; a plain 12 would be an
    // int and not match it.
    QTest::newRow("whole") << "12" << true << 12.0 << true << 12.0 << true << 12;
    QTest::newRow("whole with point") << "12.0" << true << 12.0 << true << 12.0 << true << 12;
    // A rejected integer still yields the value cut toward zero: 7.5 gives 7 and, two rows down,
    // -2.5 gives -2.
    QTest::newRow("fraction") << "7.5" << true << 7.5 << true << 7.5 << false << 7;
    QTest::newRow("zero is valid") << "0" << true << 0.0 << true << 0.0 << true << 0;
    // Failing the sign rule is not the same as failing to parse: IsPosNumeric returns false but
    // still hands back -2.5, whereas unreadable text gives 0.
    QTest::newRow("negative keeps its value")
        << "-2.5" << true << -2.5 << false << -2.5 << false << -2;
    QTest::newRow("negative whole") << "-3" << true << -3.0 << false << -3.0 << false << -3;
    QTest::newRow("minus zero") << "-0" << true << 0.0 << true << 0.0 << true << 0;
    QTest::newRow("leading point") << ".5" << true << 0.5 << true << 0.5 << false << 0;
    QTest::newRow("trailing point") << "5." << true << 5.0 << true << 5.0 << true << 5;
    QTest::newRow("leading plus") << "+4" << true << 4.0 << true << 4.0 << true << 4;
    // One past the int range: the double validators accept it, while IsPosInteger refuses and
    // clamps the value to 2147483647 instead of wrapping.
    QTest::newRow("above 32 bits") << "2147483648" << true << 2147483648.0 << true << 2147483648.0
                                   << false << std::numeric_limits<int>::max();
    QTest::newRow("largest 32-bit")
        << "2147483647" << true << 2147483647.0 << true << 2147483647.0 << true << 2147483647;
    QTest::newRow("empty") << "" << false << 0.0 << false << 0.0 << false << 0;
    QTest::newRow("point alone") << "." << false << 0.0 << false << 0.0 << false << 0;
    QTest::newRow("sign alone") << "-" << false << 0.0 << false << 0.0 << false << 0;
    QTest::newRow("two points") << "1.2.3" << false << 0.0 << false << 0.0 << false << 0;
    QTest::newRow("comma") << "1,5" << false << 0.0 << false << 0.0 << false << 0;
    // Forms that general number parsers often accept, such as exponents, inf, nan and leading
    // blanks, are refused here and give 0.
    QTest::newRow("exponent") << "1e3" << false << 0.0 << false << 0.0 << false << 0;
    QTest::newRow("inf") << "inf" << false << 0.0 << false << 0.0 << false << 0;
    QTest::newRow("nan") << "nan" << false << 0.0 << false << 0.0 << false << 0;
    QTest::newRow("blanks") << " 5" << false << 0.0 << false << 0.0 << false << 0;
    QTest::newRow("letters") << "abc" << false << 0.0 << false << 0.0 << false << 0;
    QTest::newRow("sign in the middle") << "5-3" << false << 0.0 << false << 0.0 << false << 0;
    // 400 nines are plain digits but exceed the largest double, about 1.8e308, so the text is
    // refused with 0 rather than infinity.
    QTest::newRow("too long for a double")
        << QString(400, QLatin1Char('9')) << false << 0.0 << false << 0.0 << false << 0;
}

void TestNumericInput::validators()
{
    QFETCH(QString, text);
    QFETCH(bool, all);
    QFETCH(double, allValue);
    QFETCH(bool, positive);
    QFETCH(double, positiveValue);
    QFETCH(bool, integer);
    QFETCH(int, integerValue);
    // Start from garbage: every validator writes its value on every path.
    double a = 99, p = 99;
    // No row expects 99, so a validator that left its output untouched would fail the comparison.
    qint32 i = 99;
    QCOMPARE(Module1::IsAllNumeric(text, a), all);
    QCOMPARE(a, allValue);
    // QCOMPARE treats -0.0 and 0.0 as equal, so the sign bit is tested separately. For "-0" a
    // result of -0.0 fails here, while -2.5 passes because it is not zero.
    QVERIFY(!std::signbit(a) || a != 0);
    QCOMPARE(Module1::IsPosNumeric(text, p), positive);
    QCOMPARE(p, positiveValue);
    QCOMPARE(Module1::IsPosInteger(text, i), integer);
    QCOMPARE(i, integerValue);
}

// The class is declared in a .cpp file, so the moc output has to be included after it to supply
// the meta-object through which Qt Test finds the slots.
KALVORA_TEST(TestNumericInput)
#include "tst_numeric.moc"
