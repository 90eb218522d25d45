/*
 * Carries the user's changes from the controls into Module1::gPrefs. The handlers for check boxes
 * and menus return at once unless their dirty flag is up; the window's event filter raises it on
 * user input, so a control set by code changes no preference. They then lower the flag and store
 * the new value. Where input is refused, the control is filled again from gPrefs or the preference
 * is left as it was.
 */
#include "preferences/KLVPrefsWndw1.h"

#include "model/Module1.h"
#include "model/Msg.h"
#include "preferences/core/PrefsText.h"
#include "scheduling/HolidayFiles.h"
#include "widgets/ChangedOnly.h"
#include "widgets/core/NumericInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <limits>

// The preference is flipped and not read from the box, so the two must agree before the click.
void KLVPrefsWndw1::autoDeleteCheckbox_Action()
{
    if (!autoDeleteDirty)
        return;
    autoDeleteDirty = false;
    Module1::gPrefs.autoDelete = !Module1::gPrefs.autoDelete;
    UpdatePrefsBtns();
}

void KLVPrefsWndw1::SaveLocalCheckBox_Action()
{
    if (!saveLocalDirty)
        return;
    saveLocalDirty = false;
    Module1::gPrefs.saveLocalPatient = !Module1::gPrefs.saveLocalPatient;
    UpdatePrefsBtns();
}

void KLVPrefsWndw1::smtpAuthenticateBox_Action()
{
    if (!smtpAuthenticateDirty)
        return;
    smtpAuthenticateDirty = false;
    Module1::gPrefs.smtpAuthenticate = !Module1::gPrefs.smtpAuthenticate;
}

void KLVPrefsWndw1::EmailTimeMenu_Change()
{
    if (!emailTimeMenuDirty)
        return;
    emailTimeMenuDirty = false;
    Module1::gPrefs.emailTime = control<QComboBox>("EmailTimeMenu")->currentIndex();
}

void KLVPrefsWndw1::EmailDaysMenu_Change()
{
    if (!emailDaysMenuDirty)
        return;
    emailDaysMenuDirty = false;
    Module1::gPrefs.numDays = control<QComboBox>("EmailDaysMenu")->currentIndex();
}

void KLVPrefsWndw1::emailEnableBox_Action()
{
    if (!emailOKDirty)
        return;
    emailOKDirty = false;
    Module1::gPrefs.emailEnable = !Module1::gPrefs.emailEnable;
}

void KLVPrefsWndw1::UpdatesCheckbox_Action()
{
    if (!checkUpdatesDirty)
        return;
    checkUpdatesDirty = false;
    Module1::gPrefs.checkForUpdates = !Module1::gPrefs.checkForUpdates;
}

void KLVPrefsWndw1::TxDaysPerWkMenu_Change()
{
    if (!TxDaysPerWkDirty)
        return;
    TxDaysPerWkDirty = false;
    Module1::gPrefs.TxDaysPerWk = control<QComboBox>("TxDaysPerWkMenu")->currentIndex() + 1;
}

void KLVPrefsWndw1::BuildHolidaysMenu()
{
    const QStringList items = Module1::holidayMenuNames();
    auto *menu = control<QComboBox>("HolidaysMenu");
    // Filling the menu moves its current index; the blocker keeps that from reaching
    // HolidaysMenu_Change.
    const QSignalBlocker blocker(menu);
    menu->clear();
    menu->addItems(items);
    menu->setCurrentIndex(PrefsText::holidayMenuIndex(items, Module1::gPrefs.holidays));
}

void KLVPrefsWndw1::HolidaysMenu_Change()
{
    if (!holidaysMenuDirty)
        return;
    holidaysMenuDirty = false;
    auto *menu = control<QComboBox>("HolidaysMenu");
    const QString name = menu->currentText();
    if (const auto problem = PrefsText::bareFileNameProblem(name)) {
        Msg::show(*problem, QString(), Msg::Icon::Warning);
        // The menu already shows the refused name, so it is rebuilt to select the stored one
        // again.
        BuildHolidaysMenu();
        return;
    }
    Module1::gPrefs.holidays = name;
    prefsDirty = true;
    control<QLabel>("HolidaysText")->setText(Module1::gPrefs.holidays);
    repaint();
}

void KLVPrefsWndw1::BrowseBtn_Action()
{
    const QString folder = QFileDialog::getExistingDirectory(this);
    // The folder is empty when the user cancels.
    if (folder.isEmpty())
        return;
    if (const auto problem = PrefsText::patientsFolderProblem(folder)) {
        Msg::show(*problem, QString(), Msg::Icon::Warning);
        return;
    }
    Module1::gPrefs.patientsFolder = QDir::cleanPath(folder);
    control<QPlainTextEdit>("patientsFolder")->setPlainText(Module1::gPrefs.patientsFolder);
}

void KLVPrefsWndw1::daybox_Action(int day)
{
    if (!dayDirty[day])
        return;
    dayDirty[day] = false;
    Module1::gPrefs.SetDayEnabled(day, !Module1::gPrefs.dayEnabled[day]);
    // Shows what gPrefs holds after SetDayEnabled, whatever the click did to the box.
    UpdateDayBoxes();
}

void KLVPrefsWndw1::UpdateDayBoxes()
{
    for (int i = 0; i < 7; ++i) {
        const QSignalBlocker blocker(m_dayBoxes.at(i));
        m_dayBoxes.at(i)->setChecked(Module1::gPrefs.dayEnabled[i]);
    }
}

void KLVPrefsWndw1::updatesTimeout_TextChange()
{
    double value = 0;
    // Valid text is stored only when the user entered it; invalid text is replaced either way.
    if (Module1::IsPosNumeric(control<QLineEdit>("updatesTimeout")->text(), value)) {
        if (updatesTimeoutDirty) {
            updatesTimeoutDirty = false;
            // The cap comes before the cast, because a double outside the range of qint32 cannot
            // be converted: 3000000000 is stored as 2147483647. A fraction is dropped, so 2.9
            // becomes 2.
            Module1::gPrefs.updatesTimeout
                = qint32(qMin(value, double(std::numeric_limits<qint32>::max())));
        }
        return;
    }
    Msg::beep();
    UpdateUpdatesTimeout();
}

void KLVPrefsWndw1::UpdateUpdatesTimeout()
{
    ChangedOnly::setText(control<QLineEdit>("updatesTimeout"),
                         PrefsText::timeoutText(Module1::gPrefs.updatesTimeout));
}
