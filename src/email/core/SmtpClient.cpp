/*
 * Sends queued e-mail one message at a time by driving libcurl's multi socket interface from the
 * Qt event loop. A message is prepared when it is appended; a run then takes messages off the
 * queue, builds a curl transfer for each and hands it over. Curl asks for socket and timer events
 * through callbacks, and every such event leads back through socketAction() and afterCurl(), which
 * collects the result and moves on to the next message. The callbacks only note what they see;
 * signals are put in a list and raised later from the event loop, so no handler runs inside curl.
 * The multi handle lives for the whole run and is closed at its end.
 */
#include "email/core/SmtpClient.h"

#include "email/core/MailFormat.h"

#include <QDateTime>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <curl/curl.h>
#include <deque>
#include <functional>
#include <map>

namespace {

constexpr int kDefaultPort = 25;
constexpr int kSmtpsPort = 465;

bool curlReady()
{
    // The function-local static makes the global initialisation run once, on the first call. A
    // failure is remembered too, so every later start is turned down as well.
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

// Host names, IPv4 and IPv6 addresses; nothing that could change the URL's meaning.
bool isValidServer(const QString &server)
{
    // 253 characters is the longest a DNS name can be in its written form.
    if (server.isEmpty() || server.size() > 253)
        return false;
    QString s = server;
    // Brackets come off only as a pair: "[::1]" is checked as "::1", while "[::1" keeps its
    // bracket and fails in the loop below.
    if (s.startsWith(u'[') && s.endsWith(u']'))
        s = s.mid(1, s.size() - 2);
    for (QChar c : s) {
        const char16_t u = c.unicode();
        // Plain ASCII only, so '/', '@', '?', '#' and '%' are turned down, and toLatin1() in
        // startTransfer() loses no character of an accepted name.
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
            || u == '.' || u == '-' || u == '_' || u == ':';
        if (!ok)
            return false;
    }
    // "[]" passes the first length test but has nothing left between its brackets.
    return !s.isEmpty();
}

} // namespace

// All state of the client and of its run. The run's invariant is that at most one Transfer exists,
// and while it does its easy handle belongs to the multi handle.
struct SmtpClient::Private
{
    // The prepared form is made once, in append(), so a refusal or a dropped address is settled
    // then and only reported when the message's turn comes.
    struct Item
    {
        EmailMessage message;
        MailFormat::Prepared prepared;
    };

    // The message going out now and what curl holds of it.
    struct Transfer
    {
        // These four are raw curl objects without destructors. freeTransfer() releases them, so a
        // Transfer handed to curl must end there and not by resetting the pointer alone.
        CURL *easy = nullptr;
        curl_mime *mime = nullptr;
        curl_slist *recipients = nullptr;
        curl_slist *headers = nullptr;
        // Curl pulls this text piece by piece through onRead(), so it has to stay unchanged until
        // the transfer is done; readPos marks how far curl has come.
        QByteArray data; // the plain-text message
        qsizetype readPos = 0;
        Item item;
        bool sentCommand = false; // a command went out on this transfer
        bool inLogin = false; // between AUTH and its final reply
        QByteArray partialLine;
        QStringList replyLines; // the reply being read
        QString lastReply; // the last complete reply, code included
        QString lastRefusal; // the last reply of 400 or above (a closing QUIT comes after it)
        QString loginReply; // the final reply to AUTH, when it failed
        // Curl keeps a pointer to this buffer and writes into it when a transfer fails, so it must
        // live as long as the easy handle.
        char errorText[CURL_ERROR_SIZE] = {};
        curl_off_t uploadNow = 0;
        curl_off_t uploadTotal = 0;
    };

    // The notifiers of one socket. Each is created when curl first wants that direction and then
    // only switched on and off.
    struct Watch
    {
        QSocketNotifier *read = nullptr;
        QSocketNotifier *write = nullptr;
    };

    // Single shot, because curl names a new timeout whenever it wants one.
    explicit Private(SmtpClient *q) : q(q) { timer.setSingleShot(true); }

