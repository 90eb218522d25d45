#pragma once

#include <QDataStream>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>

// DatabaseLocation: where the patient database lives.
enum DatabaseLocation : qint32 {
    kLocalDatabase = 0, // a single-file database on this computer (databaseFile)
    kRemoteDatabase = 1, // an SQL server on the network (host, port, user, password, name)
};

// The program-wide preferences, stored in the settings file "KLVPreferences".
// Weekdays are indexed 0 = Sunday ... 6 = Saturday.
class PrefsClass
{
public:
    QString holidays;
    qint32 version = 0;
    QString databaseHost;
    QString databasePort;
    QString databaseUsername;
    QString databasePassword; // never written to the file; kept in the credential store
    qint32 databaseLocation = 0; // DatabaseLocation
    QString smtpUsername;
    QString smtpPassword; // never written to the file; kept in the credential store
    QString smtpServer;
    bool smtpAuthenticate = false;
    QString smtpPort;
    qint32 emailTime = 0; // hour of the day, 0..23
    qint32 numDays = 0; // look-ahead of the scheduled e-mail (days)
    QString emailFromAddress;
    QString databaseTimeOut; // seconds, as text
    bool emailEnable = false;
    bool doctorsSQL = false;
    bool residentsSQL = false;
    bool plannersSQL = false;
    QString emailSubject;
    QString clinicName;
    bool saveLocalPatient = false;
    QString billingCode;
    bool autoDelete = false;
    qint32 autoDeleteDays = 0;
    QString patientsFolder;
    std::array<bool, 7> dayEnabled {};
    bool checkForUpdates = false;
    qint32 TxDaysPerWk = 0;
    qint32 updatesTimeout = 0; // seconds
    QString databaseFile;
    QString databaseName;
    QString toleranceFile;
    // TLS of the server connection (libpq sslmode): "prefer", "require", "verify-ca" or
    // "verify-full"; anything else counts as "prefer".
    QString databaseSSLMode;

    void Init();
    // Reads the file layout over the record. A wrong title or a file that ends early beeps,
    // shows the damaged-file message and changes nothing. When a password slot held a
    // password in clear, *foundClearPassword is set so the caller rewrites the file at once.
    void Read(QDataStream &s, bool *foundClearPassword = nullptr);
    // Writes the file layout with empty password slots and files both passwords in the
    // credential store. Sets version to the running VersionCode first.
    void Write(QDataStream &s);
    // The passwords of the record that the last Write could not file in the credential store,
    // so they last for this run only, as messages name them: "SMTP", "database". Empty
    // passwords need no keeping.
    QStringList PasswordsNotKept() const;
    qint32 CalcEnabledDays() const;
    void SetDayEnabled(qint32 day, bool enabled);
    void InitDatabaseSettings();
    void InitSMTPSettings();
    void InitScheduledEmailSettings();
    void InitLocalizationSettings();
    void InitDoctors();
    void InitResidents();
    void InitPlanners();
    // Copies every field of source into this record.
    void Copy(const PrefsClass &source);

    // Reads the settings file at path (FileIO::loadSettingsRecord): false when it is missing
    // or cannot be read (then reported), and nothing changed. A file holding a password in
    // clear is rewritten without it before this returns.
    bool LoadFile(const QString &path);
    // Writes the settings file at path atomically. On any error it shows a message and
    // returns false, and the file already there stays as it was.
    bool SaveFile(const QString &path);

private:
    void setWorkWeek();
    bool readLayout(QDataStream &s, bool *clearPassword);

    // What the credential store answered at the last Write.
    bool m_smtpPasswordKept = true;
    bool m_databasePasswordKept = true;
};
