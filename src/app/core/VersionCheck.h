#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

// The version check's request and comparison, without any window. The reply of the server is
// one line of TAB-separated fields: the latest release's VersionCode, the download's file name
// and its path.
namespace VersionCheck {

struct Fields
{
    QString field1; // the latest release's code as received
    QString field2; // download file name
    QString field3; // download path
};

// Splits the first line of a reply (its line end dropped) at TABs; missing fields are empty.
Fields SplitFields(const QString &reply);

// The latest release's code: field 1 holding 1 to 9 decimal digits and nothing else.
std::optional<int> ParseCode(const QString &field1);

// The running application's code, major x 100 + minor x 10 + patch.
int RunningCode();

enum class Outcome {
    Newer, // a newer release is available
    UpToDate, // the running version is the release
    Prerelease, // the running version is newer than the release
    Failed // no version could be had: the check failed
};
Outcome Compare(int running, std::optional<int> latest);

struct FetchResult
{
    bool ok = false;
    QString text; // the body, when ok
    QString error; // why it failed, for the user
};

// Largest reply accepted, in bytes; the version file is one short line.
constexpr int kMaxReplyBytes = 4096;

// GETs url and waits for it in a local event loop (other events go on meanwhile) for at most
// timeoutSeconds (held to 1..3600). Only an HTTP 200 reply of at most kMaxReplyBytes counts.
FetchResult Fetch(const QUrl &url, int timeoutSeconds);

struct Result
{
    Outcome outcome = Outcome::Failed;
    Fields fields;
    QString error; // set when the outcome is Failed
};

// Fetch, split and compare against the running code.
Result Check(const QUrl &url, int timeoutSeconds, int running = RunningCode());

// The texts of the outcome messages, which differ between the start-up and Help menu check
// and the about window's.
struct Messages
{
    QString newer; // "%1": field 1 as received
    QString download; // the explanation under it, "%1": the maker's web server
    QString failed; // no connection, or no version in the answer
    bool reportCurrent = true; // also tell of a current or a prerelease version
};

// Tells the user the outcome: a newer version in a stop dialog with OK alone, a current or
// prerelease version only when reportCurrent, a failed check as a warning with its error
// as explanation (a default Result is a failed check without one).
void showResult(const Result &result, const Messages &texts);

// Whether the system reports a network connection. Without a way to tell, it says yes.
bool NetworkAvailable();
// Replaces the network test (tests); an empty function restores the system's.
void setNetworkProbe(std::function<bool()> probe);

// True while a check waits for its reply; a second check is not started meanwhile.
bool Running();

} // namespace VersionCheck