    SmtpClient *q;
    QString server;
    // 0 stands for the default port; effectivePort() turns it into a real one.
    int port = 0;
    QString userName;
    QString password;
    QString caFile;
    int connectTimeoutMs = 15000;
    int responseTimeoutMs = 30000;
    int messageTimeoutMs = 300000;

    std::deque<Item> queue;
    // Set before the handle goes to curl and reset only in freeTransfer(), because the callbacks
    // find the transfer through it.
    std::unique_ptr<Transfer> current;
    // True from send() until endRun(), also while no transfer exists yet.
    bool running = false;

    CURLM *multi = nullptr;
    QTimer timer;
    std::map<curl_socket_t, Watch> watches;

    // Gathered inside curl's callbacks, raised after curl has returned.
    QString greeting;
    bool greetingPending = false;
    // The last byte count reported, so that repeated calls with the same count raise no signal. -1
    // means nothing was shown for this message.
    curl_off_t shownProgress = -1;

    // Signals waiting to be raised, in the order they happened. deliveryPosted keeps a burst of
    // them down to one queued call.
    std::deque<std::function<void()>> events;
    bool deliveryPosted = false;

    // --- curl callbacks -------------------------------------------------------------------

    static int onSocket(CURL *, curl_socket_t s, int what, void *clientp, void *)
    {
        static_cast<Private *>(clientp)->watchSocket(s, what);
        return 0;
    }

    static int onTimer(CURLM *, long timeoutMs, void *clientp)
    {
        // Curl passes -1 to cancel the timer. A timeout of 0 still goes through the event loop,
        // because curl must not be entered again from its own callback. The cap of 24 hours,
        // 86,400,000 ms, keeps the value within an int.
        auto *d = static_cast<Private *>(clientp);
        if (timeoutMs < 0)
            d->timer.stop();
        else
            d->timer.start(int(std::min<long>(timeoutMs, 24L * 3600 * 1000)));
        return 0;
    }

    static int onProgress(void *clientp, curl_off_t, curl_off_t, curl_off_t ulTotal,
                          curl_off_t ulNow)
    {
        // Only stores the numbers; afterCurl() decides whether they are worth a signal. Any return
        // value but 0 would make curl abort the transfer.
        auto *t = static_cast<Transfer *>(clientp);
        t->uploadNow = ulNow;
        t->uploadTotal = ulTotal;
        return 0;
    }

    static size_t onRead(char *buffer, size_t size, size_t count, void *userp)
    {
        // Hands out the smaller of the buffer's room and what is left. A message of 20000 bytes
        // read through a 16384-byte buffer gives 16384, then 3616, and 0 if asked again, which
        // tells curl that the data has ended.
        auto *t = static_cast<Transfer *>(userp);
        const qsizetype n
            = std::min<qsizetype>(qsizetype(size * count), t->data.size() - t->readPos);
        memcpy(buffer, t->data.constData() + t->readPos, size_t(n));
        t->readPos += n;
        return size_t(n);
    }

    // Only the server's replies are read; what goes out (the login among it) is never kept.
    static int onDebug(CURL *, curl_infotype type, char *data, size_t size, void *userp)
    {
        auto *d = static_cast<Private *>(userp);
        Transfer *t = d->current.get();
        // Replies are stored in the transfer, so without one there is nothing to fill.
        if (!t)
            return 0;
        if (type == CURLINFO_HEADER_OUT) {
            // From here on a reply can no longer be the greeting; replyLine() relies on this.
            t->sentCommand = true;
            // The data has no terminating null, so the length is tested before the four letters
            // are compared.
            if (size >= 4 && qstrnicmp(data, "AUTH", 4) == 0)
                t->inLogin = true;
        } else if (type == CURLINFO_HEADER_IN) {
            // A chunk need not end at a line break. With "250-SIZE\r\n250 HE" the first line is
            // handled now, and "250 HE" waits here for its remainder.
            t->partialLine += QByteArray(data, qsizetype(size));
            qsizetype nl;
            while ((nl = t->partialLine.indexOf('\n')) >= 0) {
                const QByteArray line = t->partialLine.left(nl).trimmed();
                t->partialLine.remove(0, nl + 1);
                d->replyLine(QString::fromUtf8(line));
            }
        }
        return 0;
    }

