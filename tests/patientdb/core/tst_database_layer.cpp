/*
 * Runs the database layer against a local SQLite file and a PostgreSQL server and checks its
 * tables, indexes, messages and connection state. A test usually connects through USE_ENGINE, acts
 * through DatabaseLayer or PlanRows, and looks at the result over DatabaseFixture's own admin
 * connection, so that a check does not lean on the layer it checks. What the user would be shown
 * is collected in m_db.messages and compared as text. The preferences and the two connected flags
 * in Module1 are shared state: statements are routed by them, so a test that calls a connect
 * function itself stores its result in the flag.
 */
#include "DatabaseFixture.h"
#include "common/ClosedPort.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"

#include "model/Paths.h"
#include "patientdb/core/PlanRows.h"

#include <QBuffer>
#include <QStorageInfo>

// The connections, the statement layer's routing and messages, and the tables it creates.
class TestDatabaseLayer : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init before and cleanup after each data row, not once per test function, so
    // the local and the server row of one test go through the same set-up.
    void init();
    void cleanup();

    void tablesHaveTheirColumnsAndTypes_data();
    void tablesHaveTheirColumnsAndTypes();
    void localFileCreatedInUserFolder();
    void unusablePreferredFileFallsBackToDefault();
    void damagedLocalFileIsRefused();
    void missingLocalTablesAreCreated();
    void missingServerTablesAreCreated();
    void localListReadsItsIndex();
    void writeAheadLogOnlyOnLocalFileSystems_data();
    void writeAheadLogOnlyOnLocalFileSystems();
    void storesAreSeenAtOnceAndEndInTheOneFile();
    // The test fetches a column named engine, so the rows from addEngineRows must supply it; the
    // body then runs once for each row.
    void storeFindsItsKeyThroughAnIndex_data() { addEngineRows(); }
    void storeFindsItsKeyThroughAnIndex();
    void olderTableGetsTheKeyColumn_data() { addEngineRows(); }
    void olderTableGetsTheKeyColumn();
    void keyFoldsAsTextCompares_data();
    void keyFoldsAsTextCompares();
    void serverKeysFoldedIntoTheNewestRow();
    void failedCommitShowsTheEngineCode_data() { addEngineRows(); }
    void failedCommitShowsTheEngineCode();
    void ownSessionFoundByBackendId();
    void closingEndsOnlyOurSession();
    void localErrorNamesTheOperation();
    void serverErrorClosesOurConnection();
    void serverEndingOurSessionIsReported();
    void notConnectedFailsSilently_data() { addEngineRows(); }
    void notConnectedFailsSilently();
    void unknownLocationIsReported();
    void nulTextIsNeverRun_data() { addEngineRows(); }
    void nulTextIsNeverRun();
    void startUpFallsBackToLocalFile();
    void reconnectEndsTheFallBack();
    void tlsRequiredRefusesPlainServer();
    void wrongPasswordIsNotShown();
    void sslModeKeptInPreferences_data();
    void sslModeKeptInPreferences();
    void onlyFixedNamesReachStatements();
    void storedDatesReadBack_data();
    void storedDatesReadBack();

private:
    // One fixture serves all the tests. Its messages list grows with each message shown, so a test
    // that provokes errors in several steps clears it between them and can then compare the exact
    // list.
    DatabaseFixture m_db;
};

KALVORA_TEST(TestDatabaseLayer)

void TestDatabaseLayer::init()
{
    // The local database files of the tests are made in this folder, so without it no test can
    // start.
    QVERIFY(m_db.dir.isValid());
    Module1::InitGlobals();
    DatabaseLayer::Init();
    m_db.installMessages();
}

void TestDatabaseLayer::cleanup()
{
    m_db.finish();
}

void TestDatabaseLayer::tablesHaveTheirColumnsAndTypes_data()
{
    // Four tables on two engines make eight rows, so a wrong column is reported with its table and
    // engine.
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("table");
    for (const char *table : {"Patients", "Doctors", "Residents", "Planners"}) {
        QTest::addRow("local file: %s", table) << "local" << table;
        QTest::addRow("SQL server: %s", table) << "server" << table;
    }
}

// Compares what the engine's own catalogue says with DatabaseLayer::columns(), in order as well as
// in name and type: a column added at another place fails here too.
void TestDatabaseLayer::tablesHaveTheirColumnsAndTypes()
{
    QFETCH(QString, engine);
    QFETCH(QString, table);
    USE_ENGINE(m_db, engine);
    const bool local = engine == QLatin1String("local");
    // The declared types, as each engine names them.
    auto typeName = [local](const QString &column) -> QString {
        // The type follows from the column's name, and the first match decides. Course1Date ends
        // in "date" and is a date; FilenameKey matches none of the tests and falls through to the
        // text type at the end.
        const QString c = column.toLower();
        if (c == "emailok" || c == "email" || c.endsWith("plan"))
            return QStringLiteral("boolean");
        if (c.endsWith("date"))
            return QStringLiteral("date");
        if (c == "private" || c == "klvfileimage" || c.endsWith("data"))
            return local ? QStringLiteral("blob") : QStringLiteral("bytea");
        if (c == "mailsent")
            return local ? QStringLiteral("timestamp")
                         : QStringLiteral("timestamp without time zone");
        return local ? QStringLiteral("varchar") : QStringLiteral("character varying");
    };
    QSqlQuery q(DatabaseFixture::admin());
    QVERIFY(q.exec(local ? QStringLiteral("PRAGMA table_info(") + table + QLatin1Char(')')
                         : QStringLiteral("SELECT column_name, data_type FROM "
                                          "information_schema.columns WHERE table_name = '")
                           + table.toLower() + QStringLiteral("' ORDER BY ordinal_position")));
    QStringList names, types, expectedTypes;
    while (q.next()) {
        names << q.value(local ? 1 : 0).toString().toLower();
        types << q.value(local ? 2 : 1).toString().toLower();
    }
    const std::optional<DatabaseLayer::Table> t = DatabaseLayer::tableFromName(table);
    QVERIFY(t);
    QStringList expected;
    for (const QString &c : DatabaseLayer::columns(*t)) {
        expected << c.toLower();
        expectedTypes << typeName(c);
    }
    // columns() leaves the key column out, so for Patients the catalogue must show 48 + 1 = 49
    // columns; the staff tables have exactly their 6.
    QCOMPARE(expected.size(), *t == DatabaseLayer::Table::Patients ? 48 : 6);
    // After the table's own columns, the key column the layer keeps for its stores.
    if (*t == DatabaseLayer::Table::Patients) {
        expected << QStringLiteral("filenamekey");
        expectedTypes << typeName(QStringLiteral("FilenameKey"));
    }
    QCOMPARE(names, expected);
    QCOMPARE(types, expectedTypes);
}

