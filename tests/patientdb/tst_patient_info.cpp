/*
 * Drives the patient information dialog through synthetic mouse and key events and compares what
 * it shows with the four patient fields it edits in the global Module1::gPatient. init() puts
 * those fields into a known state before each test or data row. A test then hands runDialog() a
 * lambda, which runs while the dialog is open and has to close it. Values seen in the lambda are
 * mostly kept in locals and compared once the dialog is gone. Later tests follow the same fields
 * into the print preview, a saved plan file and a database row, all sharing one plan window opened
 * in initTestCase().
 */
#include "common/QuickClicks.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"

#include "calendar/CalendarWndw.h"
#include "files/KLVDocument.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "patientdb/PatientWndw.h"
#include "patientdb/core/DatabaseFixture.h"
#include "patientdb/core/PlanRows.h"
#include "planwindow/KLVWndw.h"
#include "planwindow/PlanWindowDriver.h"
#include "printing/PreviewWndw.h"
#include "printing/core/PageProducers.h"
#include "widgets/SmallControls.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// The four fields of the patient record that the dialog edits, held by value, so that a copy taken
// while the dialog is open stays as it was when the record changes later.
struct Record
{
    QString stage, protocol, emailcc;
    bool emailOK = true;
};

// Takes a snapshot of the global record. The braces fill Record by position, so their order has to
// follow the member order: stage, protocol, emailcc, emailOK. Swapping two of the strings would
// still compile.
Record record()
{
    const PatientClass &p = Module1::gPatient;
    return {p.stage, p.protocol, p.emailcc, p.emailOK};
}

// Writes straight to the global record, with no dialog involved. Other patient fields, such as the
// name, are left alone, so a test that needs a particular name sets it separately.
void setRecord(const Record &r)
{
    PatientClass &p = Module1::gPatient;
    p.stage = r.stage;
    p.protocol = r.protocol;
    p.emailcc = r.emailcc;
    p.emailOK = r.emailOK;
}

// What the record holds when each test opens the dialog: texts the empty controls lack and
// e-mail refused, so that neither a stray copy nor a stray inversion can go unseen.
const Record kOpening = {QStringLiteral("T2 N0 M0"), QStringLiteral("RTOG 0126 arm B"),
                         QStringLiteral("nurse@example.org,\nregistry@example.org"), false};

// QCOMPARE returns from the function it stands in, so a mismatch marks the test as failed and
// skips the remaining fields here, but the calling test carries on after this call.
void compareRecord(const Record &expected)
{
    const Record now = record();
    QCOMPARE(now.stage, expected.stage);
    QCOMPARE(now.protocol, expected.protocol);
    QCOMPARE(now.emailcc, expected.emailcc);
    QCOMPARE(now.emailOK, expected.emailOK);
}

// Selects the whole text of the field, then types text (an empty text: Backspace); a line
// break is typed as Return.
void typeText(QWidget *field, const QString &text)
{
    // The key events go directly to the field. Ctrl+A selects the old text, so the first character
    // typed replaces it and no separate clearing is needed.
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    // With an empty text the loop below runs zero times, so Backspace on the selection is what
    // empties the field.
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    // Sends one character at a time, so "a\nb" becomes a, Return, b. Line breaks suit only the
    // multi-line copy list: in the stage field, Return closes the dialog as OK would.
    for (const QChar c : text) {
        if (c == QLatin1Char('\n'))
            QTest::keyClick(field, Qt::Key_Return);
        else
            QTest::keyClicks(field, QString(c));
    }
}

// The text a field shows.
QString shownText(QWidget *field)
{
    // The field must be a QLineEdit or a QPlainTextEdit. The second cast is used without a test,
    // so another kind of widget would end in a null pointer.
    if (auto *line = qobject_cast<QLineEdit *>(field))
        return line->text();
    return qobject_cast<QPlainTextEdit *>(field)->toPlainText();
}

// The widget's rectangle measured from the top left corner of its window, whatever it is nested
// in. The e-mail switch, expected at (40, 113) inside a group at (20, 87), has the position (20,
// 26) within that group.
QRect windowRect(QWidget *w)
{
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

} // namespace

// The patient information dialog, opened with the plan window's "More..." button and driven
// as a user would: typing, clicks and the dialog's keys, then the patient record checked.
class TestPatientInfo : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs the test slots in the order declared here. A slot ending in _data supplies the
    // rows for its namesake, which then runs once per row, with init() called before each of those
    // runs.
    void initTestCase();
    void cleanupTestCase();
    void init();

    void opensWindowModalWithinThePlanWindow();
    void controlsAtTheirPlaces_data();
    void controlsAtTheirPlaces();
    void captionsFitTheirControls();
    void keyboardOrder();
    void labelsNameTheirFields();
    void openingShowsTheRecordAndWritesNothing_data();
    void openingShowsTheRecordAndWritesNothing();
    void everyKeystrokeIsCopied_data();
    void everyKeystrokeIsCopied();
    void composedTextIsCopied_data();
    void composedTextIsCopied();
    void closingWith_data();
    void closingWith();
    void copyListKeepsItsLineBreaks();
    void tabLeavesTheCopyList();
    void pressWithoutClickLeavesTheSwitchToDefault();
    void quickPairOnTheSwitchIsTwoClicks();
    void longTextKeptWhole();
    void closingRefreshesThePreview_data();
    void closingRefreshesThePreview();
    void valuesReachTheDocument();
    void planOpenedElsewhereMeanwhileIsNotOverwritten();
    void valuesReachTheDatabaseRow_data();
    void valuesReachTheDatabaseRow();

