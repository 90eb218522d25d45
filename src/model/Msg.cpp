#include "model/Msg.h"

#include <QDebug>

namespace {
Msg::Handler &handlerRef()
{
    static Msg::Handler h;
    return h;
}
std::function<void()> &beepRef()
{
    static std::function<void()> b;
    return b;
}
QList<Msg::Request> &historyRef()
{
    static QList<Msg::Request> h;
    return h;
}
} // namespace

namespace Msg {

Handler setHandler(Handler handler)
{
    Handler old = std::move(handlerRef());
    handlerRef() = std::move(handler);
    return old;
}

int ask(const Request &request)
{
    historyRef().append(request);
    if (historyRef().size() > 1000)
        historyRef().removeFirst();
    if (handlerRef())
        return handlerRef()(request);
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
    if (beepRef())
        beepRef()();
}

void setBeepHandler(std::function<void()> handler)
{
    beepRef() = std::move(handler);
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
