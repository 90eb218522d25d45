#pragma once

#include "model/PersonClass.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

// The staff tables ("Doctors", "Residents", "Planners") of the patient database. The database
// layer installs one with PersonsListClass::setStaffTables; until it does, every table
// operation acts as on a database that is not connected. The table name handed in is always
// one of the three fixed names.
class StaffTables
{
public:
    virtual ~StaffTables() = default;
    // The table's rows in the order the database returns them, each as a person with name,
    // email, mailDays and address from Name, Email, Maildays and Address (mailSent 0, an empty
    // Address left empty); nothing when the query failed.
    virtual std::optional<QList<PersonClass>> readPersons(const QString &table) = 0;
    // Stores one person and commits: the first row whose Name equals person.name ignoring
    // letter case is edited (Name takes the person's letter case), else a row is added; Name,
    // Email, Maildays, Address and Mailsent (person.mailSent as a date-time) are set. False
    // when anything failed.
    virtual bool storePerson(const QString &table, const PersonClass &person) = 0;
};

// One staff name list (doctors, residents or planners), kept in a staff list file in
// "KLVStaff" beside the application or in a staff table.
class PersonsListClass
{
public:
    qint32 numPersons = 0;
    QList<PersonClass> persons; // list order

    void Init();

    // Replaces the entries with the persons of a staff list file (device at its start). UTF-8
    // or Latin-1, any line end. A first line other than "KLV Names", or more than
    // FileIO::kMaxReadBytes, beeps, shows the damage message and leaves the list empty.
    void Read(QIODevice &in);
    void ReadText(const QByteArray &bytes);
    // Writes the whole staff list file (UTF-8, LF). False when the device took not every byte.
    bool Write(QIODevice &out) const;
    QByteArray FileText() const;

    // The staff tables; see StaffTables.
    void ReadFromDatabase(const QString &tableName);
    bool AddUserToDatabase(qint32 index, const QString &tableName) const;
    bool UpdateDatabase(const QString &tableName) const;

    // From the table when useTable, else from fileName in "KLVStaff": the user's copy in the
    // user's data folder when there is one, else the shipped file. A missing folder or file
    // leaves the list as it was; so does one that is there but cannot be read (a folder, a
    // FIFO, no permission, too large), which is reported.
    void Load(const QString &fileName, bool useTable, const QString &tableName);
    // To the table when useTable, else to fileName in "KLVStaff" of the user's data folder,
    // which is made only when the application has a "KLVStaff" beside it. The file is
    // replaced atomically: on any failure the old file stays and the result is false; when
    // the write itself failed, errorText gets the reason (the caller's message).
    bool Save(const QString &fileName, bool useTable, const QString &tableName,
              QString *errorText = nullptr) const;

    static void setStaffTables(std::shared_ptr<StaffTables> tables);
    static std::shared_ptr<StaffTables> staffTables();

    // Completes a name without an address in the file into an address that delivers nowhere.
    static QString placeholderSuffix();
    // Whether the reader skips a line of a staff list file as a comment; a name that would
    // begin such a line cannot be kept in the file.
    static bool isCommentLine(const QString &line);
};