// With no file named in the preferences the layer makes one at its default path, tells of each
// step through the callback, and on the second connect finds the file and makes nothing.
void TestDatabaseLayer::localFileCreatedInUserFolder()
{
    const QString path = Paths::localDatabaseFile();
    // A file left by an earlier run would be found instead of created, and the progress lines
    // below would differ.
    QFile::remove(path);
    QVERIFY(path.startsWith(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
    Module1::gPrefs.databaseFile.clear();
    QStringList progress;
    auto collect = [&progress](const QString &m) { progress << m; };
    QVERIFY(DatabaseLayer::ConnectToLocalDatabase(collect));
    QCOMPARE(progress,
             (QStringList {"Creating new database file", "Creating new patients table",
                           "Creating new doctors table", "Creating new residents table",
                           "Creating new planners table"}));
    QVERIFY(QFileInfo(path).isFile());
    QCOMPARE(DatabaseLayer::localDatabaseFile(), path);
    // Cleared so that the second connect is judged alone: one line for the file found and none for
    // a table, since all four exist by now.
    progress.clear();
    QVERIFY(DatabaseLayer::ConnectToLocalDatabase(collect));
    QCOMPARE(progress, QStringList {"KLVDatabase.rsd found"});
    QVERIFY(m_db.messages.isEmpty());
    // The connection has to let go of the file before it is removed, so that the default path is
    // empty again for later tests.
    DatabaseLayer::CloseConnections();
    QFile::remove(path);
}

// A preferred file counts only when its path is absolute and its folder exists. Otherwise
// localDatabaseFile() answers with the default path, so a mistyped preference does not leave the
// program without a database.
void TestDatabaseLayer::unusablePreferredFileFallsBackToDefault()
{
    Module1::gPrefs.databaseFile = m_db.dir.filePath(QStringLiteral("no such folder/db.rsd"));
    QCOMPARE(DatabaseLayer::localDatabaseFile(), Paths::localDatabaseFile());
    Module1::gPrefs.databaseFile = QStringLiteral("relative.rsd");
    QCOMPARE(DatabaseLayer::localDatabaseFile(), Paths::localDatabaseFile());
    Module1::gPrefs.databaseFile = m_db.localFile();
    QCOMPARE(DatabaseLayer::localDatabaseFile(), m_db.localFile());
}

// A file that is no database must be neither opened nor replaced by a new one: it may be a user's
// damaged data.
void TestDatabaseLayer::damagedLocalFileIsRefused()
{
    {
        QFile file(m_db.localFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 4096 bytes of x lack the header every SQLite file begins with, so the engine refuses the
        // file when it is first read. The block closes the file, and so writes it out, before the
        // layer opens it.
        file.write(QByteArray(4096, 'x'));
    }
    Module1::gPrefs.databaseFile = m_db.localFile();
    QVERIFY(!DatabaseLayer::ConnectToLocalDatabase());
    // Exactly one message: the connect stops at the first error and does not go on to make tables
    // in the file.
    QCOMPARE(m_db.messages.size(), 1);
    QVERIFY2(m_db.messages.first().startsWith(
                 QStringLiteral("Local database error from ConnectToLocalDatabase: ")),
             qPrintable(m_db.messages.first()));
    // The file is left as it was.
    QCOMPARE(QFileInfo(m_db.localFile()).size(), 4096);
}

// Tables are looked for each time an existing file is opened, not only when the file is new.
void TestDatabaseLayer::missingLocalTablesAreCreated()
{
    USE_ENGINE(m_db, QStringLiteral("local"));
    QSqlQuery q(DatabaseFixture::admin());
    QVERIFY(q.exec(QStringLiteral("DROP TABLE Doctors")));
    // Lets go of the statement on the admin connection before the layer opens the same file again.
    q = QSqlQuery();
    Module1::gREALSQLConnected = DatabaseLayer::ConnectToLocalDatabase();
    QVERIFY(Module1::gREALSQLConnected);
    QCOMPARE(DatabaseFixture::count(QStringLiteral("SELECT COUNT(*) FROM Doctors")), 0);
}

// The patient list's query is answered from the index of its columns, never by walking the
// stored plan images; a file made before the index gets it when it is opened.
void TestDatabaseLayer::localListReadsItsIndex()
{
    USE_ENGINE(m_db, QStringLiteral("local"));
    // Asked on the layer's own connection, the one the list's query runs on.
    const auto plan = [] {
        // Gives the steps of the query plan as one text, empty when the statement fails. The two
        // dates are bound as in a real query, since only the plan is wanted and no row is read.
        QSqlQuery q;
        if (!DatabaseLayer::MySQLSelect(
                QStringLiteral("test"),
                QStringLiteral("EXPLAIN QUERY PLAN SELECT ")
                    + DatabaseLayer::listColumns().join(QStringLiteral(", "))
                    + QStringLiteral(" FROM Patients WHERE Course1Date >= ? OR Course8Date <= ?"),
                {QStringLiteral("2026-01-01"), QStringLiteral("2026-02-01")}, q))
            return QString();
        QStringList steps;
        // Column 3 of SQLite's EXPLAIN QUERY PLAN is the readable step; the ones before it are
        // numbers.
        while (q.next())
            steps << q.value(3).toString();
        return steps.join(QLatin1Char(';'));
    };
    // COVERING means that the index holds every column asked for, so SQLite does not go to the
    // table's rows at all. A column added to listColumns() but not to the index would lose that
    // word and fail here.
    QVERIFY2(plan().contains(QLatin1String("COVERING INDEX PatientsList")), qPrintable(plan()));

    QVERIFY(DatabaseLayer::MySQLExecute(QStringLiteral("DROP INDEX PatientsList")));
    // Without the index the plan changes, which shows that the first check really depended on it;
    // only then is the file opened again to have the index made anew.
    QVERIFY2(!plan().contains(QLatin1String("PatientsList")), qPrintable(plan()));
    Module1::gREALSQLConnected = DatabaseLayer::ConnectToLocalDatabase();
    QVERIFY(Module1::gREALSQLConnected);
    QVERIFY2(plan().contains(QLatin1String("COVERING INDEX PatientsList")), qPrintable(plan()));
}

void TestDatabaseLayer::writeAheadLogOnlyOnLocalFileSystems_data()
{
    // SQLite's write-ahead log shares memory between the programs using a file, which works only
    // when all of them run on one machine. A file system that may be shared over a network must
    // therefore give false.
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<bool>("log");
    for (const char *local : {"ext4", "xfs", "btrfs", "tmpfs", "overlay", "zfs"})
        QTest::newRow(local) << QByteArray(local) << true;
    // NFS4 in capitals shows that letter case does not matter. The empty type stands for a file
    // system that could not be told, and it too goes without the log.
    for (const char *shared : {"nfs", "nfs4", "NFS4", "cifs", "smb3", "9p", "ceph", "virtiofs",
                               "fuse.sshfs", "fuse.gvfsd-fuse", "fuseblk", ""})
        QTest::newRow(*shared ? shared : "unknown") << QByteArray(shared) << false;
}

void TestDatabaseLayer::writeAheadLogOnlyOnLocalFileSystems()
{
    QFETCH(QByteArray, type);
    QFETCH(bool, log);
    QCOMPARE(DatabaseLayer::UsesWriteAheadLog(type), log);
}

// Another connection sees a store as soon as it returns, and once the connections are closed
// every plan is in the database file alone (nothing left beside it to copy with it).
void TestDatabaseLayer::storesAreSeenAtOnceAndEndInTheOneFile()
{
    // The local engine alone: the journal and the files beside the database exist only there.
    USE_ENGINE(m_db, QStringLiteral("local"));
    // The expected mode follows the folder the test happens to run in: on ext4 the log is
    // expected, on an NFS mount it is not, so the test holds on both.
    const bool log
        = DatabaseLayer::UsesWriteAheadLog(QStorageInfo(m_db.localFile()).fileSystemType());
    // Asked through the layer, because synchronous belongs to a connection and the admin
    // connection may have another value. A failed statement gives an empty text, which matches
    // neither expected value.
    const auto pragma = [](const QString &name) {
        QSqlQuery q;
        return DatabaseLayer::MySQLSelect(QStringLiteral("test"), QStringLiteral("PRAGMA ") + name,
                                          {}, q)
                && q.next()
            ? q.value(0).toString()
            : QString();
    };
    QCOMPARE(pragma(QStringLiteral("journal_mode")),
             log ? QStringLiteral("wal") : QStringLiteral("delete"));
    // 2 is SQLite's FULL: a commit waits until its data has been handed to the disk, so a stored
    // plan outlasts a power cut.
    QCOMPARE(pragma(QStringLiteral("synchronous")), QStringLiteral("2"));

    PlanRows::PatientRow row = *PlanRows::RowFromPlan(QDate(2026, 12, 1));
    for (int i = 0; i < 3; ++i) {
        // Name and file name both change with i, so each round stores a new key and adds a row
        // instead of replacing the one before.
        row.name = QStringLiteral("Patient %1").arg(i);
        row.filename = row.name + QStringLiteral(".klv");
        QVERIFY(PlanRows::StoreRow(row));
        // Counted over the admin connection right after the store returned: a row still held in an
        // open transaction would not be seen there and the count would lag behind.
        QCOMPARE(DatabaseFixture::count(QStringLiteral("SELECT COUNT(*) FROM Patients")), i + 1);
    }
    // SQLite folds the log back into the database and removes the files beside it when the last
    // connection closes, so both the layer's and the admin connection must end before the folder
    // is listed.
    DatabaseLayer::CloseConnections();
    DatabaseFixture::dropAdmin();
    const QDir folder(m_db.dir.path());
    QCOMPARE(folder.entryList(QDir::Files), QStringList {QStringLiteral("KLVDatabase.rsd")});
    {
        // A fresh connection reads the one file that is left. The block ends the query and the
        // handle before removeDatabase, which Qt requires: a connection still in use there draws a
        // warning and its queries stop working.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "tst-reopen");
        db.setDatabaseName(m_db.localFile());
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM Patients")) && q.next());
        QCOMPARE(q.value(0).toInt(), 3);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("tst-reopen"));
}

// A store looks for its key among the stored ones through the key column's index, never by
// reading every key.
void TestDatabaseLayer::storeFindsItsKeyThroughAnIndex()
{
    QFETCH(QString, engine);
    USE_ENGINE(m_db, engine);
    const bool local = engine == QLatin1String("local");
    QSqlQuery q(DatabaseFixture::admin());
    // The server plans a small table by scanning it: asked as it plans a large one.
    if (!local)
        QVERIFY(q.exec(QStringLiteral("SET enable_seqscan = off")));
    // The NULL half stands for rows written by a client that does not know the key column. They
    // have to be looked at too, and this half as well must go through the index.
    QVERIFY2(q.exec((local ? QStringLiteral("EXPLAIN QUERY PLAN ") : QStringLiteral("EXPLAIN "))
                    + QStringLiteral("SELECT Filename FROM Patients WHERE FilenameKey = 'a.klv' "
                                     "OR FilenameKey IS NULL")),
             qPrintable(q.lastError().text()));
    QStringList steps;
    // SQLite puts the readable step in column 3, PostgreSQL gives one line of text per row in
    // column 0.
    while (q.next())
        steps << q.value(local ? 3 : 0).toString();
    const QString plan = steps.join(QLatin1Char(';'));
    // SQLite writes SEARCH for a lookup and SCAN for a walk through all rows. PostgreSQL also
    // calls an index lookup a scan, as in "Bitmap Index Scan", so only "Seq Scan" is ruled out
    // there.
    QVERIFY2(plan.contains(QLatin1String(local ? "INDEX PatientsKey" : "patientskey"),
                           Qt::CaseInsensitive)
                 && !plan.contains(QLatin1String(local ? "SCAN" : "Seq Scan")),
             qPrintable(plan));
}

// A table made before the key column (or by another program) gets it when it is opened, the
// rows it holds filled in; rows written meanwhile without it are still found.
void TestDatabaseLayer::olderTableGetsTheKeyColumn()
{
    QFETCH(QString, engine);
    USE_ENGINE(m_db, engine);
    const bool local = engine == QLatin1String("local");
    const PlanRows::PatientRow row = DatabaseFixture::rowWithoutCourses(
        QStringLiteral("Émile Müller"), QStringLiteral("Émile Müller_7.klv"), QDate(2026, 1, 5));
    QVERIFY(PlanRows::StoreRow(row));
    // Connects again on the same engine and keeps the matching flag up to date, because the
    // statements after it are routed by the flag.
    const auto reopen = [local] {
        if (local)
            Module1::gREALSQLConnected = DatabaseLayer::ConnectToLocalDatabase();
        else
            Module1::gREALSQLServerConnected = DatabaseLayer::ConnectToRemoteDatabase();
        return local ? Module1::gREALSQLConnected : Module1::gREALSQLServerConnected;
    };
    // SQLite keeps the index name as it was written, PostgreSQL stores it in lower case.
    const QString indexes = local
        ? QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'PatientsKey'")
        : QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE indexname = 'patientskey'");
    QSqlQuery q(DatabaseFixture::admin());
    // The index alone missing, then the column with it.
    QVERIFY2(q.exec(QStringLiteral("DROP INDEX PatientsKey")), qPrintable(q.lastError().text()));
    // Makes sure the index is really gone, so that the count of 1 after reopening proves it was
    // made again.
    QCOMPARE(DatabaseFixture::count(indexes), 0);
    QVERIFY(reopen());
    QCOMPARE(DatabaseFixture::count(indexes), 1);
    // SQLite refuses to drop a column that an index still uses, so the index goes first.
    QVERIFY2(q.exec(QStringLiteral("DROP INDEX PatientsKey")), qPrintable(q.lastError().text()));
    QVERIFY2(q.exec(QStringLiteral("ALTER TABLE Patients DROP COLUMN FilenameKey")),
             qPrintable(q.lastError().text()));
    QVERIFY(reopen());
    QCOMPARE(DatabaseFixture::count(indexes), 1);
    QVERIFY2(m_db.messages.isEmpty(), qPrintable(m_db.messages.join(" | ")));
    // The stored row got its key during the reopening, folded with its accents kept: "Émile
    // Müller_7.klv" became "émile müller_7.klv".
    QCOMPARE(DatabaseFixture::value(QStringLiteral("SELECT FilenameKey FROM Patients")).toString(),
             QStringLiteral("émile müller_7.klv"));

    // A row another client wrote without the key column: found all the same.
    QVERIFY(q.exec(QStringLiteral("INSERT INTO Patients (Filename, Name) VALUES "
                                  "('ÉMILE MÜLLER_8.klv', 'ÉMILE MÜLLER')")));
    // The row just inserted has NULL as its key, so it can be found only by folding its Filename.
    // The answer is the name as stored, in capitals, not the text asked for.
    QCOMPARE(
        DatabaseLayer::MatchingKeys(QStringLiteral("test"), QStringLiteral("émile müller_8.KLV")),
        QStringList {"ÉMILE MÜLLER_8.klv"});
    QCOMPARE(
        DatabaseLayer::MatchingKeys(QStringLiteral("test"), QStringLiteral("ÉMILE MÜLLER_7.KLV")),
        QStringList {"Émile Müller_7.klv"});
    // Folding changes letter case and leaves accents alone, so a name written without them is
    // another patient's key.
    QCOMPARE(
        DatabaseLayer::MatchingKeys(QStringLiteral("test"), QStringLiteral("Emile Muller_7.klv")),
        QStringList());
}

// Keys are the same for the store exactly when QString finds them equal without letter case.
void TestDatabaseLayer::keyFoldsAsTextCompares_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    // Builds a string from one code point. One above U+FFFF becomes two UTF-16 units, which a fold
    // working unit by unit would leave unchanged.
    const auto c = [](char32_t code) { return QString::fromUcs4(&code, 1); };
    QTest::newRow("ASCII") << "O'Neil_1.klv"
                           << "o'neil_1.KLV" << true;
    QTest::newRow("umlauts") << "MÜLLER.klv"
                             << "müller.klv" << true;
    // The last letter is the final sigma, whose lower case differs from the ordinary one. Case
    // folding takes both to the same letter, while plain lower-casing would keep them apart.
    QTest::newRow("Greek final sigma") << "ΟΔΥΣΣΕΥΣ"
                                       << "οδυσσευς" << true;
    // U+212A looks like a K and folds to the ordinary k, so a name typed with it meets the same
    // row.
    QTest::newRow("Kelvin sign") << c(0x212A) + "im"
                                 << "kim" << true;
    QTest::newRow("long s") << c(0x017F) + "ara"
                            << "SARA" << true;
    // U+1E9E, the capital sharp s, folds to the small one: one character to one character.
    QTest::newRow("capital sharp s") << "STRA" + c(0x1E9E) + "E"
                                     << "straße" << true;
    // The full folding of Unicode would turn the sharp s into two letters; the comparison here
    // goes one to one, so these stay two keys.
    QTest::newRow("sharp s is not ss") << "STRASSE"
                                       << "straße" << false;
    QTest::newRow("dotless i") << "ISIK"
                               << "ışık" << false;
    QTest::newRow("beyond the BMP") << c(0x10400) << c(0x10428) << true;
    QTest::newRow("accent") << "Emile"
                            << "Émile" << false;
    // Two different halves of surrogate pairs must stay different. A key that went through UTF-8
    // would turn both into the same replacement character and merge two names.
    QTest::newRow("lone surrogates")
        << QChar(u'\xD800') + QString("x") << QChar(u'\xD801') + QString("x") << false;
}

// The expected answer is first checked against QString itself, so a changed Unicode table in Qt
// shows up as a wrong row and not as a fault of foldedKey. Then the folded keys must agree with
// it.
void TestDatabaseLayer::keyFoldsAsTextCompares()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QCOMPARE(a.compare(b, Qt::CaseInsensitive) == 0, same);
    QCOMPARE(DatabaseLayer::foldedKey(a) == DatabaseLayer::foldedKey(b), same);
}

// A server table of an earlier version, where clients storing side by side left patients
// under keys that differ only in letter case: opened, each patient keeps its newest row, every
// row has its key, and the key index holds one row per key from then on.
void TestDatabaseLayer::serverKeysFoldedIntoTheNewestRow()
{
    USE_ENGINE(m_db, QStringLiteral("server"));
    QSqlQuery q(DatabaseFixture::admin());
    // The present table has a unique index that would refuse the doubled rows below, so it is
    // replaced by a plain one of the same name. Opening the table must therefore look at what the
    // index is, not just whether the name exists.
    QVERIFY2(q.exec(QStringLiteral("DROP INDEX PatientsKey")), qPrintable(q.lastError().text()));
    QVERIFY(q.exec(QStringLiteral("CREATE INDEX PatientsKey ON Patients (FilenameKey)")));
    // Each row in a transaction of its own, in this order (the later the newer).
    const auto insert = [&q](const QString &filename, const QString &misc, bool withKey) {
        q.prepare(QStringLiteral("INSERT INTO Patients (Filename, Misc, FilenameKey) "
                                 "VALUES (?, ?, ?)"));
        q.addBindValue(filename);
        q.addBindValue(misc);
        // A QString variant without a value is bound as NULL, which is what a client that knows
        // nothing of the column leaves there; an empty text would be a key of its own.
        q.addBindValue(withKey ? QVariant(DatabaseLayer::foldedKey(filename))
                               : QVariant(QMetaType::fromType<QString>()));
        return q.exec();
    };
    QVERIFY(insert(QStringLiteral("shared Zoë Ørsted-6_ID5.klv"), QStringLiteral("older"), true));
    QVERIFY(insert(QStringLiteral("Ada_1.klv"), QStringLiteral("alone"), true));
    QVERIFY(insert(QStringLiteral("SHARED ZOË ØRSTED-6_ID5.klv"), QStringLiteral("newer"), true));
    QVERIFY(insert(QStringLiteral("Émile_2.klv"), QStringLiteral("older"), true));
    // The newer row of this pair has no key while the older one has. If doubled rows were looked
    // for before the missing keys were filled in, the pair would not be noticed.
    QVERIFY(insert(QStringLiteral("ÉMILE_2.klv"),
                   QStringLiteral("newer, by a client without the key column"), false));
    QVERIFY(insert(QStringLiteral("Other_3.klv"), QStringLiteral("without its key"), false));

    // The whole folding happens inside this connect and must show no message, since the user has
    // nothing to do about it.
    Module1::gREALSQLServerConnected = DatabaseLayer::ConnectToRemoteDatabase();
    QVERIFY(Module1::gREALSQLServerConnected);
    QVERIFY2(m_db.messages.isEmpty(), qPrintable(m_db.messages.join(" | ")));
    QVERIFY(q.exec(QStringLiteral("SELECT Filename, Misc, FilenameKey FROM Patients ORDER BY "
                                  "Filename")));
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString() + QLatin1Char('|')
                + q.value(2).toString();
    // Six rows become four: the two pairs keep their newer row, and the two single rows stay,
    // Other_3.klv now with its key.
    QCOMPARE(rows,
             (QStringList {"Ada_1.klv|alone|ada_1.klv", "Other_3.klv|without its key|other_3.klv",
                           "SHARED ZOË ØRSTED-6_ID5.klv|newer|shared zoë ørsted-6_id5.klv",
                           "ÉMILE_2.klv|newer, by a client without the key column|émile_2.klv"}));
    // The table itself refuses a second row of one key.
    QVERIFY(!q.exec(QStringLiteral("INSERT INTO Patients (Filename, FilenameKey) VALUES "
                                   "('ADA_1.klv', 'ada_1.klv')")));
    // 23505 is PostgreSQL's code for a broken unique constraint, so the insert failed on the key
    // and not for some other reason.
    QCOMPARE(q.lastError().nativeErrorCode(), QStringLiteral("23505"));
    // Stores go on through the unique index.
    const PlanRows::PatientRow row = DatabaseFixture::rowWithoutCourses(
        QStringLiteral("ada"), QStringLiteral("ada_1.KLV"), QDate(2026, 1, 5));
    // "ada_1.KLV" folds to the key of "Ada_1.klv", so the store replaces that row: the file name
    // changes to the new spelling and the count stays at 4.
    QVERIFY2(PlanRows::StoreRow(row), qPrintable(m_db.messages.join(" | ")));
    QCOMPARE(DatabaseFixture::value(QStringLiteral("SELECT Filename FROM Patients WHERE "
                                                   "FilenameKey = 'ada_1.klv'"))
                 .toString(),
             QStringLiteral("ada_1.KLV"));
    QCOMPARE(DatabaseFixture::count(QStringLiteral("SELECT COUNT(*) FROM Patients")), 4);
}

// A commit the engine refuses shows the engine's own code (here a reference that is checked
// only at the commit: SQLite's 787, a foreign key, or the server's 23503), not the driver's
// kind of error (3); nothing of the transaction stays.
void TestDatabaseLayer::failedCommitShowsTheEngineCode()
{
    QFETCH(QString, engine);
    USE_ENGINE(m_db, engine);
    const bool local = engine == QLatin1String("local");
    QSqlQuery q(DatabaseFixture::admin());
    // Child refers to Parent, so it has to be dropped first. The tables may be left from an
    // earlier run on the same server.
    q.exec(QStringLiteral("DROP TABLE IF EXISTS Child"));
    q.exec(QStringLiteral("DROP TABLE IF EXISTS Parent"));
    QVERIFY2(q.exec(QStringLiteral("CREATE TABLE Parent (id integer PRIMARY KEY)")),
             qPrintable(q.lastError().text()));
    // A deferred reference is not checked by the INSERT but by the commit, which is the only way
    // to make the commit itself fail here.
    QVERIFY2(q.exec(QStringLiteral("CREATE TABLE Child (parent integer REFERENCES Parent (id) "
                                   "DEFERRABLE INITIALLY DEFERRED)")),
             qPrintable(q.lastError().text()));
    // SQLite checks references only where this is switched on, for one connection at a time, and
    // ignores the switch inside a transaction. It therefore goes through the layer's own
    // connection, before the transaction begins.
    if (local)
        QVERIFY(DatabaseLayer::MySQLExecute(QStringLiteral("PRAGMA foreign_keys = ON")));
    {
        // The block ends the transaction object before the count at the end, so the count sees the
        // state after it has been given up. The value 7 has no parent, as Parent is empty.
        DatabaseLayer::Transaction transaction;
        QVERIFY(transaction.active());
        QVERIFY(DatabaseLayer::MySQLExecute(QStringLiteral("INSERT INTO Child (parent) VALUES (?)"),
                                            {7}));
        QVERIFY(!transaction.commit());
    }
    QVERIFY(!m_db.messages.isEmpty());
    // The first message is the one of the commit; later ones are not judged. 787 is SQLite's
    // extended code, made of 19 for a constraint and 3 * 256 for the foreign key kind.
    const QString shown = m_db.messages.first();
    QVERIFY2(shown.startsWith(local
                                  ? QStringLiteral("Local database error from MySQLCommit: 787\n\n")
                                  : QStringLiteral("Remote database error from MySQLCommit: "
                                                   "23503\n\n")),
             qPrintable(shown));
    QCOMPARE(DatabaseFixture::count(QStringLiteral("SELECT COUNT(*) FROM Child")), 0);
}

// On the server each table made is told to the user, and those already there are not: only the two
// dropped ones appear, in the order in which the layer makes its tables.
void TestDatabaseLayer::missingServerTablesAreCreated()
{
    USE_ENGINE(m_db, QStringLiteral("server"));
    {
        QSqlQuery q(DatabaseFixture::admin());
        QVERIFY(q.exec(QStringLiteral("DROP TABLE Residents, Planners")));
    }
    Module1::gREALSQLServerConnected = DatabaseLayer::ConnectToRemoteDatabase();
    QVERIFY(Module1::gREALSQLServerConnected);
    QCOMPARE(m_db.messages,
             (QStringList {"Table Residents created on remote server",
                           "Table Planners created on remote server"}));
}

// The layer must know its session by the server's process id. User name and address would not do,
// since other clients may share both.
void TestDatabaseLayer::ownSessionFoundByBackendId()
{
    USE_ENGINE(m_db, QStringLiteral("server"));
    QSqlQuery rows;
    // Asked over the layer's connection, so the server names exactly the session whose id was kept
    // at the connect.
    QVERIFY(DatabaseLayer::MySQLSelect(
        QStringLiteral("Test"), QStringLiteral("SELECT pg_backend_pid(), current_user"), {}, rows));
    QVERIFY(rows.next());
    QCOMPARE(Module1::gConnectionID, rows.value(0).toString());
    QCOMPARE(Module1::gConnectionUsername, rows.value(1).toString());
    // This holds only for a test server reached over the IPv4 loopback address; a socket or
    // another host would give another value.
    QCOMPARE(Module1::gConnectionAddress, QStringLiteral("127.0.0.1"));
    // The test's own session logs in with the same user name and address, and is another.
    QVERIFY(Module1::gConnectionID
            != DatabaseFixture::value(QStringLiteral("SELECT pg_backend_pid()")).toString());
}

void TestDatabaseLayer::closingEndsOnlyOurSession()
{
    USE_ENGINE(m_db, QStringLiteral("server"));
    // Read before the connection is closed, while the id still belongs to the open session.
    const int ours = Module1::gConnectionID.toInt();
    const QString sessions = QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ?");
    QCOMPARE(DatabaseFixture::count(sessions, {ours}), 1);
    DatabaseLayer::CloseConnections();
    // The server ends a session a moment after its client has gone, so the count is asked again
    // until it drops to 0.
    QTRY_COMPARE(DatabaseFixture::count(sessions, {ours}), 0);
    // Another client with the same account goes on working.
    QCOMPARE(DatabaseFixture::count(QStringLiteral("SELECT 1")), 1);
}

// A local error carries the name its caller passed in, here BuildPatientDBList, and leaves the
// connection open, unlike the same error on the server.
void TestDatabaseLayer::localErrorNamesTheOperation()
{
    USE_ENGINE(m_db, QStringLiteral("local"));
    QSqlQuery rows;
    QVERIFY(!DatabaseLayer::MySQLSelect(QStringLiteral("BuildPatientDBList"),
                                        QStringLiteral("SELECT NoSuchColumn FROM Patients"), {},
                                        rows));
    QCOMPARE(m_db.messages.size(), 1);
    // 1 is SQLite's general code for a faulty statement. The engine's own text follows after the
    // blank line, and it names the column.
    QVERIFY2(m_db.messages.first().startsWith(QStringLiteral(
                 "Local database error from MySQLSelect from BuildPatientDBList: 1\n\n")),
             qPrintable(m_db.messages.first()));
    QVERIFY(m_db.messages.first().contains(QStringLiteral("NoSuchColumn")));
    // The local connection stays usable.
    QVERIFY(DatabaseLayer::MySQLSelect(QStringLiteral("Test"),
                                       QStringLiteral("SELECT Filename FROM Patients"), {}, rows));
}

// Any failed statement on the server closes the connection, even a plain mistake in the SQL as
// here, and the user is told so in a second message.
void TestDatabaseLayer::serverErrorClosesOurConnection()
{
    USE_ENGINE(m_db, QStringLiteral("server"));
    QSqlQuery rows;
    QVERIFY(!DatabaseLayer::MySQLSelect(QStringLiteral("BuildPatientDBList"),
                                        QStringLiteral("SELECT NoSuchColumn FROM Patients"), {},
                                        rows));
    QCOMPARE(m_db.messages.size(), 2);
    // 42703 is PostgreSQL's code for a column that does not exist.
    QVERIFY2(m_db.messages.at(0).startsWith(
                 QStringLiteral("Remote database error from MySQLSelect from BuildPatientDBList: "
                                "42703\n\n")),
             qPrintable(m_db.messages.at(0)));
    QCOMPARE(m_db.messages.at(1),
             QStringLiteral("The connection to the SQL server has been closed, try reconnecting "
                            "in KLV preferences."));
    QVERIFY(!Module1::gREALSQLServerConnected);
    m_db.messages.clear();
    // The flag is down by now, so the next statement fails without a word: the user has already
    // been told to reconnect and is not told again for each statement.
    QVERIFY(!DatabaseLayer::MySQLSelect(QStringLiteral("Test"),
                                        QStringLiteral("SELECT Filename FROM Patients"), {}, rows));
    QVERIFY(m_db.messages.isEmpty());
}

// An administrator or a restart ends our session: the next statement tells the user to
// reconnect, although the driver no longer reports the connection open.
void TestDatabaseLayer::serverEndingOurSessionIsReported()
{
    USE_ENGINE(m_db, QStringLiteral("server"));
    // Without an id toInt() would give 0, and the statement below would end no session at all.
    QVERIFY(!Module1::gConnectionID.isEmpty());
    // Waits (at most 10 s) until our session has ended.
    QVERIFY(DatabaseFixture::value(QStringLiteral("SELECT pg_terminate_backend(?, 10000)"),
                                   {Module1::gConnectionID.toInt()})
                .toBool());
    QSqlQuery rows;
    // This is the first statement after the session ended, so the layer learns of the loss only
    // here. The prefix checked stops before the code, which is left open.
    QVERIFY(!DatabaseLayer::MySQLSelect(QStringLiteral("BuildPatientDBList"),
                                        QStringLiteral("SELECT Filename FROM Patients"), {}, rows));
    QCOMPARE(m_db.messages.size(), 2);
    QVERIFY2(m_db.messages.at(0).startsWith(QStringLiteral(
                 "Remote database error from MySQLSelect from BuildPatientDBList: ")),
             qPrintable(m_db.messages.at(0)));
    QCOMPARE(m_db.messages.at(1),
             QStringLiteral("The connection to the SQL server has been closed, try reconnecting "
                            "in KLV preferences."));
    QVERIFY(!Module1::gREALSQLServerConnected);

    // The same for a write, after a reconnect: its begin reports it.
    DatabaseLayer::ResetDatabaseConnection();
    // The reset sets the connected flag itself, unlike the connect functions, whose result the
    // caller stores. It also took a new session id, which the next termination uses.
    QVERIFY(Module1::gREALSQLServerConnected);
    m_db.messages.clear();
    QVERIFY(DatabaseFixture::value(QStringLiteral("SELECT pg_terminate_backend(?, 10000)"),
                                   {Module1::gConnectionID.toInt()})
                .toBool());
    // A transaction whose begin failed is inactive, and ending the temporary object must add no
    // third message. The error bears the name MySQLExecute, as the begin is run through it.
    QVERIFY(!DatabaseLayer::Transaction().active());
    QCOMPARE(m_db.messages.size(), 2);
    QVERIFY2(
        m_db.messages.at(0).startsWith(QStringLiteral("Remote database error from MySQLExecute: ")),
        qPrintable(m_db.messages.at(0)));
    QCOMPARE(m_db.messages.at(1),
             QStringLiteral("The connection to the SQL server has been closed, try reconnecting "
                            "in KLV preferences."));
    QVERIFY(!Module1::gREALSQLServerConnected);
}

// The flags are lowered while the connections are really still open, so this shows that every
// entry point goes by the flags. Each must return false without a message, and the select must
// leave its query inactive.
void TestDatabaseLayer::notConnectedFailsSilently()
{
    QFETCH(QString, engine);
    USE_ENGINE(m_db, engine);
    Module1::gREALSQLConnected = Module1::gREALSQLServerConnected = false;
    QSqlQuery rows;
    QVERIFY(!DatabaseLayer::MySQLSelect(QStringLiteral("Test"),
                                        QStringLiteral("SELECT Filename FROM Patients"), {}, rows));
    QVERIFY(!rows.isActive());
    QVERIFY(!DatabaseLayer::MySQLExecute(QStringLiteral("DELETE FROM Patients")));
    QVERIFY(!DatabaseLayer::MySQLCommit());
    QVERIFY(!DatabaseLayer::MyInsertRecord(DatabaseLayer::Table::Doctors,
                                           {{QStringLiteral("Name"), QStringLiteral("x")}}));
    QVERIFY(!DatabaseLayer::Transaction().active());
    QVERIFY(m_db.messages.isEmpty());
}

// A damaged or newer preference may hold a location that is neither the local file nor the server.
// Each statement then refuses to guess and names itself in the message.
void TestDatabaseLayer::unknownLocationIsReported()
{
    USE_ENGINE(m_db, QStringLiteral("local"));
    // 2 is neither of the two known locations. The local connection made above is still open, so a
    // fall back to it would let the DELETE run.
    Module1::gPrefs.databaseLocation = 2;
    QSqlQuery rows;
    QVERIFY(!DatabaseLayer::MySQLSelect(QStringLiteral("Test"),
                                        QStringLiteral("SELECT Filename FROM Patients"), {}, rows));
    QVERIFY(!DatabaseLayer::MySQLExecute(QStringLiteral("DELETE FROM Patients")));
    QVERIFY(!DatabaseLayer::MySQLCommit());
    QVERIFY(!DatabaseLayer::MyInsertRecord(DatabaseLayer::Table::Doctors,
                                           {{QStringLiteral("Name"), QStringLiteral("x")}}));
    QCOMPARE(m_db.messages,
             (QStringList {"MySQLSelect error: database location constant not recognized",
                           "MySQLExecute error: database location constant not recognized",
                           "MySQLCommit error: database location constant not recognized",
                           "MyInsertRecord error: database location constant not recognized"}));
    // Nothing is connected at start-up either.
    DatabaseLayer::CloseConnections();
    // Starts with both connections closed, as a flag still up from before would hide whether the
    // start-up connected anything.
    DatabaseLayer::ConnectAtStartUp();
    QVERIFY(!Module1::gREALSQLConnected && !Module1::gREALSQLServerConnected);
}

// Every statement refuses a text holding a NUL character before it runs, naming it, and the
// connection stays usable.
void TestDatabaseLayer::nulTextIsNeverRun()
{
    QFETCH(QString, engine);
    USE_ENGINE(m_db, engine);
    // Four characters, the third of them U+0000. Handed on as a C string, such a text would end
    // after "Dr".
    const QString nul = QStringLiteral("Dr") + QChar(0) + QStringLiteral("X");
    // An insert names the column at fault, Address, although Name before it is fine. The other two
    // statements have no column names to go by and count their values from 1.
    QVERIFY(!DatabaseLayer::MyInsertRecord(
        DatabaseLayer::Table::Doctors,
        {{QStringLiteral("Name"), QStringLiteral("ok")}, {QStringLiteral("Address"), nul}}));
    QVERIFY(!DatabaseLayer::MySQLExecute(
        QStringLiteral("INSERT INTO Doctors (Name, Address) VALUES (?, ?)"),
        {QStringLiteral("ok"), nul}));
    QSqlQuery rows;
    QVERIFY(!DatabaseLayer::MySQLSelect(QStringLiteral("Test"),
                                        QStringLiteral("SELECT Name FROM Doctors WHERE Name = ?"),
                                        {nul}, rows));
    QCOMPARE(m_db.messages,
             (QStringList {"MyInsertRecord error: the text of Address holds a NUL character; the "
                           "statement was not run.",
                           "MySQLExecute error: the text of value 2 holds a NUL character; the "
                           "statement was not run.",
                           "MySQLSelect error: the text of value 1 holds a NUL character; the "
                           "statement was not run."}));
    QVERIFY(Msg::history().size() >= 3);
    // The history may hold messages from earlier tests, so only its last three are looked at; the
    // size is checked first to keep the start of mid() from going below 0.
    for (const Msg::Request &shown : Msg::history().mid(Msg::history().size() - 3)) {
        QCOMPARE(shown.informative,
                 QStringLiteral("Remove the character (it can come in with pasted text) and try "
                                "again."));
        QCOMPARE(shown.icon, Msg::Icon::Warning);
    }
    // So are the characters the local file would give back changed.
    m_db.messages.clear();
    // The first text ends in U+FFFF, which is no character; the second holds the later half of a
    // surrogate pair without the first. The refusal is the same on both engines, so a name
    // accepted by one is accepted by the other.
    for (const QString &text : {QStringLiteral("Dr") + QChar(0xFFFF),
                                QStringLiteral("Dr") + QChar(0xDC00) + QStringLiteral("X")})
        QVERIFY(!DatabaseLayer::MySQLSelect(
            QStringLiteral("Test"), QStringLiteral("SELECT Name FROM Doctors WHERE Name = ?"),
            {text}, rows));
    QCOMPARE(m_db.messages,
             (QStringList {"MySQLSelect error: the text of value 1 holds the character U+FFFF; "
                           "the statement was not run.",
                           "MySQLSelect error: the text of value 1 holds an incomplete character "
                           "(U+DC00 without its pair); the statement was not run."}));
    // Both inserts also carried a valid Name, so a count of 0 shows that no part of them was
    // stored.
    QCOMPARE(DatabaseFixture::count(QStringLiteral("SELECT COUNT(*) FROM Doctors")), 0);
    // Bytes may hold NUL; the connection goes on.
    QVERIFY(Module1::gREALSQLConnected || Module1::gREALSQLServerConnected);
    // The table is empty, so success here means only that the statement ran, which is what the
    // check needs.
    QVERIFY(DatabaseLayer::MySQLSelect(QStringLiteral("Test"),
                                       QStringLiteral("SELECT Name FROM Doctors WHERE Name = ?"),
                                       {QStringLiteral("ok")}, rows));
}

// Needs no server: the preferences name one that cannot answer, and the start-up must go on with
// the local file so that the user can still work.
void TestDatabaseLayer::startUpFallsBackToLocalFile()
{
    DatabaseFixture::serverPrefs();
    // Nothing listens on this port, so the connection is refused at once on an ordinary machine;
    // the short time limit covers one that drops the attempt silently.
    Module1::gPrefs.databasePort = QString::number(closedPort());
    Module1::gPrefs.databaseTimeOut = QStringLiteral("2");
    Module1::gPrefs.databaseFile = m_db.localFile();
    QStringList progress;
    DatabaseLayer::ConnectAtStartUp([&progress](const QString &m) { progress << m; });
    QVERIFY(!Module1::gREALSQLServerConnected);
    QVERIFY(Module1::gREALSQLConnected);
    QVERIFY(DatabaseLayer::usingLocalFallback());
    // First the reason the server was not reached, then the notice that the local file is used, so
    // the user knows where the plans go.
    QCOMPARE(m_db.messages.size(), 2);
    QVERIFY(m_db.messages.at(0).startsWith(QStringLiteral("SQL server connection failed: ")));
    QVERIFY(m_db.messages.at(1).contains(QStringLiteral("local database file")));
    // The local file takes the statements although the preferences name the server.
    QCOMPARE(Module1::gPrefs.databaseLocation, qint32(kRemoteDatabase));
    // The engine is taken from the fall back and not from the preference, which stays as the user
    // set it.
    QCOMPARE(DatabaseLayer::currentEngine(), std::optional(DatabaseLayer::Engine::Local));
    Module1::gPatient.name = QStringLiteral("Fallback");
    QVERIFY(PlanRows::AddPatientToDatabase());
    // The layer closes the file first. The test did not go through USE_ENGINE, so it opens the
    // admin connection itself, under the name DatabaseFixture::count looks for.
    DatabaseLayer::CloseConnections();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), DatabaseFixture::kAdmin);
    db.setDatabaseName(m_db.localFile());
    QVERIFY(db.open());
    QCOMPARE(DatabaseFixture::count(QStringLiteral("SELECT COUNT(*) FROM Patients WHERE Name = ?"),
                                    {QStringLiteral("Fallback")}),
             1);
}

