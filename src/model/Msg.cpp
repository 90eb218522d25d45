/*
 * Routes each request to the handler held in WindowHooks::messages(), after putting it in a
 * history list. show() fills in a request without captions and goes through ask(), so it is
 * recorded too. The beep goes straight to its own hook and leaves no history entry.
 */
#include "model/Msg.h"

#include "model/WindowHooks.h"

#include <QDebug>

namespace {
QList<Msg::Request> &historyRef()
{
    static QList<Msg::Request> h;
    return h;
}
} // namespace

namespace Msg {

Handler setHandler(Handler handler)
{
    Handler old = std::move(WindowHooks::messages().ask);
    WindowHooks::messages().ask = std::move(handler);
    return old;
}

int ask(const Request &request)
{
    historyRef().append(request);
    // Bounds the list in a long run: the 1001st request pushes out the oldest.
    if (historyRef().size() > 1000)
        historyRef().removeFirst();
    // A copy, so a handler that installs another one cannot pull itself from under the call.
    if (const Handler handler = WindowHooks::messages().ask)
        return handler(request);
    qInfo().noquote() << "Kalvora:" << request.text << request.informative;
    return request.defaultButton;
}

void show(const QString &text, const QString &informative, Icon icon)
{
    Request r;
    r.text = text;
    r.informative = informative;
    r.icon = icon;
    ask(r);
}

void beep()
{
    WindowHooks::call(WindowHooks::messages().beep);
}

void setBeepHandler(std::function<void()> handler)
{
    WindowHooks::messages().beep = std::move(handler);
}

const QList<Request> &history()
{
    return historyRef();
}

void clearHistory()
{
    historyRef().clear();
}

} // namespace Msg
