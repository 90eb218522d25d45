/*
 * Sets defaults for, copies, saves and loads the connection settings of a record-and-verify
 * system, keeping the password apart from the file. Write lays the fields out in a fixed order
 * without tags, and readLayout takes them back in the same order, so the two must change together.
 * Read and LoadFile both hand readLayout to the FileIO helpers, so they accept the same layout.
 * The password goes to SecretStore on writing and is fetched from there when the file's slot is
 * empty.
 */
#include "model/RVPrefsClass.h"

#include "model/FileIO.h"
#include "model/Msg.h"
#include "model/PrefsClass.h"
#include "model/SecretStore.h"
#include "model/StreamIO.h"
#include "model/Version.h"

namespace {

const char *const kTitle = "RV Preferences";
// The file's name in its messages.
const QString kFileName = QStringLiteral("RV Preferences");

// Reserved slots per value type, used by both Write and readLayout. After the title a file holds 8
// Int32 (4 fields plus 4), 8 doubles, 8 bools (1 plus 7) and 16 strings (8 plus 8). Changing a
// count shifts everything behind it, so existing files would be misread.
constexpr int kSpareInts = 4;
constexpr int kSpareDoubles = 8;
constexpr int kSpareBools = 7;
constexpr int kSpareStrings = 8;

} // namespace

void RVPrefsClass::Init()
{
    version = VersionCode;
    databaseHost = QStringLiteral("127.0.0.1");
    databasePort = QStringLiteral("4430");
    // No built-in account: the user names the system's account and password.
    databaseUsername.clear();
    // Clears the record only; an entry in the credential store stays until a later Write hands
    // over this empty text.
    databasePassword.clear();
    databaseLocation = kLocalDatabase;
    emailTime = 4;
    emailFromAddress.clear();
    databaseTimeOut = QStringLiteral("15");
    emailEnable = false;
    emailSubject.clear();
    numDays = 7;
    databaseName.clear();
}

// Names the fields one by one, so a field added to the class must be added here too.
void RVPrefsClass::Copy(const RVPrefsClass &source)
{
    version = source.version;
    databaseHost = source.databaseHost;
    databasePort = source.databasePort;
    databaseUsername = source.databaseUsername;
    databasePassword = source.databasePassword;
    databaseLocation = source.databaseLocation;
    emailTime = source.emailTime;
    emailFromAddress = source.emailFromAddress;
    databaseTimeOut = source.databaseTimeOut;
    emailEnable = source.emailEnable;
    emailSubject = source.emailSubject;
    numDays = source.numDays;
    databaseName = source.databaseName;
}

void RVPrefsClass::Write(QDataStream &s)
{
    using namespace StreamIO;
    prepare(s);
    version = VersionCode;
    // An empty password asks the store to delete its entry; one already known and unchanged starts
    // no store job.
    SecretStore::setPassword(SecretStore::Secret::RVDatabasePassword, databasePassword);

    writePString(s, QString::fromLatin1(kTitle));
    writeInt32(s, version);
    writeInt32(s, databaseLocation);
    writeInt32(s, emailTime);
    writeInt32(s, numDays);
    for (int i = 0; i < kSpareInts; ++i)
        writeInt32(s, 0);
    for (int i = 0; i < kSpareDoubles; ++i)
        writeDouble(s, 0.0);
    writeBool(s, emailEnable);
    for (int i = 0; i < kSpareBools; ++i)
        writeBool(s, false);
    writePString(s, databaseHost);
    writePString(s, databasePort);
    writePString(s, databaseUsername);
    writePString(s, QString()); // password slot
    writePString(s, databaseTimeOut);
    writePString(s, databaseName);
    for (int i = 0; i < kSpareStrings; ++i)
        writePString(s, QStringLiteral("none"));
    writePString(s, emailFromAddress);
    writePString(s, emailSubject);
}

// On false the fields may be half replaced and *clearPassword is not set, so the caller must
// discard the record.
bool RVPrefsClass::readLayout(QDataStream &s, bool *clearPassword)
{
    using namespace StreamIO;
    const QString title = readPString(s);
    if (!ok(s) || title.compare(QLatin1String(kTitle), Qt::CaseInsensitive) != 0)
        return false;

    version = readInt32(s);
    databaseLocation = readInt32(s);
    emailTime = readInt32(s);
    numDays = readInt32(s);
    for (int i = 0; i < kSpareInts; ++i)
        readInt32(s);
    for (int i = 0; i < kSpareDoubles; ++i)
        readDouble(s);
    emailEnable = readBool(s);
    for (int i = 0; i < kSpareBools; ++i)
        readBool(s);
    databaseHost = readPString(s);
    databasePort = readPString(s);
    databaseUsername = readPString(s);
    databasePassword = readPString(s);
    databaseTimeOut = readPString(s);
    databaseName = readPString(s);
    for (int i = 0; i < kSpareStrings; ++i)
        readPString(s);
    emailFromAddress = readPString(s);
    emailSubject = readPString(s);
    // One check covers all the reads above. It comes before the store lookup, which can wait up to
    // five seconds for a keyring.
    if (!ok(s))
        return false;

    // Files of older programs hold the password in clear; it is taken from there once.
    *clearPassword = !databasePassword.isEmpty();
    if (databasePassword.isEmpty())
        databasePassword = SecretStore::password(SecretStore::Secret::RVDatabasePassword);
    return true;
}

void RVPrefsClass::Read(QDataStream &s, bool *foundClearPassword)
{
    // Read into a copy so a damaged or short file leaves the record as it was.
    FileIO::readSettingsRecord(*this, s, foundClearPassword, &RVPrefsClass::readLayout, kFileName);
}

bool RVPrefsClass::LoadFile(const QString &path)
{
    return FileIO::loadSettingsRecord(*this, path, &RVPrefsClass::readLayout, kFileName);
}

bool RVPrefsClass::SaveFile(const QString &path)
{
    return FileIO::saveSettingsRecord(*this, path, kFileName);
}