// The fall back belongs to the start-up alone. A reconnect asked for by the user tries the server
// again and, if that fails, leaves nothing connected instead of going back to the local file
// unasked.
void TestDatabaseLayer::reconnectEndsTheFallBack()
{
    DatabaseFixture::serverPrefs();
    Module1::gPrefs.databasePort = QString::number(closedPort());
    Module1::gPrefs.databaseFile = m_db.localFile();
    DatabaseLayer::ConnectAtStartUp();
    QVERIFY(DatabaseLayer::usingLocalFallback());
    m_db.messages.clear();
    DatabaseLayer::ResetDatabaseConnection();
    QVERIFY(!DatabaseLayer::usingLocalFallback());
    QVERIFY(!Module1::gREALSQLConnected && !Module1::gREALSQLServerConnected);
    // No engine at all, so the statements that follow fail instead of being stored in the local
    // file by surprise.
    QVERIFY(!DatabaseLayer::currentEngine());
    // The part up to here runs on any machine; what follows needs the test server and is left out,
    // with the test passed, where none is set up.
    if (!DatabaseFixture::serverConfigured())
        return;
    Module1::gPrefs.databasePort = qEnvironmentVariable("KALVORA_TEST_PG_PORT");
    DatabaseLayer::ResetDatabaseConnection();
    QVERIFY2(Module1::gREALSQLServerConnected, qPrintable(m_db.messages.join(" | ")));
    QCOMPARE(DatabaseLayer::currentEngine(), std::optional(DatabaseLayer::Engine::Remote));
}