    // Joins the lines of one reply and files it once it is complete. A '-' after the code means
    // more lines follow: "250-SIZE" waits, and "250 HELP" closes the reply with code 250.
    // onDebug() has checked that a transfer exists.
    void replyLine(const QString &line)
    {
        Transfer *t = current.get();
        t->replyLines << line;
        const bool more = line.size() >= 4 && line.at(3) == u'-';
        if (more)
            return;
        const QString reply = t->replyLines.join(u'\n');
        t->replyLines.clear();
        const int code = line.left(3).toInt();
        // 220 also answers STARTTLS, so it counts as the greeting only before the first command. A
        // message on a reused connection gets no new greeting and so causes no second signal.
        if (code == 220 && !t->sentCommand && !greetingPending) {
            // The first line of the greeting, after its code.
            const QString first = reply.section(u'\n', 0, 0);
            // "220 mx ready" becomes "mx ready".
            greeting = first.mid(4).trimmed();
            greetingPending = true;
        }
        // 334 is the server's request for the next login step, so the login goes on. Any other
        // code ends it, and a refusal is kept apart from later replies because finishTransfer()
        // has to hide the password in it.
        if (t->inLogin && code != 334) {
            t->inLogin = false;
            if (code >= 400)
                t->loginReply = reply;
        }
        t->lastReply = reply;
        if (code >= 400)
            t->lastRefusal = reply;
    }

    // --- sockets and timer ----------------------------------------------------------------

    void watchSocket(curl_socket_t s, int what)
    {
        // This can run while one of these notifiers is still delivering its activation, since its
        // slot called into curl. That is why they are switched off at once but deleted later.
        if (what == CURL_POLL_REMOVE) {
            auto it = watches.find(s);
            if (it != watches.end()) {
                for (QSocketNotifier *n : {it->second.read, it->second.write}) {
                    if (n) {
                        n->setEnabled(false);
                        n->deleteLater();
                    }
                }
                watches.erase(it);
            }
            return;
        }
        // Creates an empty entry the first time curl names this socket.
        Watch &w = watches[s];
        auto make = [this, s](QSocketNotifier::Type type, int flag) {
            // The client is the parent, so a notifier not removed earlier goes with it.
            auto *n = new QSocketNotifier(qintptr(s), type, q);
            QObject::connect(n, &QSocketNotifier::activated, q,
                             [this, s, flag] { socketAction(s, flag); });
            return n;
        };
        // CURL_POLL_INOUT has both bits set, so the two masks cover it without a case of its own.
        const bool wantRead = what & CURL_POLL_IN;
        const bool wantWrite = what & CURL_POLL_OUT;
        if (wantRead && !w.read)
            w.read = make(QSocketNotifier::Read, CURL_CSELECT_IN);
        if (wantWrite && !w.write)
            w.write = make(QSocketNotifier::Write, CURL_CSELECT_OUT);
        if (w.read)
            w.read->setEnabled(wantRead);
        // A connected socket is writable nearly all the time, so a write notifier left on while
        // curl has nothing to send would keep the event loop spinning.
        if (w.write)
            w.write->setEnabled(wantWrite);
    }

    // The one way into curl for socket events and for the timer, which passes CURL_SOCKET_TIMEOUT.
    // afterCurl() may remove handles or close the multi handle, so it has to wait until curl has
    // returned.
    void socketAction(curl_socket_t s, int flags)
    {
        // The run may have been closed before this event arrived.
        if (!multi)
            return;
        int stillRunning = 0;
        curl_multi_socket_action(multi, s, flags, &stillRunning);
        afterCurl();
    }

    void clearWatches()
    {
        // Takes care of the sockets curl has not asked to remove; deletion is delayed for the same
        // reason as in watchSocket().
        for (auto &[s, w] : watches) {
            for (QSocketNotifier *n : {w.read, w.write}) {
                if (n) {
                    n->setEnabled(false);
                    n->deleteLater();
                }
            }
        }
        watches.clear();
    }

