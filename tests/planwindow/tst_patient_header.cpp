/*
 * Runs Qt tests that send mouse and key events to one plan window and compare the widgets with the
 * globals in Module1. The window opens once and stays up for the whole run, so init() empties the
 * patients folder and calls DoNew() before each test row to give it a fresh start. Pop-up tests go
 * through pressArrow(), which queues its menu handling before it clicks and hands back the item
 * texts it saw. Several tests work the other way round: they set a global, call an Update method
 * and check that the widget shows the value while the global stays as it was.
 */
#include "common/StaffLists.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"

#include "app/App.h"
#include "files/KLVDocument.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "planwindow/KLVWndw.h"
#include "planwindow/PlanWindowDriver.h"
#include "widgets/SmallControls.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Maps a field's object name to the global behind it. The result is a reference, so a test can
// write through it and also see later stores by the window.
QString &globalFor(const QString &field)
{
    using namespace Module1;
    // Static, so the reference returned for an unknown name stays valid after the call.
    static QString none;
    if (field == QLatin1String("PatientName"))
        return gPatient.name;
    if (field == QLatin1String("PatientID"))
        return gPatient.ID;
    if (field == QLatin1String("PatientSite"))
        return gPatient.site;
    if (field == QLatin1String("PatientMisc"))
        return gPatient.misc;
    if (field == QLatin1String("PatientRevision"))
        return gPatient.revision;
    if (field == QLatin1String("DoctorName"))
        return gDoctorName;
    if (field == QLatin1String("ResidentName"))
        return gResidentName;
    if (field == QLatin1String("PlannerName"))
        return gPlannerName;
    return none;
}

// True only if the file opened and took every byte. An existing file is truncated, and f closes on
// return, so the file is complete on disk for the caller.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

// The patient header: patient fields and gender, staff fields, the recent-patients, site and
// staff pop-ups, driven as a user would.
class TestPatientHeader : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void typingStoresEveryKeystroke_data();
    void typingStoresEveryKeystroke();
    void textWrittenByCodeIsNotStored_data();
    void textWrittenByCodeIsNotStored();
    void genderButtonsStoreTheGender();
    void storedGenderShown_data();
    void storedGenderShown();
    void siteMenuWritesTheChosenSite_data();
    void siteMenuWritesTheChosenSite();
    void siteMenuHoldsTheWholeTable();
    void staffMenuShowsTheListAsStored_data();
    void staffMenuShowsTheListAsStored();
    void staffMenuFollowsAChangedList();
    void staffChoiceWithoutAPressDoesNothing();
    void recentMenuShowsTheTwentyNewest();
    void recentChoiceOpensTheDocument();
    void recentDocumentRemovedBeforeTheChoice();

private:
    static KLVWndw *w() { return KLVWndw::instance(); }
    // Presses arrow and, while its menu is up, notes the texts of the menu's items and picks
    // the item reached through path (item texts as shown; empty: close the menu).
    QStringList pressArrow(PopupArrow *arrow, const QStringList &path = {});
    // Searches the whole widget tree under the content by object name; null if nothing has that
    // name.
    QWidget *field(const QString &name) { return w()->content()->findChild<QWidget *>(name); }
    void makeDocuments(int count);

    QTemporaryDir m_patients;
    // Set by pressArrow(). It tells a menu without items from no menu at all, since both give an
    // empty list.
    bool m_menuShown = false;
};

void TestPatientHeader::initTestCase()
{
    QVERIFY(m_patients.isValid());
    QVERIFY(PlanWindowDriver::openWindow());
}

void TestPatientHeader::cleanupTestCase()
{
    PlanWindowDriver::closeWindow();
    Msg::setHandler(nullptr);
}

void TestPatientHeader::init()
{
    QDir dir(m_patients.path());
    // Removes the folder itself too, hence the mkpath() that follows. Documents left by one test
    // would otherwise show up in the next one's recent menu.
    QVERIFY(dir.removeRecursively());
    QVERIFY(dir.mkpath(m_patients.path()));
    Module1::gPrefs.patientsFolder = m_patients.path();
    Msg::clearHistory();
    w()->DoNew();
}