// "prefer" takes TLS when offered and goes on without it otherwise, "require" must give up.
// Falling back silently would send patient data unencrypted against the user's setting.
void TestDatabaseLayer::tlsRequiredRefusesPlainServer()
{
    USE_ENGINE(m_db, QStringLiteral("server"));
    // The test server offers no TLS: "prefer" connected above, "require" must not.
    Module1::gPrefs.databaseSSLMode = QStringLiteral("require");
    // The mode matters only while a connection is being made, so the open one has to end first.
    DatabaseLayer::CloseConnections();
    QVERIFY(!DatabaseLayer::ConnectToRemoteDatabase());
    QCOMPARE(m_db.messages.size(), 1);
    QVERIFY(m_db.messages.first().startsWith(QStringLiteral("SQL server connection failed: ")));
}

// A refused login is told apart from a server that was not reached, and its message must not
// contain the password, since messages may be read by others or copied into a report.
void TestDatabaseLayer::wrongPasswordIsNotShown()
{
    USE_ENGINE(m_db, QStringLiteral("server"));
    DatabaseLayer::CloseConnections();
    const QString wrong = QStringLiteral("Wrong-Secret-4711");
    SecretStore::setPassword(SecretStore::Secret::DatabasePassword, wrong);
    QVERIFY(!DatabaseLayer::ConnectToRemoteDatabase());
    QCOMPARE(m_db.messages.size(), 1);
    // The server was reached and refused the login.
    QVERIFY2(m_db.messages.first().startsWith(
                 QStringLiteral("Kalvora could not log in to the SQL server as ")),
             qPrintable(m_db.messages.first()));
    QVERIFY(!m_db.messages.first().contains(wrong));
    // Without loaded preferences no account is built in: no login either.
    Module1::gPrefsLoaded = false;
    // The right password is put back, so the refusal that follows can come only from the
    // preferences not being loaded.
    SecretStore::setPassword(SecretStore::Secret::DatabasePassword,
                             qEnvironmentVariable("KALVORA_TEST_PG_PASSWORD"));
    Module1::gPrefs.databaseTimeOut = QStringLiteral("2");
    QVERIFY(!DatabaseLayer::ConnectToRemoteDatabase());
}

