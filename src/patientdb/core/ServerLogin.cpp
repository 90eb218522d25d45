/*
 * Tells a refused login from other connection failures by the wording of the error, and builds the
 * text that explains such a refusal; neither function calls the other, so the choice to combine
 * them is the caller's.
 */
#include "patientdb/core/ServerLogin.h"

#include "model/SecretStore.h"

#include <QRegularExpression>
#include <QStringList>

namespace ServerLogin {

bool isLoginFailure(const QString &connectError)
{
    // libpq's own words (its messages are not translated in the server's reply to a login).
    static const QRegularExpression refused(
        QStringLiteral("authentication failed|no password supplied|no pg_hba\\.conf entry"
                       "|role \"[^\"]*\" does not exist"),
        QRegularExpression::CaseInsensitiveOption);
    // The search is unanchored, so a prefix such as "FATAL:" does no harm; role "x" does not exist
    // matches, database "x" does not exist gives false.
    return refused.match(connectError).hasMatch();
}

QString loginFailedText(const QString &userName, const QString &connectError, const QString &code,
                        bool passwordGiven)
{
    // One arg() call fills all three places in a single pass, so a "%2" inside the user name stays
    // literal.
    QString text = QStringLiteral("Kalvora could not log in to the SQL server as \"%1\": %2 (%3)")
                       .arg(userName, connectError, code);
    if (!passwordGiven) {
        text += QStringLiteral("\n\n")
            + SecretStore::notKeptText(QStringLiteral("password for the server"))
            + QStringLiteral(". Type it in KLV Preferences, Database Settings, and press Connect.");
    } else {
        text += QStringLiteral("\n\nCheck the user name and password in KLV Preferences, "
                               "Database Settings.");
    }
    return text;
}

} // namespace ServerLogin
