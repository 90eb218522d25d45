#include "common/FileFaults.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"
#include "files/EarlierFiles.h"
#include "model/Msg.h"
#include "model/Paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace {

} // namespace

// Plans and the database file that an earlier version kept beside the application move into
// the user's data folder by copy at start-up.
class TestEarlierFiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { useTestPaths(); }
    void init();
    void cleanup();

    void copiedOnceWithoutReplacingAnything();
    void failedCopyIsReportedAndLosesNothing();

private:
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<TemporaryHome> m_home;
    QString root(const QString &relative) const { return m_root->filePath(relative); }
    QString user(const QString &relative) const
    {
        return Paths::userDataFolder() + QLatin1Char('/') + relative;
    }
};

void TestEarlierFiles::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    m_home = std::make_unique<TemporaryHome>();
    QVERIFY(m_root->isValid() && m_home->isValid());
    Paths::setDataRootForTesting(m_root->path());
    Msg::setHandler([](const Msg::Request &) { return 0; });
    Msg::clearHistory();
}

void TestEarlierFiles::cleanup()
{
    Msg::setHandler({});
    Paths::setDataRootForTesting(QString());
    m_home.reset();
    m_root.reset();
}

void TestEarlierFiles::copiedOnceWithoutReplacingAnything()
{
    QVERIFY(writeBytes(root("KLVPatients/Doe.klv"), "earlier Doe"));
    QVERIFY(writeBytes(root("KLVPatients/Roe.klv"), "earlier Roe"));
    QVERIFY(writeBytes(root("KLVPatients/2019/Poe.klv"), "earlier Poe"));
    QVERIFY(writeBytes(root("KLVDatabase.rsd"), "earlier database"));
    // Neither a link nor a FIFO is copied (nor waited on).
    QVERIFY(FileFaults::makeLink(root("KLVPatients/Doe.klv"), root("KLVPatients/Link.klv")));
    QVERIFY(FileFaults::makeFifo(root("KLVPatients/Pipe.klv")));
    const QDateTime saved = QDateTime::currentDateTime().addDays(-400);
    {
        QFile f(root("KLVPatients/Roe.klv"));
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(saved, QFileDevice::FileModificationTime));
    }
    // The user already has a newer plan of that name: it stays.
    QVERIFY(writeBytes(user("KLVPatients/Doe.klv"), "the user's Doe"));

    QCOMPARE(EarlierFiles::copyToUserFolder(), 3);
    QCOMPARE(fileBytes(user("KLVPatients/Doe.klv")), QByteArray("the user's Doe"));
    QCOMPARE(fileBytes(user("KLVPatients/Roe.klv")), QByteArray("earlier Roe"));
    QCOMPARE(fileBytes(user("KLVPatients/2019/Poe.klv")), QByteArray("earlier Poe"));
    QCOMPARE(fileBytes(user("KLVDatabase.rsd")), QByteArray("earlier database"));
    QCOMPARE(fileBytes(Paths::localDatabaseFile()), QByteArray("earlier database"));
    QVERIFY(!QFileInfo::exists(user("KLVPatients/Link.klv")));
    QVERIFY(!QFileInfo::exists(user("KLVPatients/Pipe.klv")));
    // The recent list still sees when the plan was saved.
    QCOMPARE(QFileInfo(user("KLVPatients/Roe.klv")).lastModified().toSecsSinceEpoch(),
             saved.toSecsSinceEpoch());

    // Nothing is deleted beside the application.
    for (const char *name : {"KLVPatients/Doe.klv", "KLVPatients/Roe.klv",
                             "KLVPatients/2019/Poe.klv", "KLVDatabase.rsd"})
        QVERIFY2(QFileInfo::exists(root(name)), name);
    QVERIFY(Msg::history().isEmpty());

    // The next start finds them all there and copies nothing, even when a user's plan was
    // changed since.
    QVERIFY(writeBytes(user("KLVPatients/Roe.klv"), "the user's Roe"));
    QCOMPARE(EarlierFiles::copyToUserFolder(), 0);
    QCOMPARE(fileBytes(user("KLVPatients/Roe.klv")), QByteArray("the user's Roe"));
}

void TestEarlierFiles::failedCopyIsReportedAndLosesNothing()
{
    QVERIFY(writeBytes(root("KLVPatients/Doe.klv"), "earlier Doe"));
    QVERIFY(writeBytes(root("KLVPatients/Roe.klv"), "earlier Roe"));
    // A plain file where the user's patients folder would be: no plan can go there.
    QVERIFY(writeBytes(user("KLVPatients"), "in the way"));
    QCOMPARE(EarlierFiles::copyToUserFolder(), 0);
    QCOMPARE(Msg::history().size(), 1);
    QVERIFY(Msg::history().at(0).informative.contains(root("KLVPatients")));
    QCOMPARE(fileBytes(root("KLVPatients/Doe.klv")), QByteArray("earlier Doe"));
    QCOMPARE(fileBytes(user("KLVPatients")), QByteArray("in the way"));
}

KALVORA_TEST(TestEarlierFiles)
#include "tst_earlier_files.moc"
