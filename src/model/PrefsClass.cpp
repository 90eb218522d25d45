/*
 * Holds the program's preferences and turns them into one binary record and back. Init gives each
 * group its defaults, Write puts the fields out in a fixed order with spare slots among them, and
 * readLayout takes them back in that order, skipping what older versions did not have. Passwords
 * go another way: Write hands them to SecretStore and leaves their slots empty, and readLayout
 * asks SecretStore when a slot is empty. A change of layout therefore concerns Write and
 * readLayout together, with a version test for the files already saved.
 */
#include "model/PrefsClass.h"

#include "model/FileIO.h"
#include "model/Msg.h"
#include "model/SecretStore.h"
#include "model/StreamIO.h"
#include "model/Version.h"

namespace {

const char *const kTitle = "KLV Preferences";
// The file's name in its messages.
const QString kFileName = QStringLiteral("KLV Preferences");

// The counts are part of the layout: 7 integers in use and 17 spare make 24. A field that takes
// over a spare slot must lower its count by one, or everything behind it shifts.
constexpr int kSpareInts = 17;
constexpr int kSpareIntsBefore110 = 1;
constexpr int kSpareDoubles = 8;
constexpr int kSpareStringsAfterTolerance = 5;

// A TLS mode stricter than "prefer", or empty.
QString strictSSLMode(const QString &mode)
{
    // Trimmed and lowered first, so " Verify-Full " gives "verify-full". "prefer", "disable" or an
    // unknown word gives an empty text, which Write stores as "none" and readLayout turns into
    // "prefer".
    const QString m = mode.trimmed().toLower();
    for (const char *strict : {"require", "verify-ca", "verify-full"}) {
        if (m == QLatin1String(strict))
            return m;
    }
    return QString();
}

void skipInts(QDataStream &s, int n)
{
    for (int i = 0; i < n; ++i)
        StreamIO::readInt32(s);
}

} // namespace

void PrefsClass::Init()
{
    // Nothing has been handed to SecretStore yet, so PasswordsNotKept reports nothing until a
    // Write sets these flags.
    m_smtpPasswordKept = m_databasePasswordKept = true;
    version = VersionCode;
    InitDatabaseSettings();
    InitSMTPSettings();
    InitScheduledEmailSettings();
    InitLocalizationSettings();
    InitDoctors();
    InitResidents();
    InitPlanners();
}

void PrefsClass::InitDatabaseSettings()
{
    databaseHost = QStringLiteral("127.0.0.1");
    databasePort = QStringLiteral("5432"); // PostgreSQL's own port
    // No built-in account: the user names the server's account and password.
    databaseUsername.clear();
    databasePassword.clear();
    databaseTimeOut = QStringLiteral("15");
    databaseName.clear();
    databaseFile.clear();
    databaseSSLMode = QStringLiteral("prefer");
    databaseLocation = kLocalDatabase;
    saveLocalPatient = false;
    autoDelete = false;
    autoDeleteDays = 60;
}

void PrefsClass::InitSMTPSettings()
{
    smtpPort = QStringLiteral("25");
    smtpServer = QStringLiteral("smtp.example.com");
    smtpUsername.clear();
    smtpPassword.clear();
    smtpAuthenticate = false;
}

void PrefsClass::InitScheduledEmailSettings()
{
    emailTime = 4;
    emailEnable = false;
    emailFromAddress.clear();
    emailSubject = QStringLiteral("Upcoming Patients");
}

void PrefsClass::InitLocalizationSettings()
{
    holidays = QStringLiteral("USA");
    numDays = 7;
    clinicName.clear();
    billingCode = QStringLiteral("77300");
    toleranceFile = QStringLiteral("KLVTolerance.txt");
    patientsFolder.clear();
    checkForUpdates = false;
    updatesTimeout = 30;
    // Matches the five days that setWorkWeek switches on; the number is stored separately and does
    // not follow dayEnabled.
    TxDaysPerWk = 5;
    setWorkWeek();
}

void PrefsClass::InitDoctors()
{
    doctorsSQL = false;
}

void PrefsClass::InitResidents()
{
    residentsSQL = false;
}

void PrefsClass::InitPlanners()
{
    plannersSQL = false;
}

void PrefsClass::setWorkWeek()
{
    dayEnabled[0] = false;
    for (int i = 1; i <= 5; ++i)
        dayEnabled[i] = true;
    dayEnabled[6] = false;
}

qint32 PrefsClass::CalcEnabledDays() const
{
    qint32 n = 0;
    for (int i = 0; i < 7; ++i)
        n += dayEnabled[i] ? 1 : 0;
    return n;
}

void PrefsClass::SetDayEnabled(qint32 day, bool enabled)
{
    if (day < 0 || day > 6)
        return;
    dayEnabled[day] = enabled;
    // At least one day stays enabled: switching off day 3 when it is the only one leaves a count
    // of 0, and days 1 to 5 come back on, day 3 among them.
    if (CalcEnabledDays() < 1)
        setWorkWeek();
}

