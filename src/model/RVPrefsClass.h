#pragma once

#include <QDataStream>
#include <QString>
#include <QtGlobal>

// The connection settings of a record-and-verify system, stored in the settings file
// "KLVRVPreferences". Each field means what the PrefsClass field of that name means.
class RVPrefsClass
{
public:
    qint32 version = 0;
    QString databaseHost;
    QString databasePort;
    QString databaseUsername;
    QString databasePassword; // never written to the file; kept in the credential store
    qint32 databaseLocation = 0; // DatabaseLocation
    qint32 emailTime = 0;
    QString emailFromAddress;
    QString databaseTimeOut; // seconds, as text
    bool emailEnable = false;
    QString emailSubject;
    qint32 numDays = 0;
    QString databaseName;

    void Init();
    // Reads the file layout over the record. A wrong title or a file that ends early beeps,
    // shows the damaged-file message and changes nothing. When the password slot held a
    // password in clear, *foundClearPassword is set so the caller rewrites the file at once.
    void Read(QDataStream &s, bool *foundClearPassword = nullptr);
    // Writes the file layout with an empty password slot and files the password in the
    // credential store. Sets version to the running VersionCode first.
    void Write(QDataStream &s);
    // Copies every field of source into this record.
    void Copy(const RVPrefsClass &source);

    // Reads the settings file at path (FileIO::loadSettingsRecord): false when it is missing
    // or cannot be read (then reported), and nothing changed. A file holding a password in
    // clear is rewritten without it before this returns.
    bool LoadFile(const QString &path);
    // Writes the settings file at path atomically. On any error it shows a message and
    // returns false, and the file already there stays as it was.
    bool SaveFile(const QString &path);

private:
    bool readLayout(QDataStream &s, bool *clearPassword);
};
