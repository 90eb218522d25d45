#include "preferences/KLVPrefsWndw1.h"

#include "model/Module1.h"
#include "model/Msg.h"
#include "preferences/StaffListPage.h"
#include "preferences/core/PrefsText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

// The text fields and the preference each shows, in the order they are filled and read back.
// clang-format off
const struct { const char *field; QString PrefsClass::*pref; } kTextFields[] = {
    {"databaseHost", &PrefsClass::databaseHost},
    {"databasePort", &PrefsClass::databasePort},
    {"databaseUsername", &PrefsClass::databaseUsername},
    {"databasePassword", &PrefsClass::databasePassword},
    {"databaseTimeout", &PrefsClass::databaseTimeOut},
    {"databaseName", &PrefsClass::databaseName},
    {"smtpServer", &PrefsClass::smtpServer},
    {"smtpPort", &PrefsClass::smtpPort},
    {"smtpUsername", &PrefsClass::smtpUsername},
    {"smtpPassword", &PrefsClass::smtpPassword},
    {"emailFromAddress", &PrefsClass::emailFromAddress},
    {"emailSubject", &PrefsClass::emailSubject},
    {"clinicName", &PrefsClass::clinicName},
    {"billingCode", &PrefsClass::billingCode},
};
// The text fields above that must hold a port number, and the service each names.
const struct {
    const char *field; QString PrefsClass::*pref; const char *service;
} kPortFields[] = {
    {"databasePort", &PrefsClass::databasePort, "database"},
    {"smtpPort", &PrefsClass::smtpPort, "SMTP"},
};
const struct { const char *box; bool PrefsClass::*pref; } kCheckBoxes[] = {
    {"smtpAuthenticateBox", &PrefsClass::smtpAuthenticate},
    {"emailEnableBox", &PrefsClass::emailEnable},
    {"SaveLocalCheckBox", &PrefsClass::saveLocalPatient},
    {"autoDeleteCheckbox", &PrefsClass::autoDelete},
    {"UpdatesCheckbox", &PrefsClass::checkForUpdates},
};
// clang-format on

// A menu's selection from code; an index outside its items shows no item.
void selectItem(QComboBox *menu, int index)
{
    const QSignalBlocker blocker(menu);
    menu->setCurrentIndex(index >= 0 && index < menu->count() ? index : -1);
}

} // namespace

void KLVPrefsWndw1::UpdatePrefsBtns()
{
    const PrefsClass &p = Module1::gPrefs;
    for (StaffListPage *page : std::as_const(m_staffPages)) {
        if (QPushButton *remove = page->deleteButton())
            remove->setEnabled(page->rowCount() > 0);
    }
    selectItem(control<QComboBox>("DatabaseMenu"), p.databaseLocation);
    selectItem(control<QComboBox>("EmailTimeMenu"), p.emailTime);
    selectItem(control<QComboBox>("EmailDaysMenu"), p.numDays);
    selectItem(control<QComboBox>("TxDaysPerWkMenu"), p.TxDaysPerWk - 1);
    selectItem(control<QComboBox>("databaseSSLMenu"), PrefsText::sslModeIndex(p.databaseSSLMode));
    // Blocked: a press that never became a click leaves a box's flag set, and the next change
    // made here would then invert the record.
    for (const auto &c : kCheckBoxes) {
        auto *box = control<QCheckBox>(c.box);
        const QSignalBlocker blocker(box);
        box->setChecked(p.*(c.pref));
    }
    UpdateDayBoxes();
}

void KLVPrefsWndw1::UpdatePrefsStuff()
{
    const PrefsClass &p = Module1::gPrefs;
    UpdateVersion();
    control<QLabel>("HolidaysText")->setText(p.holidays);
    for (const auto &f : kTextFields)
        control<QLineEdit>(f.field)->setText(p.*(f.pref));
    control<QLineEdit>("toleranceFile")->setText(p.toleranceFile);
    control<QPlainTextEdit>("databaseFile")->setPlainText(p.databaseFile);
    control<QPlainTextEdit>("patientsFolder")->setPlainText(p.patientsFolder);
    control<QLineEdit>("autoDeleteDays")->setText(QString::number(p.autoDeleteDays));
    UpdateUpdatesTimeout();
    if (const auto status = PrefsText::connectionStatus(
            p.databaseLocation, Module1::gREALSQLConnected, Module1::gREALSQLServerConnected,
            Module1::gConnectionUsername, Module1::gConnectionAddress, Module1::gConnectionID))
        control<QLabel>("Connection")->setText(*status);
}

void KLVPrefsWndw1::ReadPreferencesFields()
{
    PrefsClass &p = Module1::gPrefs;
    QStringList keptPorts;
    for (const auto &f : kPortFields)
        keptPorts << p.*(f.pref);
    for (const auto &f : kTextFields)
        p.*(f.pref) = control<QLineEdit>(f.field)->text();
    // Read back with a check, unlike the other text fields: a port that is no port number
    // would be passed over or cut short when connecting, which then tries another port.
    for (qsizetype i = 0; i < std::ssize(kPortFields); ++i) {
        const auto &f = kPortFields[i];
        const QString &kept = keptPorts.at(i);
        auto *port = control<QLineEdit>(f.field);
        if (port->text() == kept)
            continue;
        if (const auto problem = PrefsText::portProblem(QLatin1String(f.service), port->text())) {
            p.*(f.pref) = kept;
            port->setText(kept);
            Msg::show(*problem,
                      QStringLiteral("A port is a whole number from 1 to 65535. The port kept is "
                                     "\"%1\".")
                          .arg(kept),
                      Msg::Icon::Warning);
        }
    }
    p.databaseFile = control<QPlainTextEdit>("databaseFile")->toPlainText();
    p.emailEnable = control<QCheckBox>("emailEnableBox")->isChecked();
    p.autoDeleteDays = PrefsText::leadingWholeNumber(control<QLineEdit>("autoDeleteDays")->text());
    p.updatesTimeout = PrefsText::leadingWholeNumber(control<QLineEdit>("updatesTimeout")->text());
    if (auto *ssl = control<QComboBox>("databaseSSLMenu"); ssl->currentIndex() >= 0)
        p.databaseSSLMode = ssl->currentText();
    readFileNames();
}

// The tolerance file and the patients folder are taken only when they can be used; otherwise
// the user is told and the field shows the value kept.
void KLVPrefsWndw1::readFileNames()
{
    PrefsClass &p = Module1::gPrefs;
    auto *tolerance = control<QLineEdit>("toleranceFile");
    if (tolerance->text() != p.toleranceFile) {
        if (const auto problem = PrefsText::bareFileNameProblem(tolerance->text())) {
            Msg::show(*problem, QString(), Msg::Icon::Warning);
            tolerance->setText(p.toleranceFile);
        } else {
            p.toleranceFile = tolerance->text();
        }
    }
    auto *folder = control<QPlainTextEdit>("patientsFolder");
    const QString typed = folder->toPlainText();
    if (typed != p.patientsFolder) {
        if (const auto problem = PrefsText::patientsFolderProblem(typed)) {
            Msg::show(*problem, QString(), Msg::Icon::Warning);
            folder->setPlainText(p.patientsFolder);
        } else {
            p.patientsFolder = typed;
        }
    }
}