private:
    // Presses "More..." and runs steps in the dialog while it is shown. True when the press
    // opened the dialog, the steps closed it, the press returned and the dialog is gone.
    bool runDialog(std::function<void(PatientWndw *)> steps);
    // Clicks the middle of the button with the given object name, such as "OKBtn".
    static void click(PatientWndw *d, const char *button);
    void installAnswers();

    // State shared between runDialog() and its timer callback. m_ran stays false when no visible
    // dialog was found. m_leftOpen turns true when the steps ended with the dialog still showing
    // and it had to be closed for them.
    std::function<void(PatientWndw *)> m_steps;
    bool m_ran = false;
    bool m_leftOpen = false;
    DatabaseFixture m_db;
    // Holds the plan files that tests save and reopen. The directory is removed when the test
    // object is destroyed.
    QTemporaryDir m_dir;
};

// A failure here makes QtTest skip all the test functions, so they can rely on a usable directory
// and an open plan window.
void TestPatientInfo::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(PlanWindowDriver::openWindow());
}

// The message handler is taken away last, so a message raised while the window closes still finds
// one in place.
void TestPatientInfo::cleanupTestCase()
{
    m_db.finish();
    PlanWindowDriver::closeWindow();
    Msg::setHandler(nullptr);
}

// The full reset comes first and the opening values are laid over it; in the other order the reset
// could wipe them.
void TestPatientInfo::init()
{
    installAnswers();
    Module1::gPatient.Init();
    setRecord(kOpening);
}

// Answers each message request with 1 at once, so a test does not wait for somebody to click.
// Clearing the history first means a later look at Msg::history() finds only messages raised since
// this call.
void TestPatientInfo::installAnswers()
{
    Msg::clearHistory();
    Msg::setHandler([](const Msg::Request &) { return 1; });
}

// The press on the button does not return until the dialog closes, so the steps are queued on a
// timer beforehand and run from within that press. A check that fails inside the steps returns
// from the lambda before its closing click; the dialog is then closed here and false is returned,
// so the test fails instead of hanging.
bool TestPatientInfo::runDialog(std::function<void(PatientWndw *)> steps)
{
    m_steps = std::move(steps);
    m_ran = m_leftOpen = false;
    // Runs inside the dialog's own event loop; members, not locals, in case it comes late.
    QTimer::singleShot(0, this, [this] {
        // No dialog on screen: m_ran stays false and runDialog() reports failure.
        if (!PatientWndw::exists() || !PatientWndw::instance()->isVisible())
            return;
        // A QPointer, because the steps close the dialog and it may be destroyed before they
        // return. The test after the steps then sees null and not a dangling pointer.
        QPointer<PatientWndw> d = PatientWndw::instance();
        m_ran = true;
        // Key and focus steps need an active window. If it does not become active in time, the
        // steps are skipped, the dialog is still visible, and the run counts as left open.
        if (QTest::qWaitForWindowActive(d))
            m_steps(d);
        if (d && d->isVisible()) {
            m_leftOpen = true;
            // Ends the dialog's event loop, without which the mouse click below would never
            // return.
            d->done(QDialog::Rejected);
        }
    });
    QTest::mouseClick(KLVWndw::instance()->PatientInfoBtn(), Qt::LeftButton);
    // Deferred deletions wait for control to return to an event loop, which does not happen inside
    // a test function. Naming the event type here carries them out at once, so the exists() check
    // below sees the dialog gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return m_ran && !m_leftOpen && !PatientWndw::exists();
}

void TestPatientInfo::click(PatientWndw *d, const char *button)
{
    QTest::mouseClick(d->control<QAbstractButton>(button), Qt::LeftButton);
}

// Reads the dialog's window properties while it is open and checks them after it has closed.
void TestPatientInfo::opensWindowModalWithinThePlanWindow()
{
    QWidget *parent = nullptr;
    QWidget *modal = nullptr;
    Qt::WindowModality modality = Qt::NonModal;
    QString title;
    QSize minimum, maximum;
    Qt::WindowFlags flags;
    // The lambda only collects values. They are compared outside it, where a failed QCOMPARE ends
    // the test itself and reports the actual difference.
    QVERIFY(runDialog([&](PatientWndw *d) {
        parent = d->parentWidget();
        modal = QApplication::activeModalWidget();
        modality = d->windowModality();
        title = d->windowTitle();
        minimum = d->minimumSize();
        maximum = d->maximumSize();
        flags = d->windowFlags();
        click(d, "OKBtn");
    }));
    QCOMPARE(parent, static_cast<QWidget *>(KLVWndw::instance()));
    QVERIFY(modal != nullptr);
    QCOMPARE(modality, Qt::WindowModal);
    QCOMPARE(title, QStringLiteral("KLV Patient Info"));
    // Equal minimum and maximum sizes mean the user cannot resize the dialog, which the fixed
    // positions in controlsAtTheirPlaces_data() depend on.
    QCOMPARE(minimum, QSize(525, 300));
    QCOMPARE(maximum, QSize(525, 300));
    QVERIFY(flags & Qt::CustomizeWindowHint); // else the platform adds its own buttons
    QVERIFY(!(flags & Qt::WindowCloseButtonHint));
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    // A second opening is a new dialog that starts afresh.
    QPointer<PatientWndw> first;
    QVERIFY(runDialog([&](PatientWndw *d) {
        first = d;
        click(d, "OKBtn");
    }));
    // A QPointer turns null when its object is destroyed, so this shows that the closed dialog was
    // deleted and not merely hidden for reuse.
    QVERIFY(first.isNull());
}