void PrefsClass::Copy(const PrefsClass &source)
{
    // Fields are copied one by one, so a new field needs its own line. The two password-kept flags
    // are not copied and go on telling of this object's own last Write.
    version = source.version;
    // database
    databaseHost = source.databaseHost;
    databasePort = source.databasePort;
    databaseUsername = source.databaseUsername;
    databasePassword = source.databasePassword;
    databaseTimeOut = source.databaseTimeOut;
    databaseName = source.databaseName;
    databaseSSLMode = source.databaseSSLMode;
    databaseFile = source.databaseFile;
    databaseLocation = source.databaseLocation;
    saveLocalPatient = source.saveLocalPatient;
    autoDelete = source.autoDelete;
    autoDeleteDays = source.autoDeleteDays;
    // SMTP
    smtpPort = source.smtpPort;
    smtpServer = source.smtpServer;
    smtpUsername = source.smtpUsername;
    smtpPassword = source.smtpPassword;
    smtpAuthenticate = source.smtpAuthenticate;
    // scheduled e-mail
    emailTime = source.emailTime;
    emailEnable = source.emailEnable;
    emailFromAddress = source.emailFromAddress;
    emailSubject = source.emailSubject;
    // staff lists
    doctorsSQL = source.doctorsSQL;
    residentsSQL = source.residentsSQL;
    plannersSQL = source.plannersSQL;
    // localisation
    holidays = source.holidays;
    numDays = source.numDays;
    clinicName = source.clinicName;
    billingCode = source.billingCode;
    toleranceFile = source.toleranceFile;
    patientsFolder = source.patientsFolder;
    checkForUpdates = source.checkForUpdates;
    updatesTimeout = source.updatesTimeout;
    TxDaysPerWk = source.TxDaysPerWk;
    for (int i = 0; i < 7; ++i)
        dayEnabled[i] = source.dayEnabled[i];
}

void PrefsClass::Write(QDataStream &s)
{
    using namespace StreamIO;
    prepare(s);
    // Stamped even on a record read from an older file, because what follows is the current layout
    // and readLayout chooses its steps by this number.
    version = VersionCode;
    m_smtpPasswordKept = SecretStore::setPassword(SecretStore::Secret::SmtpPassword, smtpPassword);
    m_databasePasswordKept
        = SecretStore::setPassword(SecretStore::Secret::DatabasePassword, databasePassword);

    writePString(s, QString::fromLatin1(kTitle));
    writeInt32(s, version);
    writeInt32(s, databaseLocation);
    writeInt32(s, emailTime);
    writeInt32(s, numDays);
    writeInt32(s, autoDeleteDays);
    writeInt32(s, TxDaysPerWk);
    writeInt32(s, updatesTimeout);
    for (int i = 0; i < kSpareInts; ++i)
        writeInt32(s, 0);
    for (int i = 0; i < kSpareDoubles; ++i)
        writeDouble(s, 0.0);

    writeBool(s, smtpAuthenticate);
    writeBool(s, emailEnable);
    writeBool(s, doctorsSQL);
    writeBool(s, residentsSQL);
    writeBool(s, plannersSQL);
    writeBool(s, saveLocalPatient);
    writeBool(s, autoDelete);
    writeBool(s, checkForUpdates);
    for (int i = 0; i < 7; ++i)
        writeBool(s, dayEnabled[i]);
    // With the 8 switches and the 7 days this makes 16 flags; readLayout consumes this one too.
    writeBool(s, true); // spare

    const QString none = QStringLiteral("none");
    writePString(s, smtpPort);
    writePString(s, smtpServer);
    writePString(s, smtpUsername);
    // The text is empty to keep the password out of the file, but the slot must stay because
    // readLayout reads a string at this place.
    writePString(s, QString()); // password slot
    writePString(s, databaseHost);
    writePString(s, databasePort);
    writePString(s, databaseUsername);
    writePString(s, QString()); // password slot
    writePString(s, holidays);
    writePString(s, emailFromAddress);
    writePString(s, databaseTimeOut);
    writePString(s, emailSubject);
    writePString(s, clinicName);
    writePString(s, billingCode);
    writePString(s, none);
    writePString(s, patientsFolder);
    writePString(s, databaseFile);
    writePString(s, databaseName);
    writePString(s, toleranceFile);
    // The first spare slot holds the server's TLS mode; the default keeps the slot's old text.
    const QString sslMode = strictSSLMode(databaseSSLMode);
    writePString(s, sslMode.isEmpty() ? none : sslMode);
    // Starts at 1 because the TLS mode has used the first of the five slots; four remain.
    for (int i = 1; i < kSpareStringsAfterTolerance; ++i)
        writePString(s, none);
}