// Returns the top-level texts only; items of submenus reached through path are not added.
QStringList TestPatientHeader::pressArrow(PopupArrow *arrow, const QStringList &path)
{
    QStringList shown;
    m_menuShown = false;
    // Queued before the click, because a menu that runs its own event loop would keep mouseClick()
    // from returning. The timer then fires inside that loop.
    QTimer::singleShot(0, this, [this, &shown, path] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        m_menuShown = true;
        for (QAction *a : menu->actions())
            shown << a->text();
        if (path.isEmpty()) {
            menu->close();
            return;
        }
        // For {"Genitourinary", "Prostate"} the first step opens the submenu with Right and makes
        // it the current menu, and the second step presses Return on the item. If two items share
        // a text, the last one is taken.
        for (const QString &step : path) {
            QAction *item = nullptr;
            for (QAction *a : menu->actions())
                if (a->text() == step)
                    item = a;
            if (!item) {
                QApplication::activePopupWidget()->close();
                return;
            }
            menu->setActiveAction(item);
            if (item->menu()) {
                QTest::keyClick(menu, Qt::Key_Right);
                menu = item->menu();
            } else {
                QTest::keyClick(menu, Qt::Key_Return);
            }
        }
        // A path that stops at a submenu leaves menus open.
        while (QWidget *open = QApplication::activePopupWidget())
            open->close();
    });
    QTest::mouseClick(arrow, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // Lets the timer fire even if the click opened no menu. The lambda holds shown by reference,
    // so it must have run before this method returns.
    QCoreApplication::processEvents();
    return shown;
}

// Saves the current model state count times, as P00.klv, P01.klv and so on. Whatever the documents
// should contain must be set before the call.
void TestPatientHeader::makeDocuments(int count)
{
    // Starting count days back keeps every file time in the past. With count 3, P00 gets base plus
    // 3 hours, P01 plus 2 and P02 plus 1, so a file written afterwards is newer than all of them.
    const QDateTime base = QDateTime::currentDateTime().addDays(-count);
    for (int i = 0; i < count; ++i) {
        const QString path
            = QDir(m_patients.path())
                  .filePath(QStringLiteral("P%1.klv").arg(i, 2, 10, QLatin1Char('0')));
        QVERIFY(Module1::SaveKLVFile(path));
        // Newest is not the last by name: P00 is the newest.
        QFile f(path);
        // ReadWrite keeps the saved contents, where WriteOnly alone would truncate them. The file
        // must be open for setFileTime() to work.
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(base.addSecs(3600 * (count - i)), QFileDevice::FileModificationTime));
        f.close();
    }
}

void TestPatientHeader::typingStoresEveryKeystroke_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("patient name") << "PatientName";
    QTest::newRow("patient ID") << "PatientID";
    QTest::newRow("treatment site") << "PatientSite";
    QTest::newRow("misc") << "PatientMisc";
    QTest::newRow("version") << "PatientRevision";
    QTest::newRow("doctor") << "DoctorName";
    QTest::newRow("resident") << "ResidentName";
    QTest::newRow("planner") << "PlannerName";
}

void TestPatientHeader::typingStoresEveryKeystroke()
{
    QFETCH(QString, name);
    auto *edit = qobject_cast<QLineEdit *>(field(name));
    QVERIFY(edit);
    QString &global = globalFor(name);
    // Outer spaces, an apostrophe and an ampersand: characters that trimming or escaping would
    // change.
    const QString typed = QStringLiteral(" O'Neil & Co ");
    // Comparing after each key shows that the store does not wait for Return or a loss of focus.
    for (int i = 0; i < typed.size(); ++i) {
        QTest::keyClick(edit, typed.at(i).toLatin1());
        QCOMPARE(global, typed.left(i + 1)); // no trimming
    }
    // Clears the field in a single edit, so the empty text has to be stored like any other.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(global, QString());
}

void TestPatientHeader::textWrittenByCodeIsNotStored_data()
{
    typingStoresEveryKeystroke_data();
}

