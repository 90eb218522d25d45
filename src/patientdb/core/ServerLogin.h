#pragma once

#include <QString>

// A connect to the SQL server that the server refused at the login (a wrong or missing
// password, an unknown user), told apart from a server that cannot be reached.
namespace ServerLogin {

// Whether the client's text of a failed connect is the server refusing the login, as
// PostgreSQL's client words it ("password authentication failed", "no password supplied").
bool isLoginFailure(const QString &connectError);

// The message of a refused login of userName: the server's text and code, and, when no
// password was given, that none is kept and why. Never holds a password.
QString loginFailedText(const QString &userName, const QString &connectError, const QString &code,
                        bool passwordGiven);

} // namespace ServerLogin