// The rectangles share the right edge x = 505, which leaves 20 pixels in the 525 wide window: 130
// + 375 for the fields, 20 + 485 for the group and 425 + 80 for OK. Inside the group the wide
// controls end at 40 + 445 = 485, again 20 short of its edge. Moving one control usually means
// moving those aligned with it.
void TestPatientInfo::controlsAtTheirPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect"); // window coordinates
    QTest::addColumn<bool>("inGroup");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("tip");
    QTest::newRow("stage label") << "StaticText1" << QRect(20, 14, 100, 20) << false
                                 << "Disease stage:"
                                 << "";
    QTest::newRow("stage") << "Stage" << QRect(130, 13, 375, 22) << false << ""
                           << "Disease stage.";
    QTest::newRow("protocol label")
        << "StaticText3" << QRect(20, 46, 100, 20) << false << "Tx protocol:"
        << "";
    QTest::newRow("protocol") << "Protocol" << QRect(130, 45, 375, 22) << false << ""
                              << "Treatment protocol.";
    QTest::newRow("group") << "GroupBox1" << QRect(20, 87, 485, 152) << false
                           << "Email Settings for this Patient"
                           << "";
    QTest::newRow("e-mail switch")
        << "emailOK" << QRect(40, 113, 445, 20) << true
        << "Allow email regarding this patient to be sent to doctors and planners"
        << "When checked, doctors and planners will receive email regarding this patient's "
           "treatment progress and upcoming course changes. Patient email is enabled by "
           "default.";
    QTest::newRow("copy list label") << "StaticText5" << QRect(40, 141, 334, 20) << true
                                     << "When emailing the doctor, send cc notifications to:"
                                     << "";
    QTest::newRow("copy list")
        << "EmailCC" << QRect(40, 165, 445, 52) << true << ""
        << "Other persons to cc when email regarding this patient is sent to their doctor.";
    QTest::newRow("Default") << "DefaultBtn" << QRect(20, 258, 80, 20) << false << "Default"
                             << "Clears all the fields.";
    QTest::newRow("Cancel") << "CancelBtn" << QRect(333, 258, 80, 20) << false << "Cancel"
                            << "Undoes changes and exits.";
    QTest::newRow("OK") << "OKBtn" << QRect(425, 258, 80, 20) << false << "OK"
                        << "Keeps changes and exits.";
}

// Looks one control up by its object name and compares its place, parent, caption, tool tip and
// font with the row.
void TestPatientInfo::controlsAtTheirPlaces()
{
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    QFETCH(bool, inGroup);
    QFETCH(QString, caption);
    QFETCH(QString, tip);
    QRect shownRect;
    QString parentName, shownCaption, shownTip;
    QFont font;
    QVERIFY(runDialog([&](PatientWndw *d) {
        QWidget *w = d->findChild<QWidget *>(name);
        // A missing control leaves the locals at their defaults, so the test fails on the
        // rectangle comparison below and does not crash here.
        if (w) {
            shownRect = windowRect(w);
            parentName = w->parentWidget()->objectName();
            shownTip = w->toolTip();
            font = w->font();
            if (auto *l = qobject_cast<QLabel *>(w))
                shownCaption = l->text();
            else if (auto *b = qobject_cast<QAbstractButton *>(w))
                shownCaption = b->text();
            else if (auto *g = qobject_cast<QGroupBox *>(w))
                shownCaption = g->title();
            // A field shows the record, not a caption of its own.
        }
        click(d, "OKBtn");
    }));
    QCOMPARE(shownRect, rect);
    // The parent is checked as well as the place, because a control drawn over the group box
    // without belonging to it would have the same window rectangle.
    QCOMPARE(parentName, inGroup ? QStringLiteral("GroupBox1") : QStringLiteral("PatientWndw"));
    QCOMPARE(shownCaption, caption);
    QCOMPARE(shownTip, tip);
    // pixelSize() gives -1 for a font whose size was set in points, so this also requires the size
    // to be set in pixels, independent of the screen's resolution.
    QCOMPARE(font.pixelSize(), 12);
    QVERIFY(!font.bold() && !font.italic() && !font.underline());
}