void TestPatientHeader::textWrittenByCodeIsNotStored()
{
    QFETCH(QString, name);
    auto *edit = qobject_cast<QLineEdit *>(field(name));
    QString &global = globalFor(name);
    global = QStringLiteral("Stored");
    // setText() emits textChanged but not textEdited, so a store tied to textChanged would replace
    // "Stored" here.
    edit->setText(QStringLiteral("Written by code"));
    QCOMPARE(global, QStringLiteral("Stored"));
    // The display operations put the stored text back without a store.
    w()->UpdateName();
    // All eight updates run for every row. One refreshes the row's own field, and the others must
    // leave it alone.
    w()->UpdateID();
    w()->UpdateSite();
    w()->UpdateMisc();
    w()->UpdateRevision();
    w()->UpdateDoctorName();
    w()->UpdateResidentName();
    w()->UpdatePlannerName();
    QCOMPARE(edit->text(), QStringLiteral("Stored"));
    QCOMPARE(global, QStringLiteral("Stored"));
}

void TestPatientHeader::genderButtonsStoreTheGender()
{
    QTest::mouseClick(w()->PatientFemaleBtn(), Qt::LeftButton);
    QCOMPARE(Module1::gPatient.gender, QStringLiteral("F"));
    QVERIFY(w()->PatientFemaleBtn()->isChecked());
    QVERIFY(!w()->PatientMaleBtn()->isChecked());
    QTest::mouseClick(w()->PatientMaleBtn(), Qt::LeftButton);
    QCOMPARE(Module1::gPatient.gender, QStringLiteral("M"));
    QVERIFY(w()->PatientMaleBtn()->isChecked());
    // Set from code: no store.
    w()->PatientFemaleBtn()->click();
    // Still the M from the mouse click, although the female button was clicked from code in
    // between.
    QCOMPARE(Module1::gPatient.gender, QStringLiteral("M"));
}

void TestPatientHeader::storedGenderShown_data()
{
    QTest::addColumn<QString>("gender");
    QTest::addColumn<bool>("male");
    QTest::newRow("M") << "M" << true;
    QTest::newRow("m") << "m" << true;
    QTest::newRow("word Male") << "Male" << true;
    QTest::newRow("word male") << "male" << true;
    QTest::newRow("F") << "F" << false;
    // No gender, or an unknown one, shows as female; neither state leaves both buttons off.
    QTest::newRow("empty") << "" << false;
    QTest::newRow("other text") << "x" << false;
}

void TestPatientHeader::storedGenderShown()
{
    QFETCH(QString, gender);
    QFETCH(bool, male);
    // Each value is shown after M and again after F, so a row cannot pass just because the right
    // button was already on. For "x" the first pass has to switch from male to female.
    for (const QString &before : {QStringLiteral("M"), QStringLiteral("F")}) {
        Module1::gPatient.gender = before;
        w()->UpdateGender();
        Module1::gPatient.gender = gender;
        w()->UpdateGender();
        QCOMPARE(w()->PatientMaleBtn()->isChecked(), male);
        QCOMPARE(w()->PatientFemaleBtn()->isChecked(), !male);
        // Showing the value must not normalise it: "male" stays "male" and does not become "M".
        QCOMPARE(Module1::gPatient.gender, gender);
    }
}

void TestPatientHeader::siteMenuWritesTheChosenSite_data()
{
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QString>("site");
    QTest::newRow("submenu item") << QStringList {"Genitourinary", "Prostate"} << "Prostate";
    QTest::newRow("apostrophe") << QStringList {"Lymphomas", "Hodgkin's Disease"}
                                << "Hodgkin's Disease";
    // An item without a submenu, so the path has one step and Return is pressed in the first menu.
    QTest::newRow("top-level choice") << QStringList {"Breast"} << "Breast";
}