void TestDatabaseLayer::sslModeKeptInPreferences_data()
{
    // mode is what the preferences hold when written, read is what must come back from the file.
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("read");
    QTest::newRow("prefer") << "prefer"
                            << "prefer";
    QTest::newRow("require") << "require"
                             << "require";
    QTest::newRow("verify-full") << "verify-full"
                                 << "verify-full";
    QTest::newRow("verify-ca") << "verify-ca"
                               << "verify-ca";
    // "disable" would switch encryption off for good, so it comes back as the default and an
    // edited file cannot keep it.
    QTest::newRow("weaker modes are not kept") << "disable"
                                               << "prefer";
    QTest::newRow("empty") << ""
                           << "prefer";
}

// Writes the preferences, reads them into another object and copies that one, so the mode is
// followed through Write, Read and Copy.
void TestDatabaseLayer::sslModeKeptInPreferences()
{
    QFETCH(QString, mode);
    QFETCH(QString, read);
    PrefsClass prefs;
    prefs.Init();
    QCOMPARE(prefs.databaseSSLMode, QStringLiteral("prefer"));
    QByteArray defaultBytes;
    {
        // The block ends the stream before its bytes are compared.
        QDataStream s(&defaultBytes, QIODevice::WriteOnly);
        prefs.Write(s);
    }
    prefs.databaseSSLMode = mode;
    QByteArray bytes;
    {
        QDataStream s(&bytes, QIODevice::WriteOnly);
        prefs.Write(s);
    }
    // The default leaves the file as older programs wrote it.
    if (read == QLatin1String("prefer"))
        QCOMPARE(bytes, defaultBytes);
    PrefsClass back;
    back.Init();
    // Starts from a value other than the default: if Read set the mode only when the file holds
    // one, this value would stay and the rows expecting "prefer" would fail.
    back.databaseSSLMode = QStringLiteral("verify-full");
    QDataStream in(bytes);
    back.Read(in);
    QCOMPARE(back.databaseSSLMode, read);
    PrefsClass copy;
    copy.Copy(back);
    QCOMPARE(copy.databaseSSLMode, read);
}

