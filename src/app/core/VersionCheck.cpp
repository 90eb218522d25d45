/*
 * Fetches a short text over the network, splits its first line at TABs and compares the number in
 * the first field with the running version's code. Check runs the whole chain: Fetch blocks its
 * caller in a local event loop, SplitFields and ParseCode read the body, and Compare turns the two
 * codes into an Outcome. A failure travels back as an error text in the result; nothing is shown
 * until a caller passes that result to showResult. Since other events are handled during the wait,
 * Check raises a flag but does not test it: callers ask Running before they start another.
 */
#include "app/core/VersionCheck.h"

#include "app/core/MakerInfo.h"
#include "model/Msg.h"
#include "model/Version.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkInformation>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>

namespace {

// A function-local static is built on first use, so the probe can be set whatever the order in
// which other static objects start.
std::function<bool()> &probeRef()
{
    static std::function<bool()> probe;
    return probe;
}

bool gRunning = false;

// Lowers the flag on each way out of Check, the early return after a failed fetch included.
struct RunningGuard
{
    RunningGuard() { gRunning = true; }
    ~RunningGuard() { gRunning = false; }
};

} // namespace

namespace VersionCheck {

Fields SplitFields(const QString &reply)
{
    QString line = reply;
    // Cutting at the first CR or LF leaves no stray CR in the last field when the line ends in CR
    // LF.
    const qsizetype end = line.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    if (end >= 0)
        line.truncate(end);
    const QStringList parts = line.split(QLatin1Char('\t'));
    Fields f;
    f.field1 = parts.value(0);
    f.field2 = parts.value(1);
    f.field3 = parts.value(2);
    return f;
}

std::optional<int> ParseCode(const QString &field1)
{
    // Nine digits give 999999999 at most, so the sum below cannot overflow a 32-bit int.
    if (field1.isEmpty() || field1.size() > 9)
        return std::nullopt;
    int code = 0;
    for (const QChar c : field1) {
        // Only the ASCII digits pass: QChar::isDigit would also accept those of other scripts, for
        // which c - '0' is not the digit's value.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        code = code * 10 + (c.unicode() - '0');
    }
    return code;
}

int RunningCode()
{
    return VersionCode;
}

// Seen from the server's side: running 120 against 123 gives Newer, 130 against 123 Prerelease,
// 123 against 123 UpToDate.
Outcome Compare(int running, std::optional<int> latest)
{
    if (!latest)
        return Outcome::Failed;
    if (running < *latest)
        return Outcome::Newer;
    if (*latest < running)
        return Outcome::Prerelease;
    return Outcome::UpToDate;
}

FetchResult Fetch(const QUrl &url, int timeoutSeconds)
{
    FetchResult result;
    if (!url.isValid() || url.scheme().isEmpty()) {
        result.error = QStringLiteral("The address of the version information is not valid.");
        return result;
    }
    // Zero or a negative time becomes one second, and the upper bound keeps seconds * 1000 at
    // 3600000 or less.
    const int seconds = std::clamp(timeoutSeconds, 1, 3600);

    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    // Guarded, as events handled during the wait could delete the reply; the pointer then turns
    // null.
    QPointer<QNetworkReply> reply = manager.get(request);

    QByteArray body;
    bool tooLarge = false;
    bool timedOut = false;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);

    const auto take = [&] {
        if (!reply || tooLarge || !reply->isOpen())
            return;
        // Asks for one byte beyond the limit at most: with 4000 bytes held it reads up to 97, and
        // a body of 4097 proves the reply too long.
        body += reply->read(kMaxReplyBytes + 1 - body.size());
        if (body.size() > kMaxReplyBytes) {
            tooLarge = true;
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, take);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        if (reply)
            reply->abort();
        // Needed when the reply is gone and can no longer emit finished.
        loop.quit();
    });
    timer.start(seconds * 1000);
    // A reply that has already finished emits no further signal, and the loop would then run until
    // the timer ends it.
    if (reply && !reply->isFinished())
        loop.exec();
    timer.stop();
    take();

    // The own flags are asked first, since an aborted reply would only report a cancelled
    // operation.
    if (timedOut) {
        result.error = QStringLiteral("The server did not answer within %1 seconds.").arg(seconds);
    } else if (tooLarge) {
        result.error = QStringLiteral("The server's answer is not version information.");
    } else if (!reply) {
        result.error = QStringLiteral("The request was lost.");
    } else {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Status 0 means that no HTTP status came, as when the host was not found; the network's
        // own error text serves there.
        if (status != 0 && status != 200) {
            result.error = QStringLiteral("The server answered with HTTP status %1.").arg(status);
        } else if (reply->error() != QNetworkReply::NoError || status != 200) {
            result.error = reply->errorString();
        } else {
            result.ok = true;
            result.text = QString::fromUtf8(body);
        }
    }
    // The reply goes with its manager.
    return result;
}

Result Check(const QUrl &url, int timeoutSeconds, int running)
{
    RunningGuard guard;
    Result r;
    const FetchResult fetched = Fetch(url, timeoutSeconds);
    if (!fetched.ok) {
        r.error = fetched.error;
        return r;
    }
    r.fields = SplitFields(fetched.text);
    r.outcome = Compare(running, ParseCode(r.fields.field1));
    if (r.outcome == Outcome::Failed)
        r.error = QStringLiteral("The server's answer holds no version number.");
    return r;
}

void showResult(const Result &result, const Messages &texts)
{
    switch (result.outcome) {
    case Outcome::Newer: {
        Msg::Request r;
        r.icon = Msg::Icon::Critical;
        r.buttons = {QStringLiteral("OK")};
        r.text = texts.newer.arg(result.fields.field1);
        r.informative = texts.download.arg(MakerInfo::webServer());
        Msg::ask(r);
        break;
    }
    case Outcome::Prerelease:
        if (texts.reportCurrent)
            Msg::show(QStringLiteral("Your version is prerelease, the current release is %1")
                          .arg(result.fields.field1));
        break;
    case Outcome::UpToDate:
        if (texts.reportCurrent)
            Msg::show(QStringLiteral("Your version is up-to-date"));
        break;
    case Outcome::Failed:
        Msg::show(texts.failed, result.error, Msg::Icon::Warning);
        break;
    }
}

bool NetworkAvailable()
{
    if (probeRef())
        return probeRef()();
    // Only a backend that knows the state can say no.
    if (!QNetworkInformation::instance()
        && !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return true;
    const auto *info = QNetworkInformation::instance();
    if (!info)
        return true;
    // Only Disconnected counts as no; an unknown or merely local reachability still lets a check
    // be tried.
    return info->reachability() != QNetworkInformation::Reachability::Disconnected;
}

void setNetworkProbe(std::function<bool()> probe)
{
    probeRef() = std::move(probe);
}

bool Running()
{
    return gRunning;
}

} // namespace VersionCheck