// Measures each caption in its own font and lists the controls whose text is wider than the room
// they have, so one run names all the clipped ones.
void TestPatientInfo::captionsFitTheirControls()
{
    QStringList clipped;
    QString family;
    QVERIFY(runDialog([&](PatientWndw *d) {
        for (QLabel *l : d->findChildren<QLabel *>())
            if (QFontMetrics(l->font()).horizontalAdvance(l->text()) > l->width())
                clipped << l->objectName();
        for (QAbstractButton *b : d->findChildren<QAbstractButton *>()) {
            // A check box's caption follows its indicator and spacing.
            const int room = qobject_cast<QCheckBox *>(b) ? b->width() - 20 : b->width() - 8;
            if (QFontMetrics(b->font()).horizontalAdvance(b->text()) > room)
                clipped << b->objectName();
            // The size hint comes from the style and covers the real indicator and spacing, so it
            // catches a style that needs more than the 20 pixels allowed above.
            if (b->sizeHint().width() > b->width() && qobject_cast<QCheckBox *>(b))
                clipped << b->objectName() + QStringLiteral(" (size hint)");
        }
        auto *group = d->control<QGroupBox>("GroupBox1");
        if (QFontMetrics(group->font()).horizontalAdvance(group->title()) > group->width() - 20)
            clipped << group->objectName();
        // QFontInfo tells which font is really used after substitution, while QFont would only
        // repeat the family asked for. With another font the widths measured above would say
        // little about the layout.
        family = QFontInfo(d->control<QCheckBox>("emailOK")->font()).family();
        d->grab().save(picturePath(QStringLiteral("kalvora-patient-info.png")));
        click(d, "OKBtn");
    }));
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char(' '))));
    // The fixed layout is measured in the application's font.
    QCOMPARE(family, QStringLiteral("Liberation Sans"));
}

