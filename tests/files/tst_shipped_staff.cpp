/*
 * Copies the three staff list files from the source tree into a temporary data root, loads them
 * through Module1 and expects empty lists and no message.
 */
#include "common/TestMain.h"
#include "common/TestUtil.h"
#include "files/StaffFiles.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/Paths.h"

#include <QDir>
#include <QTemporaryDir>

// The empty staff lists shipped in data/KLVStaff, read as start-up reads them.
class TestShippedStaff : public QObject
{
    Q_OBJECT
private slots:
    void shippedListsAreEmpty();
};

void TestShippedStaff::shippedListsAreEmpty()
{
    // A copy, so a save could never touch the repository's files.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // With the variable unset this is just "/data", and the copies below are expected to fail.
    const QString source = qEnvironmentVariable("KALVORA_SOURCE_DIR") + QStringLiteral("/data");
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("KLVData"))));
    // QFile::copy does not create folders, so the target folder must exist first.
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("KLVStaff"))));
    for (const char *name : {"KLVDoctors.txt", "KLVResidents.txt", "KLVPlanners.txt"}) {
        const QString rel = QStringLiteral("KLVStaff/") + QLatin1String(name);
        QVERIFY2(QFile::copy(source + QLatin1Char('/') + rel, dir.filePath(rel)), name);
    }
    Paths::setDataRootForTesting(dir.path());
    Module1::InitGlobals();
    Msg::clearHistory();
    Module1::LoadDoctors();
    Module1::LoadResidents();
    Module1::LoadPlanners();
    // Put back before the checks, because a failing check returns at once.
    Paths::setDataRootForTesting(QString());
    // Empty lists alone would prove little, since a load without files leaves them empty too.
    QVERIFY2(Msg::history().isEmpty(), "the shipped lists read without a message");
    QCOMPARE(Module1::gDoctors.persons.size(), 0);
    QCOMPARE(Module1::gResidents.persons.size(), 0);
    QCOMPARE(Module1::gPlanners.persons.size(), 0);
}

KALVORA_TEST(TestShippedStaff)
#include "tst_shipped_staff.moc"
