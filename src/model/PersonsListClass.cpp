/*
 * Keeps one staff name list and moves it between memory and one of two stores, a tab-separated
 * text file or a database table. Load and Save pick the store by useTable: the file way runs
 * through ReadText and FileText, the table way through a StaffTables object that all lists share.
 * Until setStaffTables has installed that object, reading a table gives an empty list and storing
 * a person fails. Whatever refills persons also sets numPersons, so the two stay equal.
 */
#include "model/PersonsListClass.h"

#include "model/FileIO.h"
#include "model/Msg.h"
#include "model/Paths.h"
#include "model/StreamIO.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

const char kTitle[] = "KLV Names";
const char kComment[]
    = "// a list in the form NAME <tab> EMAIL(T or F) <tab> MAILDAYS <tab> ADDRESS";
const char kDamaged[] = "The KLV names file appears to be damaged.";
const char kFolder[] = "KLVStaff";

// The static sits inside the function so that it exists from the first call on. A reference is
// returned because setStaffTables assigns through it.
std::shared_ptr<StaffTables> &tablesRef()
{
    static std::shared_ptr<StaffTables> tables;
    return tables;
}

// The only table names that reach the database layer.
QString fixedTableName(const QString &name)
{
    // Letter case is ignored but the fixed spelling is returned: "doctors" gives "Doctors", while
    // "Staff" gives an empty text, which the callers take as a refusal.
    for (const char *fixed : {"Doctors", "Residents", "Planners"}) {
        if (name.compare(QLatin1String(fixed), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(fixed);
    }
    return QString();
}

// Just the first character counts: "true", "Yes" and "1" switch e-mail on; "false", "0", an empty
// field or one with a leading space leave it off.
bool flagIsYes(const QString &field)
{
    if (field.isEmpty())
        return false;
    const QChar c = field.at(0);
    return c == QLatin1Char('t') || c == QLatin1Char('T') || c == QLatin1Char('y')
        || c == QLatin1Char('Y') || c == QLatin1Char('1');
}

// The staff list file to read: the user's copy when there is one, else the file shipped
// beside the application. Empty when fileName is not a bare name.
QString readPath(const QString &fileName)
{
    // childPath serves as a test here and its result is dropped. It is needed because readablePath
    // takes relative paths with folders in them.
    if (Paths::childPath(QLatin1String(kFolder), fileName).isEmpty())
        return QString();
    return Paths::readablePath(QLatin1String(kFolder) + QLatin1Char('/') + fileName);
}

// The folder staff lists are saved into: "KLVStaff" in the user's data folder, made there only
// when the application has one beside it; empty when there is none.
QString writeFolder()
{
    const QString user = Paths::userDataFolder();
    // With an empty base the joined path would be "/KLVStaff", at the root of the file system.
    if (user.isEmpty())
        return QString();
    const QString writable = user + QLatin1Char('/') + QLatin1String(kFolder);
    if (QFileInfo(writable).isDir())
        return writable;
    const QString shipped = Paths::dataRoot() + QLatin1Char('/') + QLatin1String(kFolder);
    if (QFileInfo(shipped).isDir() && !QFileInfo::exists(writable) && QDir().mkpath(writable))
        return writable;
    return QString();
}

} // namespace

void PersonsListClass::Init()
{
    numPersons = 0;
    persons.clear();
}

QString PersonsListClass::placeholderSuffix()
{
    // ".invalid" is reserved (RFC 2606): no mail can be delivered there.
    return QStringLiteral("@nowhere.invalid");
}

bool PersonsListClass::isCommentLine(const QString &line)
{
    return line.startsWith(QLatin1String("//"));
}

void PersonsListClass::Read(QIODevice &in)
{
    // A list larger than any staff list reads as damaged rather than filling the memory.
    ReadText(FileIO::readCapped(in).value_or(QByteArray()));
}

void PersonsListClass::ReadText(const QByteArray &bytes)
{
    persons.clear();

    const QString text = FileIO::decodeLines(bytes);
    // "KLV Names\nA\n" splits into three pieces, the last one empty; left in, it would become a
    // nameless person.
    QStringList lines = text.split(QLatin1Char('\n'));
    // The line end of the last line starts no further line.
    if (text.endsWith(QLatin1Char('\n')))
        lines.removeLast();

    const QString title = lines.isEmpty() ? QString() : lines.first();
    if (title.compare(QLatin1String(kTitle), Qt::CaseInsensitive) != 0) {
        Msg::beep();
        Msg::show(QString::fromLatin1(kDamaged), QString(), Msg::Icon::Warning);
        numPersons = 0;
        return;
    }

    // At least one line is read after the title; a read at the end gives an empty line.
    qsizetype i = 1;
    do {
        const QString line = i < lines.size() ? lines.at(i) : QString();
        // Advanced before the comment test because continue jumps to the loop condition. The file
        // FileText writes for an empty list, title and comment line alone, thus ends after one
        // round with no persons.
        ++i;
        if (isCommentLine(line))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        auto field = [&fields](int k) { return k < fields.size() ? fields.at(k) : QString(); };
        PersonClass p;
        p.Init();
        p.name = field(0);
        p.email = flagIsYes(field(1));
        p.mailDays = field(2);
        p.address = field(3);
        if (p.address.isEmpty())
            p.address = p.name + placeholderSuffix();
        persons.append(p);
    } while (i < lines.size());

    numPersons = qint32(persons.size());
}

QByteArray PersonsListClass::FileText() const
{
    QString text
        = QLatin1String(kTitle) + QLatin1Char('\n') + QLatin1String(kComment) + QLatin1Char('\n');
    // The field order is the one ReadText relies on, by position 0 to 3. A placeholder address
    // filled in on reading is written out like any other.
    for (const PersonClass &p : persons) {
        text += FileIO::fieldText(p.name) + QLatin1Char('\t')
            + (p.email ? QLatin1String("true") : QLatin1String("false")) + QLatin1Char('\t')
            + FileIO::fieldText(p.mailDays) + QLatin1Char('\t') + FileIO::fieldText(p.address)
            + QLatin1Char('\n');
    }
    return text.toUtf8();
}

bool PersonsListClass::Write(QIODevice &out) const
{
    const QByteArray bytes = FileText();
    // A failed write returns -1 and a partial one a smaller count; both differ from the size.
    return out.write(bytes) == bytes.size();
}

void PersonsListClass::setStaffTables(std::shared_ptr<StaffTables> tables)
{
    tablesRef() = std::move(tables);
}

std::shared_ptr<StaffTables> PersonsListClass::staffTables()
{
    return tablesRef();
}

void PersonsListClass::ReadFromDatabase(const QString &tableName)
{
    // The old entries go first, so an unknown table name, missing tables or a failed query leaves
    // the list empty, whereas a file that Load cannot read leaves it unchanged.
    persons.clear();
    numPersons = 0;
    const QString table = fixedTableName(tableName);
    // This copy of the pointer keeps the tables alive through the query even if setStaffTables
    // replaces them meanwhile.
    const std::shared_ptr<StaffTables> tables = tablesRef();
    if (table.isEmpty() || !tables)
        return;
    const std::optional<QList<PersonClass>> rows = tables->readPersons(table);
    if (!rows)
        return;
    for (const PersonClass &row : *rows) {
        PersonClass p;
        p.Init();
        p.name = row.name;
        p.email = row.email;
        p.mailDays = row.mailDays;
        p.address = row.address;
        persons.append(p);
    }
    numPersons = qint32(persons.size());
}

bool PersonsListClass::AddUserToDatabase(qint32 index, const QString &tableName) const
{
    if (index < 0 || index >= persons.size())
        return false;
    const QString table = fixedTableName(tableName);
    const std::shared_ptr<StaffTables> tables = tablesRef();
    if (table.isEmpty() || !tables)
        return false;
    return tables->storePerson(table, persons.at(index));
}

bool PersonsListClass::UpdateDatabase(const QString &tableName) const
{
    // Persons are stored and committed singly, so after a failure the ones before it stay stored.
    // An empty list gives true without touching the tables.
    for (qint32 i = 0; i < persons.size(); ++i) {
        if (!AddUserToDatabase(i, tableName))
            return false;
    }
    return true;
}

void PersonsListClass::Load(const QString &fileName, bool useTable, const QString &tableName)
{
    if (useTable) {
        ReadFromDatabase(tableName);
        return;
    }
    const QString path = readPath(fileName);
    if (path.isEmpty())
        return;
    FileIO::ReadError error = FileIO::ReadError::None;
    QString reason;
    const std::optional<QByteArray> bytes = FileIO::readAll(path, &error, &reason);
    if (bytes) {
        ReadText(*bytes);
        return;
    }
    // A missing file or folder says nothing; one that is there but cannot be read is reported.
    if (error != FileIO::ReadError::Missing)
        Msg::show(QStringLiteral("The staff list \"%1\" could not be read.").arg(fileName),
                  reason + QStringLiteral(" The list was left as it was."), Msg::Icon::Warning);
}

bool PersonsListClass::Save(const QString &fileName, bool useTable, const QString &tableName,
                            QString *errorText) const
{
    if (useTable)
        return UpdateDatabase(tableName);
    const QString folder = writeFolder();
    if (folder.isEmpty())
        return false;
    const QString path = Paths::childPath(folder, fileName);
    if (path.isEmpty())
        return false;
    QString error;
    if (FileIO::saveAtomically(
            path, [this](QIODevice &file) { return Write(file); }, &error))
        return true;
    // The returns further up leave errorText as the caller passed it, so false can come without a
    // reason.
    if (errorText)
        *errorText = error.isEmpty() ? QStringLiteral("The file could not be written.") : error;
    return false;
}