void TestPatientHeader::siteMenuWritesTheChosenSite()
{
    QFETCH(QStringList, path);
    QFETCH(QString, site);
    Module1::gPatient.name = QStringLiteral("Kept");
    pressArrow(w()->PatientSitePopup(), path);
    QCOMPARE(w()->PatientSite()->text(), site);
    QCOMPARE(Module1::gPatient.site, site);
    QCOMPARE(Module1::gPatient.name, QStringLiteral("Kept"));
    // Both flags must be down again once the choice has been carried out.
    QVERIFY(!w()->sitePopupDirty);
    QVERIFY(!w()->patientSiteDirty);
}

// Fills a menu directly, without a press, and counts two levels: the top entries and the items of
// their submenus.
void TestPatientHeader::siteMenuHoldsTheWholeTable()
{
    QMenu menu;
    QVERIFY(w()->PatientSitePopup_ConstructContextualMenu(&menu));
    QCOMPARE(menu.actions().size(), 11);
    int choices = 0;
    QStringList plain;
    for (QAction *a : menu.actions()) {
        if (a->menu()) {
            choices += int(a->menu()->actions().size());
        } else {
            plain << a->text();
            ++choices;
        }
    }
    QCOMPARE(plain, QStringList {"Breast"});
    // Breast counts as one choice, so the ten submenus hold the other 52.
    QCOMPARE(choices, 53);
}

void TestPatientHeader::staffMenuShowsTheListAsStored_data()
{
    QTest::addColumn<QString>("arrow");
    QTest::addColumn<QString>("field");
    QTest::newRow("doctor") << "DoctorPopupArrow"
                            << "DoctorName";
    QTest::newRow("resident") << "ResidentPopupArrow"
                              << "ResidentName";
    QTest::newRow("planner") << "UserPopupArrow"
                             << "PlannerName";
}

void TestPatientHeader::staffMenuShowsTheListAsStored()
{
    QFETCH(QString, arrow);
    QFETCH(QString, field);
    // Unsorted, a duplicate, an ampersand.
    const PersonsListClass list = staffListOf({"Zed", "Smith & Jones", "Adams", "Zed", "Dr. Ng"});
    // All three lists are the same, so each row can expect the same texts; the field checks at the
    // end tell the rows apart.
    Module1::gDoctors = Module1::gResidents = Module1::gPlanners = list;
    // this-> is needed because the fetched QString field hides the method of that name.
    auto *popup = qobject_cast<PopupArrow *>(this->field(arrow));
    QVERIFY(popup);
    // A single ampersand in a menu text marks a shortcut key, so the item shows it doubled. The
    // field and the global must get the name with one ampersand.
    const QStringList shown = pressArrow(popup, {"Smith && Jones"});
    QVERIFY(m_menuShown);
    // Stored order is kept and "Zed" appears twice. The extra parentheses keep the commas in the
    // braces from splitting the macro's arguments.
    QCOMPARE(shown, (QStringList {"Zed", "Smith && Jones", "Adams", "Zed", "Dr. Ng"}));
    QCOMPARE(qobject_cast<QLineEdit *>(this->field(field))->text(),
             QStringLiteral("Smith & Jones"));
    QCOMPARE(globalFor(field), QStringLiteral("Smith & Jones"));
}

void TestPatientHeader::staffMenuFollowsAChangedList()
{
    // The list is replaced between presses, so a menu filled once and reused would still show
    // "First".
    Module1::gDoctors = staffListOf({"First"});
    QCOMPARE(pressArrow(w()->DoctorPopupArrow()), QStringList {"First"});
    Module1::gDoctors = staffListOf({"Second", "Third"});
    QCOMPARE(pressArrow(w()->DoctorPopupArrow()), (QStringList {"Second", "Third"}));
    // An empty list: nothing to choose, the field is still typed into.
    Module1::gDoctors = staffListOf({});
    QCOMPARE(pressArrow(w()->DoctorPopupArrow()), QStringList());
    QTest::keyClicks(w()->DoctorName(), QStringLiteral("Typed"));
    QCOMPARE(Module1::gDoctorName, QStringLiteral("Typed"));
}