// Names of tables and columns cannot be bound like values and end up in the SQL text, so only
// names from the layer's own lists may pass.
void TestDatabaseLayer::onlyFixedNamesReachStatements()
{
    USE_ENGINE(m_db, QStringLiteral("local"));
    QVERIFY(!DatabaseLayer::tableFromName(QStringLiteral("Patients; DROP TABLE Doctors")));
    // Letter case does not matter, but the whole name must match: the text above begins with a
    // real table name and is refused all the same.
    QCOMPARE(DatabaseLayer::tableFromName(QStringLiteral("planners")),
             std::optional(DatabaseLayer::Table::Planners));
    // A column that is not the table's own: nothing is run.
    QVERIFY(!DatabaseLayer::MyInsertRecord(
        DatabaseLayer::Table::Doctors,
        {{QStringLiteral("Name"), QStringLiteral("x")},
         {QStringLiteral("Email) VALUES (1); DROP TABLE Doctors; --"), true}}));
    // A count of 0 says two things: the table was not dropped, and the row was not stored without
    // the unknown column either.
    QCOMPARE(DatabaseFixture::count(QStringLiteral("SELECT COUNT(*) FROM Doctors")), 0);
    // The staff lists take only their three tables.
    PersonsListClass list;
    // Patients is a real table but holds no staff, so the list must refuse it and stay empty
    // rather than read patients as persons.
    list.ReadFromDatabase(QStringLiteral("Patients"));
    QVERIFY(list.persons.isEmpty());
    QVERIFY(m_db.messages.isEmpty());
}