    // --- the run ----------------------------------------------------------------------------

    void post(std::function<void()> event)
    {
        // Queues a signal for deliver(). The events hold copies of their data, because the
        // transfer they tell of may be gone by the time they run.
        events.push_back(std::move(event));
        if (!deliveryPosted) {
            deliveryPosted = true;
            QMetaObject::invokeMethod(
                q, [this] { deliver(); }, Qt::QueuedConnection);
        }
    }

    // Handlers may open modal boxes (a nested event loop) or append and send again; each event
    // leaves the list before it is raised, so nested deliveries keep the order.
    void deliver()
    {
        // Cleared before the first event: a handler that opens a nested event loop would otherwise
        // block the delivery of what is posted meanwhile.
        deliveryPosted = false;
        // A handler may delete the client, and this object with it; after that the event list must
        // not be touched again.
        QPointer<SmtpClient> guard(q);
        while (!events.empty()) {
            std::function<void()> event = std::move(events.front());
            events.pop_front();
            event();
            if (!guard)
                return;
        }
    }

    // Turns what the callbacks noted into events, then handles finished transfers, then starts the
    // next message. The greeting and the progress come first because finishTransfer() drops the
    // transfer they belong to.
    void afterCurl()
    {
        if (Transfer *t = current.get()) {
            if (greetingPending) {
                greetingPending = false;
                const QString text = greeting;
                post([this, text] { emit q->connectionEstablished(text); });
            }
            if (t->uploadNow > 0 && t->uploadNow != shownProgress) {
                shownProgress = t->uploadNow;
                const qint64 sent = t->uploadNow;
                // With 4096 of 10000 bytes sent, 5904 remain. The lower bound of 0 covers a total
                // that is still 0 or smaller than the count sent.
                const qint64 remaining = std::max<qint64>(0, t->uploadTotal - t->uploadNow);
                post([this, sent, remaining] { emit q->sendProgress(sent, remaining); });
            }
        }
        int left = 0;
        // The multi handle is tested on each pass because finishTransfer() may have closed it
        // through failRun().
        while (CURLMsg *msg = multi ? curl_multi_info_read(multi, &left) : nullptr) {
            if (msg->msg == CURLMSG_DONE && current && msg->easy_handle == current->easy)
                finishTransfer(msg->data.result);
        }
        advance();
    }

    // Starts the next message when none is going out; ends the run when the queue is empty.
    void advance()
    {
        // Goes round again after a refused message, which needs no connection, and stops as soon
        // as a transfer is under way or the run has failed. A call that arrives after the run's
        // end does nothing.
        while (running && !current) {
            if (queue.empty()) {
                // The run is closed before mailSent is posted, so its handler can append and call
                // send() for a new run.
                endRun();
                post([this] { emit q->mailSent(); });
                return;
            }
            Item item = std::move(queue.front());
            queue.pop_front();
            if (!item.prepared.refusal.isEmpty()) {
                const EmailMessage m = item.message;
                const QString why = item.prepared.refusal;
                post([this, why, m] { emit q->serverError(0, why, m); });
                continue;
            }
            for (const QString &text : item.prepared.dropped) {
                const EmailMessage m = item.message;
                post([this, text, m] { emit q->recipientDropped(text, m); });
            }
            // An empty text means the transfer is under way. With three messages waiting and the
            // first unable to start, failRun() counts the two still queued plus this one.
            const QString problem = startTransfer(std::move(item));
            if (!problem.isEmpty())
                failRun(problem, 1); // the message that did not start is lost with the rest
        }
    }

    QString serverText() const
    {
        return QStringLiteral("%1 (port %2)").arg(server).arg(effectivePort());
    }

    int effectivePort() const { return port == 0 ? kDefaultPort : port; }

