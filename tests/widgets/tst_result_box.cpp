/*
 * Checks a read-only text box against the QTextEdit it stands for, and its repainting, selection,
 * keys and accessibility. Around each test row init() builds a shown window with the box and a
 * line edit that can take the focus away, and cleanup() deletes it. Drawing is compared in two
 * ways: grab() paints a widget anew, while shown() reads what earlier paints left in the window,
 * which is what reveals a partial repaint that missed something.
 */
#include "common/PaintCounts.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"

#include "widgets/LayoutFont.h"
#include "widgets/ResultBox.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

class TestResultBox : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void drawsAsAReadOnlyTextEdit_data();
    void drawsAsAReadOnlyTextEdit();
    void newTextsRepaintOnlyWhatChanged();
    void mouseSelectsAndKeysCopy();
    void selectionShowsOnlyWithFocus();
    void typingChangesNothing();
    void screenReadersReadTheText();

private:
    // The window owns the box and the line edit through its layout, so deleting it deletes them
    // too. init() sets all three pointers anew before each row.
    QWidget *m_window = nullptr;
    ResultBox *m_box = nullptr;
    QLineEdit *m_other = nullptr;
};

namespace {

constexpr QSize kBox(264, 26);

// Starting from the application's palette keeps the remaining roles equal in the box and the text
// edit, so a pixel difference cannot come from their colours.
QPalette resultPalette(const QColor &text)
{
    QPalette p = QApplication::palette();
    p.setColor(QPalette::Base, QColor(232, 255, 246));
    p.setColor(QPalette::Text, text);
    return p;
}

// The widget's picture as its window's backing store holds it.
QImage shown(QWidget *w)
{
    // Pending paints must run first, or the grab would still hold the picture from before the last
    // change.
    QCoreApplication::processEvents();
    const QPoint at = w->mapTo(w->window(), QPoint());
    return w->screen()
        ->grabWindow(w->window()->winId(), at.x(), at.y(), w->width(), w->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

} // namespace

void TestResultBox::init()
{
    m_window = new QWidget;
    auto *layout = new QVBoxLayout(m_window);
    m_box = new ResultBox;
    m_box->setFixedSize(kBox);
    m_box->setFont(layoutFont(14));
    m_box->setPalette(resultPalette(Qt::black));
    m_other = new QLineEdit;
    layout->addWidget(m_box);
    layout->addWidget(m_other);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestResultBox::cleanup()
{
    delete m_window;
    m_window = nullptr;
}

void TestResultBox::drawsAsAReadOnlyTextEdit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("dose per fraction") << QStringLiteral("Rx = 200.0 cGy") << QColor(Qt::black);
    QTest::newRow("warning colour") << QStringLiteral("Rx = 1250.0 cGy") << QColor(192, 64, 64);
    QTest::newRow("other box") << QStringLiteral("Tx = 95.0 %,  d = 1.80 Gy") << QColor(Qt::black);
    QTest::newRow("empty") << QString() << QColor(Qt::black);
}

// Pixel for pixel what the read-only, frameless text edit the box stands for shows.
void TestResultBox::drawsAsAReadOnlyTextEdit()
{
    QFETCH(QString, text);
    QFETCH(QColor, colour);
    QTextEdit edit;
    // The settings below strip the text edit of all that would move or cover the text: frame,
    // scroll bars, wrapping and the document margin, which is not zero by default.
    edit.setReadOnly(true);
    edit.setFrameShape(QFrame::NoFrame);
    edit.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit.setLineWrapMode(QTextEdit::NoWrap);
    edit.document()->setDocumentMargin(0);
    edit.setFixedSize(kBox);
    edit.setFont(m_box->font());
    edit.setPalette(resultPalette(colour));
    edit.setPlainText(text);
    m_box->setPalette(resultPalette(colour));
    m_box->setText(text);
    QCOMPARE(m_box->text(), text);
    // Converting both pictures to RGB32 leaves alpha out of the comparison.
    const QImage expected = edit.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage actual = m_box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString difference = firstPixelDifference(actual, expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// Each new text leaves the box as a fresh drawing of it; a number that keeps its width
// repaints only its own columns, and the same text repaints nothing.
void TestResultBox::newTextsRepaintOnlyWhatChanged()
{
    m_box->setText(QStringLiteral("Rx = 200.0 cGy"));
    QCoreApplication::processEvents();
    // Each text is drawn over the one before, so the order counts. The step from 200.0 to 201.5
    // keeps the width, 1201.5 shifts the unit, 99.0 leaves old columns to be cleared, its repeat
    // is the unchanged case, and the empty and two-line texts are the extremes.
    const QStringList texts {QStringLiteral("Rx = 201.5 cGy"), QStringLiteral("Rx = 1201.5 cGy"),
                             QStringLiteral("Rx = 99.0 cGy"),  QStringLiteral("Rx = 99.0 cGy"),
                             QStringLiteral("Rx = 99.0 Gy"),   QString(),
                             QStringLiteral("D = 1.80 Gy"),    QStringLiteral("two\nlines"),
                             QStringLiteral("Rx = 180.0 cGy")};
    for (const QString &text : texts) {
        const PaintCounts paints {m_box};
        // Must be worked out before setText(), after which the two are equal in every round.
        const bool same = text == m_box->text();
        m_box->setText(text);
        const QImage picture = shown(m_box);
        if (same)
            QVERIFY2(paints.of(m_box) == 0, qPrintable(text + " repainted unchanged"));
        // Forces a full repaint, which the next shown() carries out. The picture taken before it
        // came from whatever setText() chose to repaint, so any stale pixels show up as a
        // difference.
        m_box->update();
        const QString difference = firstPixelDifference(picture, shown(m_box));
        QVERIFY2(difference.isEmpty(), qPrintable(text + ": " + difference));
    }

    m_box->setText(QStringLiteral("Rx = 200.0 cGy"));
    // The paint for this text has to be over before counting starts, or it would be counted with
    // the next one.
    QCoreApplication::processEvents();
    const PaintCounts paints {m_box};
    m_box->setText(QStringLiteral("Rx = 201.5 cGy"));
    QCoreApplication::processEvents();
    QCOMPARE(paints.of(m_box), 1);
    // Only the third and last digits differ between 200.0 and 201.5, and the unit stays in place.
    // The limit is half of the box's 264 columns, so a repaint of the whole box fails.
    QVERIFY2(paints.area(m_box).boundingRect().width() < m_box->width() / 2,
             qPrintable(QStringLiteral("%1 of %2 columns")
                            .arg(paints.area(m_box).boundingRect().width())
                            .arg(m_box->width())));
}

// A drag selects, a double click takes the word, the copy and select-all keys do their work,
// and a new text drops the selection.
void TestResultBox::mouseSelectsAndKeysCopy()
{
    const QString text = QStringLiteral("Rx = 200.0 cGy");
    m_box->setText(text);
    const QFontMetrics metrics(m_box->font());
    const int y = m_box->height() / 2;
    // Gives the x position just after the first so many characters, taking the text to start at
    // the box's left edge: xOf(2) is the end of "Rx".
    const auto xOf
        = [&](int characters) { return metrics.horizontalAdvance(text.left(characters)); };
    QTest::mousePress(m_box, Qt::LeftButton, {}, QPoint(xOf(0) + 1, y));
    QTest::mouseMove(m_box, QPoint(xOf(2), y));
    QTest::mouseRelease(m_box, Qt::LeftButton, {}, QPoint(xOf(2), y));
    QVERIFY(m_box->hasFocus());
    QCOMPARE(m_box->selectedText(), QStringLiteral("Rx"));
    // Emptied so that text left from earlier cannot pass for a successful copy.
    QApplication::clipboard()->clear();
    QTest::keySequence(m_box, QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Rx"));

    // The number takes up characters 5 to 9, so xOf(7) lies between its second and third digits.
    // The whole "200.0" must be taken, not just the digits before the point.
    QTest::mouseDClick(m_box, Qt::LeftButton, {}, QPoint(xOf(7), y));
    QCOMPARE(m_box->selectedText(), QStringLiteral("200.0"));

    QTest::keySequence(m_box, QKeySequence::SelectAll);
    QCOMPARE(m_box->selectedText(), text);
    QTest::keySequence(m_box, QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(), text);

    m_box->setText(QStringLiteral("Rx = 180.0 cGy"));
    QVERIFY(!m_box->hasSelectedText());
    QCOMPARE(m_box->selectedText(), QString());
}

// "Text selection hidden when not focused": a selection shows while the box has the focus.
void TestResultBox::selectionShowsOnlyWithFocus()
{
    m_box->setText(QStringLiteral("Rx = 200.0 cGy"));
    // The reference picture is taken with the focus elsewhere, so it can be compared with the
    // later unfocused state.
    m_other->setFocus();
    const QImage plain = shown(m_box);
    m_box->setFocus();
    m_box->selectAll();
    QVERIFY(!firstPixelDifference(shown(m_box), plain).isEmpty());
    m_other->setFocus();
    const QString difference = firstPixelDifference(shown(m_box), plain);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // The selection is only hidden when the focus leaves, not dropped.
    QVERIFY(m_box->hasSelectedText());
}

void TestResultBox::typingChangesNothing()
{
    m_box->setText(QStringLiteral("Rx = 200.0 cGy"));
    m_box->setFocus();
    // Typed digits would insert and Backspace would delete; the box has the focus, so the keys do
    // reach it.
    QTest::keyClicks(m_box, QStringLiteral("123"));
    QTest::keyClick(m_box, Qt::Key_Backspace);
    QCOMPARE(m_box->text(), QStringLiteral("Rx = 200.0 cGy"));
}

// As a read-only text edit: an editable-text role, read-only, its text the value.
void TestResultBox::screenReadersReadTheText()
{
    m_box->setText(QStringLiteral("Rx = 200.0 cGy"));
    // Qt owns the returned interface, so it is not deleted here.
    QAccessibleInterface *read = QAccessible::queryAccessibleInterface(m_box);
    QVERIFY(read);
    QCOMPARE(read->role(), QAccessible::EditableText);
    QVERIFY(read->state().readOnly);
    QCOMPARE(read->text(QAccessible::Value), QStringLiteral("Rx = 200.0 cGy"));
}

KALVORA_TEST(TestResultBox)
#include "tst_result_box.moc"