void TestDatabaseLayer::storedDatesReadBack_data()
{
    // The stored value is a QVariant because the engines differ: SQLite hands a date back as text,
    // PostgreSQL as a date.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QDate>("date"); // invalid: no date
    QTest::newRow("SQL date text") << QVariant("2026-03-02") << QDate(2026, 3, 2);
    // A time of day after the date is dropped, with a blank or a T between them.
    QTest::newRow("with a time of day") << QVariant("2026-03-02 12:00:00") << QDate(2026, 3, 2);
    QTest::newRow("ISO date-time") << QVariant("2026-03-02T12:00:00.000") << QDate(2026, 3, 2);
    QTest::newRow("date value") << QVariant(QDate(2026, 3, 2)) << QDate(2026, 3, 2);
    // The shape is right but February has no 30th, so the result is no date and not one moved into
    // March.
    QTest::newRow("no such day") << QVariant("2026-02-30") << QDate();
    // A fifth digit moves the hyphens, so cutting the text after ten characters must not yield a
    // wrong date.
    QTest::newRow("longer year") << QVariant("20260-03-02") << QDate();
    QTest::newRow("no hyphens") << QVariant("20260302") << QDate();
    QTest::newRow("letters") << QVariant("2026-0a-02") << QDate();
    QTest::newRow("null") << QVariant() << QDate();
}

void TestDatabaseLayer::storedDatesReadBack()
{
    QFETCH(QVariant, stored);
    QFETCH(QDate, date);
    // Two invalid dates compare equal in Qt, so the rows that expect no date are checked by the
    // same line.
    QCOMPARE(DatabaseLayer::readDate(stored), date);
}

#include "tst_database_layer.moc"