    // Builds the curl transfer for one message and returns an empty text, or the reason it could
    // not start. The settings are read here for every message, so a changed server or password
    // applies from the next one on.
    QString startTransfer(Item item)
    {
        if (server.trimmed().isEmpty())
            return QStringLiteral("No mail server is set.");
        if (!isValidServer(server.trimmed()))
            return QStringLiteral("The mail server address \"%1\" is not valid.").arg(server);
        if (effectivePort() < 1 || effectivePort() > 65535)
            return QStringLiteral("The mail server port %1 is not valid.").arg(port);
        if (!curlReady())
            return QStringLiteral("The mail library could not be started.");
        // An open multi handle is kept from the message before, with the connection curl may use
        // again.
        if (!multi && !openMulti())
            return QStringLiteral("The mail library could not be started.");

        // Curl gets pointers into this object. Moving the unique_ptr into current later leaves the
        // object at its address, so they stay valid.
        auto t = std::make_unique<Transfer>();
        t->item = std::move(item);
        t->easy = curl_easy_init();
        if (!t->easy)
            return QStringLiteral("The mail library could not be started.");
        CURL *e = t->easy;
        const MailFormat::Prepared &p = t->item.prepared;
        const EmailMessage &m = t->item.message;

        QString host = server.trimmed();
        if (host.contains(u':') && !host.startsWith(u'['))
            host = u'[' + host + u']';
        // Port 465 expects TLS from the first byte; on other ports the connection starts plain and
        // may change over with STARTTLS.
        const bool smtps = effectivePort() == kSmtpsPort;
        const QByteArray url = (smtps ? QByteArray("smtps://") : QByteArray("smtp://"))
            + host.toLatin1() + ':' + QByteArray::number(effectivePort());
        // Curl copies string options, so temporaries are fine here and below. Lists are not copied
        // and therefore live in the Transfer.
        curl_easy_setopt(e, CURLOPT_URL, url.constData());
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
        // Keeps curl from using signals for its time-outs, which would affect the whole process.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorText);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(connectTimeoutMs));
        // This option takes whole seconds: 1500 ms becomes 1, and the minimum of 1 guards against
        // a result of 0.
        curl_easy_setopt(e, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                         long(std::max(1, responseTimeoutMs / 1000)));
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, long(messageTimeoutMs));

        // TLS: always verified; required for a login, else taken whenever offered.
        const bool login = !userName.isEmpty();
        // With CURLUSESSL_ALL the transfer fails before the login if TLS cannot be had; with
        // CURLUSESSL_TRY it carries on in plain text.
        curl_easy_setopt(e, CURLOPT_USE_SSL, login ? long(CURLUSESSL_ALL) : long(CURLUSESSL_TRY));
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        // 2 asks for a certificate that carries the name of the host connected to.
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!caFile.isEmpty())
            curl_easy_setopt(e, CURLOPT_CAINFO, caFile.toLocal8Bit().constData());
        if (login) {
            curl_easy_setopt(e, CURLOPT_USERNAME, userName.toUtf8().constData());
            curl_easy_setopt(e, CURLOPT_PASSWORD, password.toUtf8().constData());
        }

        // An empty sender gives "<>", the null return path of SMTP.
        const QByteArray from = '<' + p.envelopeFrom + '>';
        curl_easy_setopt(e, CURLOPT_MAIL_FROM, from.constData());
        for (const QByteArray &r : p.envelopeTo)
            t->recipients = curl_slist_append(t->recipients, ('<' + r + '>').constData());
        curl_easy_setopt(e, CURLOPT_MAIL_RCPT, t->recipients);