// Notes which control has the focus, then presses Tab, and repeats. Seven controls take the focus,
// so the eighth entry has to be the first one again, which shows that the order closes into a
// ring. If the focus is lost the loop stops early and the shorter list fails the comparison.
void TestPatientInfo::keyboardOrder()
{
    QStringList order;
    QVERIFY(runDialog([&](PatientWndw *d) {
        for (int i = 0; i < 8 && QApplication::focusWidget(); ++i) {
            order << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        click(d, "OKBtn");
    }));
    // The group's members first (in the group's order), then the window's; labels take none.
    QCOMPARE(order,
             QStringList({"EmailCC", "emailOK", "OKBtn", "CancelBtn", "DefaultBtn", "Stage",
                          "Protocol", "EmailCC"}));
    // Moving through the controls changed nothing.
    compareRecord(kOpening);
}

// Checks both links from a caption to its field: the buddy, which a label's shortcut would focus,
// and the accessible name, which screen readers announce. The names are expected to equal the
// label captions, colon included.
void TestPatientInfo::labelsNameTheirFields()
{
    QStringList names;
    QVERIFY(runDialog([&](PatientWndw *d) {
        for (const char *field : {"Stage", "Protocol", "EmailCC"})
            names << d->control<QWidget>(field)->accessibleName();
        QCOMPARE(d->control<QLabel>("StaticText1")->buddy(), d->control<QWidget>("Stage"));
        QCOMPARE(d->control<QLabel>("StaticText3")->buddy(), d->control<QWidget>("Protocol"));
        QCOMPARE(d->control<QLabel>("StaticText5")->buddy(), d->control<QWidget>("EmailCC"));
        click(d, "OKBtn");
    }));
    QCOMPARE(names,
             QStringList({"Disease stage:", "Tx protocol:",
                          "When emailing the doctor, send cc notifications to:"}));
}

void TestPatientInfo::openingShowsTheRecordAndWritesNothing_data()
{
    QTest::addColumn<bool>("emailOK");
    // The box is unchecked as laid out: setting it on raises its action, setting it off not.
    QTest::newRow("e-mail allowed") << true;
    QTest::newRow("e-mail refused") << false;
}

// The record is compared twice: as soon as the dialog is up, which catches a write made while the
// controls are being filled, and again after OK with nothing typed.
void TestPatientInfo::openingShowsTheRecordAndWritesNothing()
{
    QFETCH(bool, emailOK);
    Record opening = kOpening;
    opening.emailOK = emailOK;
    setRecord(opening);
    Record whileOpen;
    QStringList shown;
    // Starts as the opposite of the expected value, so the comparison below can pass only if the
    // box was really read.
    bool checked = !emailOK;
    QVERIFY(runDialog([&](PatientWndw *d) {
        whileOpen = record();
        for (const char *field : {"Stage", "Protocol", "EmailCC"})
            shown << shownText(d->control<QWidget>(field));
        checked = d->control<QCheckBox>("emailOK")->isChecked();
        click(d, "OKBtn");
    }));
    QCOMPARE(whileOpen.stage, opening.stage);
    QCOMPARE(whileOpen.protocol, opening.protocol);
    QCOMPARE(whileOpen.emailcc, opening.emailcc);
    QCOMPARE(whileOpen.emailOK, opening.emailOK);
    QCOMPARE(shown, QStringList({opening.stage, opening.protocol, opening.emailcc}));
    QCOMPARE(checked, emailOK);
    compareRecord(opening);
}

void TestPatientInfo::everyKeystrokeIsCopied_data()
{
    QTest::addColumn<QString>("field");
    QTest::newRow("stage") << "Stage";
    QTest::newRow("protocol") << "Protocol";
    QTest::newRow("copy list") << "EmailCC";
}

// The record has to follow the field after each key, not just when the dialog closes. Comparing
// only at the end would miss a copy that lags one key behind.
void TestPatientInfo::everyKeystrokeIsCopied()
{
    QFETCH(QString, field);
    // A reference into the global record, so each read in the loop below sees the field as it is
    // at that moment.
    QString &value = field == QLatin1String("Stage") ? Module1::gPatient.stage
        : field == QLatin1String("Protocol")         ? Module1::gPatient.protocol
                                                     : Module1::gPatient.emailcc;
    QStringList stored, expected;
    QVERIFY(runDialog([&](PatientWndw *d) {
        QWidget *w = d->control<QWidget>(qPrintable(field));
        w->setFocus();
        QTest::keyClick(w, Qt::Key_End, Qt::ControlModifier);
        // Added at the end of the text, the keys give the endings x, xy, x and xz. Backspace is
        // included because a deletion must reach the record just as an insertion does.
        for (const char *key : {"x", "y", "\b", "z"}) {
            if (QByteArray(key) == "\b")
                QTest::keyClick(w, Qt::Key_Backspace);
            else
                QTest::keyClicks(w, QString::fromLatin1(key));
            stored << value;
            expected << shownText(w);
        }
        click(d, "OKBtn");
    }));
    QCOMPARE(stored, expected);
    QVERIFY(value.endsWith(QLatin1String("xz")));
}

void TestPatientInfo::composedTextIsCopied_data()
{
    everyKeystrokeIsCopied_data();
}

// Covers text that reaches a field without key events. A dialog that copied its fields on key
// presses alone would show the letter and leave the record without it.
void TestPatientInfo::composedTextIsCopied()
{
    QFETCH(QString, field);
    QString shown;
    QVERIFY(runDialog([&](PatientWndw *d) {
        QWidget *w = d->control<QWidget>(qPrintable(field));
        w->setFocus();
        // The caret put at the end without a key, so that no key press came before.
        if (auto *line = qobject_cast<QLineEdit *>(w))
            line->end(false);
        else
            qobject_cast<QPlainTextEdit *>(w)->moveCursor(QTextCursor::End);
        // An accented letter from an input method arrives without a key press.
        QInputMethodEvent composed;
        composed.setCommitString(QStringLiteral("\u00e9"));
        QCoreApplication::sendEvent(w, &composed);
        shown = shownText(w);
        click(d, "OKBtn");
    }));
    QVERIFY(shown.endsWith(QStringLiteral("\u00e9")));
    const Record now = record();
    const QString stored = field == QLatin1String("Stage") ? now.stage
        : field == QLatin1String("Protocol")               ? now.protocol
                                                           : now.emailcc;
    QCOMPARE(stored, shown);
}

// Each row lists the steps and then the four values the record must hold afterwards. Rows ending
// in Cancel or Escape expect the opening values in all four, whatever was changed before, Default
// included. Default itself means three empty texts and e-mail allowed, the opposite of the opening
// value false.
void TestPatientInfo::closingWith_data()
{
    // Steps: "Field=text" selects the field's text and types text; "check" clicks the e-mail
    // switch; "OK", "Cancel", "Default" click the button; "Escape" and "Return" press the key
    // in the stage field.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("stage");
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QString>("emailcc");
    QTest::addColumn<bool>("emailOK");
    const Record &o = kOpening;
    QTest::newRow("OK without typing")
        << QStringList {"OK"} << o.stage << o.protocol << o.emailcc << o.emailOK;
    QTest::newRow("typing, then OK keeps it")
        << QStringList {"Stage=IIIA", "Protocol=NRG-HN001", "EmailCC=a@x.org", "OK"} << "IIIA"
        << "NRG-HN001"
        << "a@x.org" << o.emailOK;
    QTest::newRow("Return is OK") << QStringList {"Stage=IV", "Return"} << "IV" << o.protocol
                                  << o.emailcc << o.emailOK;
    QTest::newRow("stage typed, then Cancel restores")
        << QStringList {"Stage=IIIA", "Cancel"} << o.stage << o.protocol << o.emailcc << o.emailOK;
    QTest::newRow("all four changed, then Cancel restores all")
        << QStringList {"Stage=IIIA", "Protocol=P2", "EmailCC=a@x.org\nb@y.org", "check", "Cancel"}
        << o.stage << o.protocol << o.emailcc << o.emailOK;
    QTest::newRow("all four changed, then Escape restores all")
        << QStringList {"Stage=IIIA", "Protocol=P2", "EmailCC=a@x.org", "check", "Escape"}
        << o.stage << o.protocol << o.emailcc << o.emailOK;
    QTest::newRow("Default, then Cancel restores")
        << QStringList {"Default", "Cancel"} << o.stage << o.protocol << o.emailcc << o.emailOK;
    QTest::newRow("Default, typing, then Cancel restores")
        << QStringList {"Default", "Stage=II", "check", "Cancel"} << o.stage << o.protocol
        << o.emailcc << o.emailOK;
    QTest::newRow("Default, then OK empties and allows e-mail")
        << QStringList {"Stage=IIIA", "Default", "OK"} << ""
        << ""
        << "" << true;
    QTest::newRow("Default, then typing is kept by OK")
        << QStringList {"Default", "Stage=II", "OK"} << "II"
        << ""
        << "" << true;
    QTest::newRow("switch clicked once")
        << QStringList {"check", "OK"} << o.stage << o.protocol << o.emailcc << !o.emailOK;
    QTest::newRow("switch clicked twice")
        << QStringList {"check", "check", "OK"} << o.stage << o.protocol << o.emailcc << o.emailOK;
    QTest::newRow("field emptied")
        << QStringList {"Protocol=", "OK"} << o.stage << "" << o.emailcc << o.emailOK;
}

// Plays the row's steps in order. A closing step belongs at the end of the row, since the controls
// are no longer on screen after it.
void TestPatientInfo::closingWith()
{
    QFETCH(QStringList, steps);
    QStringList mismatches; // after each step: the switch must show the record
    QVERIFY(runDialog([&](PatientWndw *d) {
        for (const QString &step : steps) {
            const qsizetype eq = step.indexOf(QLatin1Char('='));
            // For "Stage=IIIA" the sign is at index 5: left(5) names the field and mid(6) is the
            // text. "Protocol=" gives an empty text, which typeText() turns into Backspace.
            if (eq > 0) {
                typeText(d->control<QWidget>(qPrintable(step.left(eq))), step.mid(eq + 1));
            } else if (step == QLatin1String("check")) {
                QCheckBox *box = d->control<QCheckBox>("emailOK");
                // Clicks near the left edge, on the indicator, at half the box's height.
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
            } else if (step == QLatin1String("Escape") || step == QLatin1String("Return")) {
                QWidget *stage = d->control<QWidget>("Stage");
                stage->setFocus();
                QTest::keyClick(stage,
                                step == QLatin1String("Escape") ? Qt::Key_Escape : Qt::Key_Return);
            } else {
                // What remains is a button name without its ending: "Cancel" becomes "CancelBtn".
                click(d, qPrintable(step + QStringLiteral("Btn")));
            }
            // The switch and the record are compared only while the dialog is up. A closing step
            // hides it, and Cancel may then restore the record without bringing the box along.
            if (d->isVisible()
                && d->control<QCheckBox>("emailOK")->isChecked() != Module1::gPatient.emailOK)
                mismatches << step;
        }
    }));
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(QLatin1Char(' '))));
    QTEST(Module1::gPatient.stage, "stage");
    QTEST(Module1::gPatient.protocol, "protocol");
    QTEST(Module1::gPatient.emailcc, "emailcc");
    QTEST(Module1::gPatient.emailOK, "emailOK");
}