QStringList PrefsClass::PasswordsNotKept() const
{
    QStringList names;
    // An empty password is not reported, whatever its flag says, since there was nothing to keep.
    if (!smtpPassword.isEmpty() && !m_smtpPasswordKept)
        names << QStringLiteral("SMTP");
    if (!databasePassword.isEmpty() && !m_databasePasswordKept)
        names << QStringLiteral("database");
    return names;
}

bool PrefsClass::readLayout(QDataStream &s, bool *clearPassword)
{
    using namespace StreamIO;
    const QString title = readPString(s);
    // The title comes first so that a foreign file is refused before its bytes are taken as
    // settings. The reads after it are not checked singly; the stream's status is tested once at
    // the end.
    if (!ok(s) || title.compare(QLatin1String(kTitle), Qt::CaseInsensitive) != 0)
        return false;

    version = readInt32(s);
    databaseLocation = readInt32(s);
    emailTime = readInt32(s);
    numDays = readInt32(s);
    autoDeleteDays = readInt32(s);
    TxDaysPerWk = readInt32(s);
    // A zero or negative count falls back to the default of InitLocalizationSettings, as does the
    // timeout below.
    if (TxDaysPerWk < 1)
        TxDaysPerWk = 5;
    updatesTimeout = readInt32(s);
    if (updatesTimeout < 1)
        updatesTimeout = 30;

    // Version 109 and older have one spare integer here, 110 and later have 17. A wrong count
    // would misread every field that follows.
    skipInts(s, version > 109 ? kSpareInts : kSpareIntsBefore110);
    for (int i = 0; i < kSpareDoubles; ++i)
        readDouble(s);

    smtpAuthenticate = readBool(s);
    emailEnable = readBool(s);
    doctorsSQL = readBool(s);
    residentsSQL = readBool(s);
    plannersSQL = readBool(s);
    saveLocalPatient = readBool(s);
    autoDelete = readBool(s);
    checkForUpdates = readBool(s);
    // Version 117 and older hold 8 flags and no days, so nothing is read for the days and the work
    // week is assumed.
    if (version >= 118) {
        for (int i = 0; i < 7; ++i)
            dayEnabled[i] = readBool(s);
        readBool(s); // spare
    } else {
        setWorkWeek();
    }

    smtpPort = readPString(s);
    smtpServer = readPString(s);
    smtpUsername = readPString(s);
    smtpPassword = readPString(s);
    databaseHost = readPString(s);
    databasePort = readPString(s);
    databaseUsername = readPString(s);
    databasePassword = readPString(s);

    // Version 110 and older lack these strings; the fields then keep what the record held before.
    if (version > 110) {
        holidays = readPString(s);
        emailFromAddress = readPString(s);
        databaseTimeOut = readPString(s);
        emailSubject = readPString(s);
        clinicName = readPString(s);
        billingCode = readPString(s);
        readPString(s); // spare
        patientsFolder = readPString(s);
    }

    if (version >= 134) {
        databaseFile = readPString(s);
        databaseName = readPString(s);
        toleranceFile = readPString(s);
        // A file saved with the default mode has "none" here, which strictSSLMode turns into an
        // empty text and the next line into "prefer".
        const QString sslMode = strictSSLMode(readPString(s));
        databaseSSLMode = sslMode.isEmpty() ? QStringLiteral("prefer") : sslMode;
        for (int i = 1; i < kSpareStringsAfterTolerance; ++i)
            readPString(s);
    } else {
        // Without slots in the file these are set outright, so no value from before the read
        // remains.
        databaseFile.clear();
        databaseName.clear();
        toleranceFile.clear();
        databaseSSLMode = QStringLiteral("prefer");
    }

    if (!ok(s))
        return false;

    // Files of older programs hold the passwords in clear; they are taken from there once.
    *clearPassword = !smtpPassword.isEmpty() || !databasePassword.isEmpty();
    // The store is asked only after clearPassword is set; filled in earlier, its passwords would
    // count as found in clear in the file.
    if (smtpPassword.isEmpty())
        smtpPassword = SecretStore::password(SecretStore::Secret::SmtpPassword);
    if (databasePassword.isEmpty())
        databasePassword = SecretStore::password(SecretStore::Secret::DatabasePassword);
    return true;
}

void PrefsClass::Read(QDataStream &s, bool *foundClearPassword)
{
    // Read into a copy so a damaged or short file leaves the record as it was.
    FileIO::readSettingsRecord(*this, s, foundClearPassword, &PrefsClass::readLayout, kFileName);
}

bool PrefsClass::LoadFile(const QString &path)
{
    // Uses the same readLayout and name as Read, so a file and a stream accept the same versions.
    return FileIO::loadSettingsRecord(*this, path, &PrefsClass::readLayout, kFileName);
}

bool PrefsClass::SaveFile(const QString &path)
{
    return FileIO::saveSettingsRecord(*this, path, kFileName);
}