        const QByteArray date = MailFormat::dateValue(QDateTime::currentDateTime());
        const QByteArray id = MailFormat::messageId(m.fromAddress);
        if (p.html) {
            // Curl would label the mime parts multipart/mixed; this makes the two bodies
            // alternatives of one text.
            t->headers = curl_slist_append(t->headers, "Content-Type: multipart/alternative");
            for (const QByteArray &h : MailFormat::headerLines(p, date, id))
                t->headers = curl_slist_append(t->headers, h.constData());
            curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
            t->mime = curl_mime_init(e);
            // Encoded here rather than by curl, so the size (and the progress) is known.
            const QByteArray plain = MailFormat::quotedPrintable(MailFormat::crlfText(m.plainBody));
            const QByteArray html = MailFormat::quotedPrintable(MailFormat::crlfText(m.htmlBody));
            // The order matters: in multipart/alternative the last part a reader can show is
            // preferred, so HTML follows plain text.
            for (const auto &[type, body] : {std::pair {"text/plain; charset=UTF-8", &plain},
                                             std::pair {"text/html; charset=UTF-8", &html}}) {
                curl_mimepart *part = curl_mime_addpart(t->mime);
                // Curl copies the body here, so both arrays may go out of scope.
                curl_mime_data(part, body->constData(), size_t(body->size()));
                curl_mime_type(part, type);
                // The final 1 hands the header list to the part, which frees it with the mime
                // tree.
                curl_mime_headers(
                    part, curl_slist_append(nullptr, "Content-Transfer-Encoding: quoted-printable"),
                    1);
            }
            curl_easy_setopt(e, CURLOPT_MIMEPOST, t->mime);
        } else {
            t->data = MailFormat::plainMessage(p, m, date, id);
            curl_easy_setopt(e, CURLOPT_UPLOAD, 1L);
            curl_easy_setopt(e, CURLOPT_READFUNCTION, &Private::onRead);
            curl_easy_setopt(e, CURLOPT_READDATA, t.get());
            // The known size lets curl report a total, from which the remaining bytes are worked
            // out.
            curl_easy_setopt(e, CURLOPT_INFILESIZE_LARGE, curl_off_t(t->data.size()));
        }

