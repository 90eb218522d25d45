#pragma once

#include <QString>

// The passwords of the settings, kept in the desktop's credential store (one key each). Each
// password is looked up at most once a run and then served from memory. When no store answers
// (no session bus, no keyring, a time-out, an access refusal) the passwords live in memory for
// the rest of the run and are never written anywhere else.
namespace SecretStore {

enum class Secret {
    DatabasePassword, // remote patient database
    SmtpPassword, // outgoing mail server
    RVDatabasePassword, // record-and-verify link
};

// The password filed under secret; empty when none is filed or the store cannot be reached.
QString password(Secret secret);
// Files password under secret (an empty one removes the entry). Nothing is sent to the store
// when the value is the one already known. True when the desktop store holds the new value,
// false when it is kept in memory only.
bool setPassword(Secret secret, const QString &password);

// Why passwords are kept in memory only in this run, as a phrase to put after a colon ("the
// desktop's credential store (keyring) is not available: ..."); empty while the store answers.
QString unavailableReason();
// "No <password> is kept (<why>)": the start of a message about a password this run lacks,
// why being unavailableReason() or, while the store answers, that it holds none.
QString notKeptText(const QString &password);

// Keeps every password in memory and never asks the desktop store (tests, headless runs).
void setMemoryOnly(bool memoryOnly);
// True while the passwords are kept in memory only (forced, or after the store failed).
bool isMemoryOnly();
// Forgets every password held in memory and any earlier store failure.
void clearMemory();

// The key under which secret is filed in the store's service "Kalvora".
QString keyName(Secret secret);

} // namespace SecretStore