// Each line break starts a new text block, so the two breaks typed here make three blocks. The
// second opening fills the list from the record, which shows that the breaks survive the way back
// too.
void TestPatientInfo::copyListKeepsItsLineBreaks()
{
    int lines = 0;
    QVERIFY(runDialog([&](PatientWndw *d) {
        auto *list = d->control<QPlainTextEdit>("EmailCC");
        typeText(list, QStringLiteral("a@x.org,\nb@y.org\nc@z.org"));
        lines = list->blockCount();
        click(d, "OKBtn");
    }));
    QCOMPARE(lines, 3);
    QCOMPARE(Module1::gPatient.emailcc, QStringLiteral("a@x.org,\nb@y.org\nc@z.org"));
    // Shown again over its lines at the next opening.
    QVERIFY(runDialog([&](PatientWndw *d) {
        lines = d->control<QPlainTextEdit>("EmailCC")->blockCount();
        click(d, "OKBtn");
    }));
    QCOMPARE(lines, 3);
}

// A multi-line editor normally inserts a tab character on Tab. Here the key must move the focus to
// the switch and leave the list's text as it was.
void TestPatientInfo::tabLeavesTheCopyList()
{
    QString focusAfter;
    QVERIFY(runDialog([&](PatientWndw *d) {
        auto *list = d->control<QPlainTextEdit>("EmailCC");
        list->setFocus();
        QTest::keyClick(list, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(list, Qt::Key_Tab);
        focusAfter = QApplication::focusWidget()->objectName();
        click(d, "OKBtn");
    }));
    QCOMPARE(focusAfter, QStringLiteral("emailOK"));
    QCOMPARE(Module1::gPatient.emailcc, kOpening.emailcc);
}

// Default has to set both the record and the box to true, even after a press that was given up
// half way. The record starts at false, so neither can be right by accident.
void TestPatientInfo::pressWithoutClickLeavesTheSwitchToDefault()
{
    bool checked = false;
    QVERIFY(runDialog([&](PatientWndw *d) {
        // Pressed, then released away from the box: no click, but the press marked it.
        QCheckBox *box = d->control<QCheckBox>("emailOK");
        QTest::mousePress(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        // At y = -60 the release lies above the box, so Qt does not count it as a click and the
        // record must still hold the opening value.
        QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(8, -60));
        QCOMPARE(Module1::gPatient.emailOK, kOpening.emailOK);
        click(d, "DefaultBtn");
        checked = box->isChecked();
        click(d, "OKBtn");
    }));
    QVERIFY(Module1::gPatient.emailOK);
    QVERIFY(checked);
}

// Both presses have to count: the record goes from false to true and back to false. If the double
// click were swallowed, box and record would both stay at true.
void TestPatientInfo::quickPairOnTheSwitchIsTwoClicks()
{
    bool shown = false;
    bool stored = false;
    QVERIFY(runDialog([&](PatientWndw *d) {
        // The second press of the pair comes as a double click.
        QCheckBox *box = d->control<QCheckBox>("emailOK");
        QuickClicks::pair(box, Qt::NoModifier, QPoint(8, box->height() / 2));
        shown = box->isChecked();
        stored = Module1::gPatient.emailOK;
        click(d, "OKBtn");
    }));
    QCOMPARE(stored, kOpening.emailOK);
    QCOMPARE(shown, kOpening.emailOK);
    QCOMPARE(Module1::gPatient.emailOK, kOpening.emailOK);
}

// A QLineEdit holds at most 32767 characters unless told otherwise, and 40000 is beyond that.
// Opening the dialog writes nothing, so the x typed at the end is what makes the field's text go
// back to the record; a shortened field would then cut the stored text as well.
void TestPatientInfo::longTextKeptWhole()
{
    const QString longStage(40000, QLatin1Char('s'));
    Module1::gPatient.stage = longStage;
    QVERIFY(runDialog([&](PatientWndw *d) {
        QWidget *stage = d->control<QWidget>("Stage");
        stage->setFocus();
        QTest::keyClick(stage, Qt::Key_End);
        QTest::keyClicks(stage, QStringLiteral("x"));
        click(d, "OKBtn");
    }));
    QCOMPARE(Module1::gPatient.stage, longStage + QLatin1Char('x'));
}

// The last column is how many more validation runs the preview should have made once the dialog
// has closed. Cancel is expected to refresh just as OK does, and a hidden preview not at all.
void TestPatientInfo::closingRefreshesThePreview_data()
{
    QTest::addColumn<int>("document");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("refreshes");
    QTest::newRow("patient list, OK")
        << int(Printing::kPatientDatabaseDocument) << true << "OK" << 1;
    QTest::newRow("patient list, Cancel")
        << int(Printing::kPatientDatabaseDocument) << true << "Cancel" << 1;
    QTest::newRow("plan report") << int(Printing::kPlanReportDocument) << true << "OK" << 1;
    // The graphs page's header names the patient.
    QTest::newRow("graphs page") << int(Printing::kGraphsDocument) << true << "OK" << 1;
    QTest::newRow("preview hidden")
        << int(Printing::kPatientDatabaseDocument) << false << "OK" << 0;
}

// Counts refreshes as the difference in validateRuns(), since the preview is shared and its
// counter keeps what earlier rows added.
void TestPatientInfo::closingRefreshesThePreview()
{
    QFETCH(int, document);
    QFETCH(bool, visible);
    QFETCH(QString, button);
    QFETCH(int, refreshes);
    PreviewWndw *preview = PreviewWndw::instance();
    Module1::gWhichPreview = document;
    preview->setVisible(visible);
    const int before = preview->validateRuns();
    // Minus one cannot be mistaken for a real count if the lambda does not get as far as setting
    // it.
    int whileOpen = -1;
    QVERIFY(runDialog([&](PatientWndw *d) {
        typeText(d->control<QWidget>("Stage"), QStringLiteral("II"));
        whileOpen = preview->validateRuns();
        click(d, qPrintable(button + QStringLiteral("Btn")));
    }));
    QCOMPARE(whileOpen, before); // typing refreshes nothing
    QCOMPARE(preview->validateRuns(), before + refreshes);
    // Puts the shared windows back for the tests that follow: the preview hidden, its document
    // choice reset, and the plan window active again, since showing the preview may have taken
    // activation away.
    preview->hide();
    Module1::gWhichPreview = Printing::kPlanReportDocument;
    KLVWndw::instance()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(KLVWndw::instance()));
}