        // The progress callback is called only when this option is 0.
        curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Private::onProgress);
        curl_easy_setopt(e, CURLOPT_XFERINFODATA, t.get());
        // The debug stream is read for the server's replies only and never printed.
        curl_easy_setopt(e, CURLOPT_VERBOSE, 1L);
        // Curl calls this only with CURLOPT_VERBOSE on. It gets the Private object, not the
        // Transfer, as replies also fill the greeting.
        curl_easy_setopt(e, CURLOPT_DEBUGFUNCTION, &Private::onDebug);
        curl_easy_setopt(e, CURLOPT_DEBUGDATA, this);

        shownProgress = -1;
        // Set before the handle is added, because adding it can already call back. Curl then asks
        // for a timeout through onTimer(), and that first tick gets the transfer going.
        current = std::move(t);
        if (curl_multi_add_handle(multi, e) != CURLM_OK) {
            // Clears current again, so advance() can count this message as not started without it
            // being counted twice.
            freeTransfer();
            return QStringLiteral("The mail library could not start the message.");
        }
        return QString();
    }

    bool openMulti()
    {
        multi = curl_multi_init();
        if (!multi)
            return false;
        // Both callbacks are in place before the first handle is added; without them no socket or
        // timer event would ever reach curl.
        curl_multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, &Private::onSocket);
        curl_multi_setopt(multi, CURLMOPT_SOCKETDATA, this);
        curl_multi_setopt(multi, CURLMOPT_TIMERFUNCTION, &Private::onTimer);
        curl_multi_setopt(multi, CURLMOPT_TIMERDATA, this);
        return true;
    }

    // The order is fixed: the easy handle leaves the multi handle before it is cleaned up, and the
    // mime tree and lists are freed after it because it still refers to them.
    void freeTransfer()
    {
        if (!current)
            return;
        if (multi)
            curl_multi_remove_handle(multi, current->easy);
        curl_easy_cleanup(current->easy);
        curl_mime_free(current->mime);
        curl_slist_free_all(current->recipients);
        curl_slist_free_all(current->headers);
        current.reset();
    }

    // Closes the connection (QUIT) and forgets the sockets.
    void closeMulti()
    {
        // The transfer goes before the multi handle it is part of. Timer and notifiers come last,
        // since the cleanup may still call back and set them again.
        freeTransfer();
        if (multi) {
            curl_multi_cleanup(multi);
            multi = nullptr;
        }
        timer.stop();
        clearWatches();
    }

    void endRun()
    {
        closeMulti();
        running = false;
    }

    // The connection failed: the messages of this run are dropped, not sent later. notStarted
    // counts messages already taken from the queue that never became the current transfer.
    void failRun(const QString &what, int notStarted = 0)
    {
        // Counted before the queue and the transfer are cleared: two waiting and one going out
        // give 3.
        const int lost = int(queue.size()) + (current ? 1 : 0) + notStarted;
        queue.clear();
        endRun();
        post([this, what, lost] { emit q->error(what, lost); });
    }

    // Sorts a result three ways: sent, refused by the server, or connection failed. The first two
    // leave the run going and afterCurl() starts the next message; the third drops the whole
    // queue.
    void finishTransfer(CURLcode result)
    {
        Transfer *t = current.get();
        // Copied because the transfer, and the message in it, is gone before the signal is raised.
        const EmailMessage m = t->item.message;
        if (result == CURLE_OK) {
            freeTransfer();
            post([this, m] { emit q->messageSent(m); });
            return;
        }
        long code = 0;
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &code);
        // The code alone does not decide, as it may stem from an earlier reply on a connection
        // that broke afterwards. A 550 for a recipient is a refusal; a 451 followed by a time-out
        // ends the run.
        if (code >= 400 && isRefusal(result)) {
            QString reply = t->lastRefusal;
            if (!t->loginReply.isEmpty())
                reply = hideSecrets(t->loginReply);
            // If the stored reply belongs to another code, say 421 where curl reports 550, a text
            // is made from curl's code and its own wording.
            if (reply.isEmpty() || !reply.startsWith(QString::number(code)))
                reply
                    = QString::number(code) + u' ' + QString::fromUtf8(curl_easy_strerror(result));
            freeTransfer();
            post([this, code, reply, m] { emit q->serverError(int(code), reply, m); });
            return;
        }
        // The text is built before failRun() starts, which matters because failRun() frees the
        // error buffer.
        failRun(failureText(result, t->errorText));
    }

    static bool isRefusal(CURLcode result)
    {
        // The listed results concern the connection and would hit the next message too, even when
        // a reply such as 454 to STARTTLS left a code of 400 or above. With such a code, any other
        // result concerns this message.
        switch (result) {
        case CURLE_OPERATION_TIMEDOUT:
        case CURLE_COULDNT_CONNECT:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_USE_SSL_FAILED:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
            return false;
        default:
            return true;
        }
    }

    // A server may echo what it was sent; the reply to a login never shows the password.
    QString hideSecrets(QString reply) const
    {
        // Replacing an empty text would put "(hidden)" between all characters.
        if (password.isEmpty())
            return reply;
        const QByteArray u = userName.toUtf8();
        const QByteArray pw = password.toUtf8();
        // The password as typed, in Base64 as AUTH LOGIN sends it, and inside the two usual AUTH
        // PLAIN forms, without and with a leading user name. For the password "pw" the first two
        // are "pw" and "cHc=".
        const QList<QByteArray> forms = {pw, pw.toBase64(), ('\0' + u + '\0' + pw).toBase64(),
                                         (u + '\0' + u + '\0' + pw).toBase64()};
        for (const QByteArray &f : forms)
            reply.replace(QString::fromUtf8(f), QStringLiteral("(hidden)"));
        return reply;
    }

    QString failureText(CURLcode result, const char *detail) const
    {
        const QString where = serverText();
        switch (result) {
        case CURLE_COULDNT_RESOLVE_HOST:
            return QStringLiteral("The mail server \"%1\" could not be found.").arg(server);
        case CURLE_COULDNT_CONNECT:
            return QStringLiteral("Could not connect to the mail server %1.").arg(where);
        case CURLE_OPERATION_TIMEDOUT:
            return QStringLiteral("The mail server %1 did not answer in time.").arg(where);
        case CURLE_USE_SSL_FAILED:
            return userName.isEmpty()
                ? QStringLiteral("The mail server %1 offers no encrypted connection.").arg(where)
                : QStringLiteral("The mail server %1 offers no encrypted connection (STARTTLS), "
                                 "so the password was not sent.")
                      .arg(where);
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
            return QStringLiteral("The certificate of the mail server %1 could not be verified; "
                                  "nothing was sent.")
                .arg(where);
        case CURLE_SSL_CONNECT_ERROR:
            return QStringLiteral("The encrypted connection to the mail server %1 failed.")
                .arg(where);
        // Reached only without a reply code of 400 or above; a login the server itself refused is
        // reported by finishTransfer() as serverError.
        case CURLE_LOGIN_DENIED:
            return QStringLiteral("The mail server %1 offers no login method that can be used.")
                .arg(where);
        default:
            break;
        }
        // The error buffer is more exact than curl's general wording but can be empty.
        QString why = QString::fromUtf8(detail).trimmed();
        if (why.isEmpty())
            why = QString::fromUtf8(curl_easy_strerror(result));
        // The final stop is cut from the reason because the sentence brings its own.
        return QStringLiteral("The connection to the mail server %1 failed: %2.")
            .arg(where, why.endsWith(u'.') ? why.chopped(1) : why);
    }
};

