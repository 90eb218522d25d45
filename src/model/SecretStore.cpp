#include "model/SecretStore.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QTimer>
#include <array>
#include <qt6keychain/keychain.h>

namespace {

// A keyring that has not answered by then is taken as absent for the rest of the run, so a
// missing or stuck D-Bus service costs one wait, not one per access.
constexpr int kStoreTimeoutMs = 5000;

struct Entry
{
    bool known = false; // looked up or set during this run
    QString value;
};

struct State
{
    std::array<Entry, 3> entries;
    bool forcedMemory = false;
    bool storeFailed = false;
    QString failure; // why the store failed, as a phrase for the user
    bool busy = false; // a store job is being waited for
};

State &state()
{
    static State s;
    return s;
}

Entry &entry(SecretStore::Secret secret)
{
    return state().entries[size_t(secret)];
}

const QString &serviceName()
{
    static const QString name = QStringLiteral("Kalvora");
    return name;
}

bool storeUsable()
{
    const State &s = state();
    return !s.forcedMemory && !s.storeFailed && !s.busy && QCoreApplication::instance();
}

enum class Outcome { Done, NotFound, Failed };

// why: the store's own error text, empty when it did not answer.
void markStoreFailed(const QString &why)
{
    if (!state().storeFailed) {
        qInfo().noquote() << "Kalvora: credential store unavailable ("
                + (why.isEmpty() ? QStringLiteral("no answer") : why)
                + "); passwords are kept for this run only";
        state().failure = why.isEmpty()
            ? QStringLiteral("the desktop's credential store (keyring) did not answer")
            : QStringLiteral("the desktop's credential store (keyring) is not available: ") + why;
    }
    state().storeFailed = true;
}

// Runs job until it finishes or the time-out passes. The job deletes itself once finished,
// also when it finishes after the time-out.
Outcome runJob(QKeychain::Job *job, QString *readText = nullptr)
{
    bool finished = false;
    Outcome outcome = Outcome::Failed;
    QString errorText;
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job *j) {
        finished = true;
        switch (j->error()) {
        case QKeychain::NoError:
            outcome = Outcome::Done;
            if (readText)
                *readText = static_cast<QKeychain::ReadPasswordJob *>(j)->textData();
            break;
        case QKeychain::EntryNotFound:
            outcome = Outcome::NotFound;
            break;
        default:
            outcome = Outcome::Failed;
            errorText = j->errorString();
            break;
        }
        loop.quit();
    });
    QTimer::singleShot(kStoreTimeoutMs, &loop, &QEventLoop::quit);

    state().busy = true;
    job->start();
    // Some back ends answer inside start(); a quit before exec() would be lost.
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    state().busy = false;

    if (!finished)
        markStoreFailed(QString());
    else if (outcome == Outcome::Failed)
        markStoreFailed(errorText.isEmpty() ? QStringLiteral("it reported an error") : errorText);
    return finished ? outcome : Outcome::Failed;
}

} // namespace

namespace SecretStore {

QString keyName(Secret secret)
{
    switch (secret) {
    case Secret::DatabasePassword:
        return QStringLiteral("database-password");
    case Secret::SmtpPassword:
        return QStringLiteral("smtp-password");
    case Secret::RVDatabasePassword:
        return QStringLiteral("rv-database-password");
    }
    return QString();
}

QString password(Secret secret)
{
    Entry &e = entry(secret);
    if (e.known || !storeUsable())
        return e.value;

    auto *job = new QKeychain::ReadPasswordJob(serviceName());
    job->setInsecureFallback(false);
    job->setKey(keyName(secret));
    QString text;
    const Outcome outcome = runJob(job, &text);
    // A failed store leaves the entry unknown but the store is not asked again this run.
    if (outcome == Outcome::Done) {
        e.value = text;
        e.known = true;
    } else if (outcome == Outcome::NotFound) {
        e.value.clear();
        e.known = true;
    }
    return e.value;
}

bool setPassword(Secret secret, const QString &password)
{
    Entry &e = entry(secret);
    const bool unchanged = e.known && e.value == password;
    e.value = password;
    e.known = true;
    if (!storeUsable())
        return false;
    if (unchanged)
        return true;

    Outcome outcome;
    if (password.isEmpty()) {
        auto *job = new QKeychain::DeletePasswordJob(serviceName());
        job->setInsecureFallback(false);
        job->setKey(keyName(secret));
        outcome = runJob(job);
    } else {
        auto *job = new QKeychain::WritePasswordJob(serviceName());
        job->setInsecureFallback(false);
        job->setKey(keyName(secret));
        job->setTextData(password);
        outcome = runJob(job);
    }
    return outcome != Outcome::Failed;
}

QString unavailableReason()
{
    const State &s = state();
    if (s.forcedMemory)
        return QStringLiteral("no credential store is used in this run");
    return s.storeFailed ? s.failure : QString();
}

QString notKeptText(const QString &password)
{
    const QString why = unavailableReason();
    return QStringLiteral("No ") + password + QStringLiteral(" is kept (")
        + (why.isEmpty() ? QStringLiteral("the credential store holds none") : why)
        + QLatin1Char(')');
}

void setMemoryOnly(bool memoryOnly)
{
    state().forcedMemory = memoryOnly;
}

bool isMemoryOnly()
{
    return state().forcedMemory || state().storeFailed;
}

void clearMemory()
{
    for (Entry &e : state().entries)
        e = Entry();
    state().storeFailed = false;
    state().failure.clear();
}

} // namespace SecretStore