// A round trip through a saved plan file.
void TestPatientInfo::valuesReachTheDocument()
{
    QVERIFY(runDialog([&](PatientWndw *d) {
        typeText(d->control<QWidget>("Stage"), QStringLiteral("pT1c pN0"));
        typeText(d->control<QWidget>("Protocol"), QStringLiteral("FAST-Forward"));
        typeText(d->control<QWidget>("EmailCC"), QStringLiteral("a@x.org,\nb@y.org"));
        click(d, "OKBtn");
    }));
    const QString path = m_dir.filePath(QStringLiteral("info.klv"));
    QVERIFY(Module1::SaveKLVFile(path));
    // Empties the record in memory, so the values compared below can only have come from the file.
    // The expected false is the opening value of the switch, which these steps did not touch.
    Module1::gPatient.Init();
    QVERIFY(KLVWndw::instance()->OpenFile(path));
    compareRecord({QStringLiteral("pT1c pN0"), QStringLiteral("FAST-Forward"),
                   QStringLiteral("a@x.org,\nb@y.org"), false});
    // The e-mail switch travels too, either way.
    QVERIFY(runDialog([&](PatientWndw *d) {
        QCheckBox *box = d->control<QCheckBox>("emailOK");
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        click(d, "OKBtn");
    }));
    QVERIFY(Module1::SaveKLVFile(path));
    // The click turned the switch on and the file was saved that way. Setting it off in memory
    // first means that true afterwards must have been read from the file.
    Module1::gPatient.emailOK = false;
    QVERIFY(KLVWndw::instance()->OpenFile(path));
    QVERIFY(Module1::gPatient.emailOK);
    // Neither saving nor opening may have raised a message; init() emptied the history before this
    // test.
    QVERIFY(Msg::history().isEmpty());
}