void TestPatientHeader::staffChoiceWithoutAPressDoesNothing()
{
    Module1::gDoctorName = QStringLiteral("Before");
    w()->UpdateDoctorName();
    QMenu menu;
    w()->DoctorPopupArrow_ConstructContextualMenu(&menu);
    QAction item(QStringLiteral("Keyboard"));
    // Text and data both carry the name, so the handler cannot be ignoring the choice for lack of
    // a value.
    item.setData(QStringLiteral("Keyboard"));
    // Puts the flag in the state of no press before the handler is called directly.
    w()->doctorDisclosureDirty = false;
    w()->DoctorPopupArrow_ContextualMenuAction(&item);
    QCOMPARE(w()->DoctorName()->text(), QStringLiteral("Before"));
    QCOMPARE(Module1::gDoctorName, QStringLiteral("Before"));
}

void TestPatientHeader::recentMenuShowsTheTwentyNewest()
{
    makeDocuments(25);
    QDir dir(m_patients.path());
    // Entries that never count.
    QVERIFY(writeFile(dir.filePath(QStringLiteral(".hidden.klv")), "x"));
    // These entries were all made just now, so any that counted would push in above the numbered
    // documents.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("P99.klv.bak")), "x"));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("notes.txt")), "x"));
    QVERIFY(dir.mkdir(QStringLiteral("folder.klv")));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("Smith & Co.klv")), "x")); // newest of all

    const QStringList shown = pressArrow(w()->PatientPopupArrow());
    QStringList expected {"Smith && Co.klv"};
    // One place of the twenty goes to "Smith & Co.klv", leaving 19 for P00 to P18. P19 to P24, the
    // oldest, drop out.
    for (int i = 0; i < 19; ++i)
        expected << QStringLiteral("P%1.klv").arg(i, 2, 10, QLatin1Char('0'));
    QCOMPARE(shown, expected);
}

void TestPatientHeader::recentChoiceOpensTheDocument()
{
    // Set before makeDocuments(), so that the saved files contain both names.
    Module1::gPatient.name = QStringLiteral("Stored patient");
    Module1::gCourse[3].name = QStringLiteral("Stored boost");
    makeDocuments(3);
    w()->DoNew();
    // Shows that DoNew() wiped the saved name, so finding it again later proves that it came from
    // the file.
    QCOMPARE(Module1::gCourse[3].name, QStringLiteral("Course #4"));

    pressArrow(w()->PatientPopupArrow(), {"P01.klv"});
    // The three documents have equal contents, so the file name is what shows that P01 was opened.
    // It is stored without its folder.
    QCOMPARE(Module1::gFileName, QStringLiteral("P01.klv"));
    QCOMPARE(w()->windowTitle(), QStringLiteral("Kalvora: P01.klv"));
    QCOMPARE(Module1::gPatient.name, QStringLiteral("Stored patient"));
    QCOMPARE(Module1::gCourse[3].name, QStringLiteral("Stored boost"));
    QCOMPARE(w()->PatientName()->text(), QStringLiteral("Stored patient"));
    QVERIFY(!w()->patientDisclosureDirty);
}

// Does not use pressArrow(), because the file has to vanish while the menu is already up.
void TestPatientHeader::recentDocumentRemovedBeforeTheChoice()
{
    makeDocuments(2);
    w()->DoNew();
    QTimer::singleShot(0, this, [this] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QVERIFY(QFile::remove(QDir(m_patients.path()).filePath(QStringLiteral("P00.klv"))));
        // The first item is P00.klv, the newest, whose file has just been removed.
        menu->setActiveAction(menu->actions().constFirst());
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::mouseClick(w()->PatientPopupArrow(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // The window stays as DoNew() left it, with no file name and a plain title, and no message is
    // raised.
    QCOMPARE(Module1::gFileName, QString());
    QCOMPARE(w()->windowTitle(), QStringLiteral("Kalvora"));
    QVERIFY(Msg::history().isEmpty());
}

// The class has Q_OBJECT inside a .cpp file, so the moc output has to be included here for it to
// link.
KALVORA_TEST(TestPatientHeader)
#include "tst_patient_header.moc"
