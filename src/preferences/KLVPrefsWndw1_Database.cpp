#include "preferences/KLVPrefsWndw1.h"

#include "model/Module1.h"
#include "patientdb/core/DatabaseLayer.h"
#include "preferences/StaffListPage.h"

#include <QComboBox>
#include <QFileDialog>
#include <QPlainTextEdit>

QStringList KLVPrefsWndw1::connectionSettings(const PrefsClass &p)
{
    return {QString::number(p.databaseLocation),
            p.databaseFile,
            p.databaseName,
            p.databaseHost,
            p.databasePort,
            p.databaseUsername,
            p.databasePassword,
            p.databaseTimeOut,
            p.databaseSSLMode};
}

void KLVPrefsWndw1::DatabaseMenu_Change()
{
    if (!databaseMenuDirty)
        return;
    databaseMenuDirty = false;
    // What was typed since the last read-back is taken first, as Connect does: the refill
    // below would replace it, and the reconnect would use the old settings.
    ReadPreferencesFields();
    Module1::gPrefs.databaseLocation = control<QComboBox>("DatabaseMenu")->currentIndex();
    ResetDatabaseConnection();
    UpdatePrefsBtns();
    UpdatePrefsStuff();
}

void KLVPrefsWndw1::DatabaseConnectBtn_Action()
{
    ReadPreferencesFields();
    ResetDatabaseConnection();
    UpdatePrefsBtns();
    UpdatePrefsStuff();
}

void KLVPrefsWndw1::ResetDatabaseConnection()
{
    // The layer closes both connections, connects the one of the location and reloads the
    // staff lists kept in tables; their pages then show the reloaded rows.
    DatabaseLayer::ResetDatabaseConnection();
    m_connectedWith = connectionSettings(Module1::gPrefs);
    if (!Module1::gREALSQLConnected && !Module1::gREALSQLServerConnected)
        return;
    const PrefsClass &p = Module1::gPrefs;
    const bool inTable[] = {p.doctorsSQL, p.residentsSQL, p.plannersSQL};
    for (int i = 0; i < m_staffPages.size() && i < 3; ++i) {
        if (inTable[i])
            m_staffPages.at(i)->InitList();
    }
}

// Cancel: the connection of the restored settings, made again only when this window connected
// with other settings meanwhile.
void KLVPrefsWndw1::restoreConnection()
{
    if (connectionSettings(Module1::gPrefs) != m_connectedWith)
        ResetDatabaseConnection();
}

void KLVPrefsWndw1::databaseBrowseBtn_Action()
{
    const QString path = QFileDialog::getOpenFileName(
        this, QString(), QString(), QStringLiteral("KLV database (*.rsd);;All files (*)"));
    if (path.isEmpty())
        return;
    Module1::gPrefs.databaseFile = path;
    control<QPlainTextEdit>("databaseFile")->setPlainText(Module1::gPrefs.databaseFile);
}

void KLVPrefsWndw1::databaseFile_TextChange()
{
    if (!databaseFileDirty)
        return;
    databaseFileDirty = false;
    Module1::gPrefs.databaseFile = control<QPlainTextEdit>("databaseFile")->toPlainText();
}