// Cancel puts back what the dialog remembers from its opening. If another plan is loaded while it
// is open, those remembered values belong to the earlier patient, and restoring them would write
// one patient's data into another's record.
void TestPatientInfo::planOpenedElsewhereMeanwhileIsNotOverwritten()
{
    // Another patient's plan, as the patient database window would open it.
    const Record other = {QStringLiteral("T1 N0"), QStringLiteral("CHHiP"),
                          QStringLiteral("gp@example.org"), true};
    Module1::gPatient.name = QStringLiteral("Other, Patient");
    setRecord(other);
    const QString path = m_dir.filePath(QStringLiteral("other.klv"));
    QVERIFY(Module1::SaveKLVFile(path));
    Module1::gPatient.name = QStringLiteral("First, Patient");
    setRecord(kOpening);
    QString shownAfter;
    QVERIFY(runDialog([&](PatientWndw *d) {
        typeText(d->control<QWidget>("Stage"), QStringLiteral("IIIA"));
        // Only the plan window is blocked: another window opens a plan meanwhile.
        QWidget *elsewhere = CalendarWndw::instance();
        elsewhere->show();
        elsewhere->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(elsewhere));
        QVERIFY(KLVWndw::instance()->OpenFile(path));
        elsewhere->hide();
        d->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(d));
        shownAfter = shownText(d->control<QWidget>("Stage"));
        click(d, "CancelBtn");
    }));
    // The open dialog must show the newly loaded stage and neither the typed IIIA nor the first
    // patient's text.
    QCOMPARE(shownAfter, other.stage);
    QCOMPARE(Module1::gPatient.name, QStringLiteral("Other, Patient"));
    compareRecord(other);
}

void TestPatientInfo::valuesReachTheDatabaseRow_data()
{
    addEngineRows();
}

// Stores the edited record through the engine named by the row and reads the columns back. The
// apostrophes in the name and in the stage text would break an SQL statement put together without
// quoting, so they have to come back unchanged.
void TestPatientInfo::valuesReachTheDatabaseRow()
{
    QFETCH(QString, engine);
    m_db.installMessages();
    USE_ENGINE(m_db, engine);
    Module1::gPatient.name = QStringLiteral("O'Brien, Ann");
    Module1::gPatient.emailOK = true; // the click below refuses it: not the row's default
    QVERIFY(runDialog([&](PatientWndw *d) {
        typeText(d->control<QWidget>("Stage"), QStringLiteral("T3 N1 'c'"));
        typeText(d->control<QWidget>("Protocol"), QStringLiteral("RTOG 9413"));
        typeText(d->control<QWidget>("EmailCC"), QStringLiteral("a@x.org\nb@y.org"));
        QCheckBox *box = d->control<QCheckBox>("emailOK");
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        click(d, "OKBtn");
    }));
    // The row is built from the record in memory after the dialog has closed, and checked before
    // it is dereferenced, since RowFromPlan() may return nothing.
    const std::optional<PlanRows::PatientRow> row = PlanRows::RowFromPlan(QDate(2026, 3, 2));
    QVERIFY(row);
    QVERIFY(PlanRows::StoreRow(*row));
    // The query has no WHERE clause, so it counts on the table holding just the row stored above.
    auto column = [](const char *name) {
        return DatabaseFixture::value(QStringLiteral("SELECT ") + QLatin1String(name)
                                      + QStringLiteral(" FROM Patients"));
    };
    QCOMPARE(column("Stage").toString(), QStringLiteral("T3 N1 'c'"));
    QCOMPARE(column("Protocol").toString(), QStringLiteral("RTOG 9413"));
    QCOMPARE(column("EmailCC").toString(), QStringLiteral("a@x.org\nb@y.org"));
    QCOMPARE(column("EmailOK").toBool(), false);
    QVERIFY2(m_db.messages.isEmpty(), qPrintable(m_db.messages.join(QLatin1Char('|'))));
    // The database is released first, then the fixture's message handling gives way to this
    // class's own answers.
    m_db.finish();
    installAnswers();
}

// The Q_OBJECT class is defined in a source file and not in a header, so its generated moc code
// has to be included below. Without it the class would lack its meta-object and fail to link.
KALVORA_TEST(TestPatientInfo)
#include "tst_patient_info.moc"
