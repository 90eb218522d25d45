#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The one way the program talks to the user in a box. Core code calls it; the GUI installs a
// handler that shows a dialog, tests install one that answers. With no handler the message is
// logged and the default button is taken.
namespace Msg {

enum class Icon { Information, Warning, Critical, Question };

struct Request
{
    QString text; // the message
    QString informative; // the smaller explanation under it
    QStringList buttons; // captions, the first is the default; empty means "OK"
    int defaultButton = 0;
    int cancelButton = -1; // index taken on Escape, -1 none
    Icon icon = Icon::Information;
};

using Handler = std::function<int(const Request &)>;

// Installs the message boxes' hook (WindowHooks::messages) and returns the one before.
Handler setHandler(Handler handler);
// Shows a request and returns the index of the button chosen.
int ask(const Request &request);
// A plain message with an OK button.
void show(const QString &text, const QString &informative = QString(),
          Icon icon = Icon::Information);
// The system beep of rejected input (a no-op without a GUI handler for it).
void beep();
void setBeepHandler(std::function<void()> handler);

// Every message asked since the last clear (tests read it).
const QList<Request> &history();
void clearHistory();

} // namespace Msg