SmtpClient::SmtpClient(QObject *parent) : QObject(parent), d(std::make_unique<Private>(this))
{
    // The timer stands for curl's timeout and belongs to no socket.
    connect(&d->timer, &QTimer::timeout, this, [this] { d->socketAction(CURL_SOCKET_TIMEOUT, 0); });
}

SmtpClient::~SmtpClient()
{
    // Waiting signals are dropped. The multi handle is closed while the timer and the watches
    // still exist, because curl's callbacks use them.
    d->events.clear();
    d->closeMulti();
    // Nothing of the password stays behind in this object's memory.
    d->password.fill(u'\0');
}

void SmtpClient::setServer(const QString &address)
{
    // Stored as given; startTransfer() trims and checks it, so a bad address shows up as an error
    // of the run.
    d->server = address;
}

void SmtpClient::setPort(int port)
{
    d->port = port;
}

void SmtpClient::setUserName(const QString &name)
{
    d->userName = name;
}

void SmtpClient::setPassword(const QString &password)
{
    d->password.fill(u'\0');
    d->password = password;
}

void SmtpClient::append(const EmailMessage &m)
{
    // May be called during a run; the message then goes out in that run, after those already
    // waiting.
    d->queue.push_back({m, MailFormat::prepare(m)});
}

void SmtpClient::send()
{
    // A second call during a run is not needed: the current one goes on until the queue is empty.
    if (d->running)
        return;
    d->running = true;
    // The first step runs from the event loop, so send() returns before anything happens.
    QMetaObject::invokeMethod(
        this, [this] { d->advance(); }, Qt::QueuedConnection);
}

int SmtpClient::queued() const
{
    // The message going out has left the queue but is not finished, so it counts: two waiting and
    // one under way give 3.
    return int(d->queue.size()) + (d->current ? 1 : 0);
}

bool SmtpClient::busy() const
{
    // Already false when the handlers of mailSent and error are called.
    return d->running;
}

QString SmtpClient::server() const
{
    return d->server;
}

int SmtpClient::port() const
{
    return d->port;
}

QString SmtpClient::userName() const
{
    return d->userName;
}

bool SmtpClient::hasPassword() const
{
    return !d->password.isEmpty();
}

QString SmtpClient::failureText(const QString &what, int notSent)
{
    if (notSent <= 0)
        return what;
    return what
        + (notSent == 1 ? QStringLiteral(" 1 message was not sent.")
                        : QStringLiteral(" %1 messages were not sent.").arg(notSent));
}

void SmtpClient::setCaFile(const QString &path)
{
    d->caFile = path;
}

void SmtpClient::setConnectTimeout(int ms)
{
    // At least 1, because curl takes 0 as its own default and not as an instant time-out.
    d->connectTimeoutMs = std::max(1, ms);
}

void SmtpClient::setResponseTimeout(int ms)
{
    // At least one second, the smallest step curl knows for this limit.
    d->responseTimeoutMs = std::max(1000, ms);
}

void SmtpClient::setMessageTimeout(int ms)
{
    // At least 1, because 0 would mean no limit to curl.
    d->messageTimeoutMs = std::max(1, ms);
}
