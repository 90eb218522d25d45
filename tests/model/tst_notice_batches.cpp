/*
 * Checks how PlanNotices turns posts into planChanged signals: a lone post is announced at once,
 * posts within nested batches are merged into one notice when the outermost batch ends, and posts
 * made by listeners wait until the current notice has reached everyone. A Heard object acts as a
 * listener that records each notice and can post again from within it, which is how the follow-up
 * rounds are set off.
 */
#include "common/CachesSwitched.h"
#include "common/TestMain.h"
#include "model/PlanNotices.h"

#include <QList>
#include <QTest>
#include <functional>

using PlanNotices::Parts;

// What the windows hear: each notice's parts, in order.
class Heard
{
public:
    // The lambda holds this, so the connection must end with the object; hence the disconnect in
    // the destructor and the deleted copying.
    Heard()
    {
        m_connection = QObject::connect(&PlanNotices::Notices::instance(),
                                        &PlanNotices::Notices::planChanged, [this](Parts parts) {
                                            // Recorded before onNotice runs, so a notice set off
                                            // from there comes later in the list.
                                            notices << parts;
                                            if (onNotice)
                                                onNotice(parts);
                                        });
    }
    ~Heard() { QObject::disconnect(m_connection); }
    Heard(const Heard &) = delete;
    Heard &operator=(const Heard &) = delete;

    QList<Parts> notices;
    std::function<void(Parts)> onNotice;

private:
    QMetaObject::Connection m_connection;
};

class TestNoticeBatches : public QObject
{
    Q_OBJECT
private slots:
    void postOutsideABatchIsAnnouncedAtOnce();
    void outermostBatchAnnouncesOnce();
    void listenersPostAfterTheNotice();
    void cachesOffWidenEveryNotice();
    void listenerThatAlwaysPostsDoesNotHang();
};

void TestNoticeBatches::postOutsideABatchIsAnnouncedAtOnce()
{
    Heard heard;
    PlanNotices::post(PlanNotices::Patient);
    QCOMPARE(heard.notices, QList<Parts> {PlanNotices::Patient});
    PlanNotices::post({});
    QCOMPARE(heard.notices.size(), 1); // nothing changed, nothing said
}

void TestNoticeBatches::outermostBatchAnnouncesOnce()
{
    Heard heard;
    {
        const PlanNotices::Batch outer;
        PlanNotices::post(PlanNotices::Patient);
        {
            const PlanNotices::Batch inner;
            PlanNotices::post(PlanNotices::Courses);
        }
        QVERIFY(heard.notices.isEmpty());
        QVERIFY(PlanNotices::batching());
        PlanNotices::post(PlanNotices::Totals);
    }
    QVERIFY(!PlanNotices::batching());
    QCOMPARE(heard.notices,
             QList<Parts> {PlanNotices::Patient | PlanNotices::Courses | PlanNotices::Totals});
}

void TestNoticeBatches::listenersPostAfterTheNotice()
{
    Heard first;
    Heard second;
    // The first listener's own post waits until every listener has had the first notice.
    first.onNotice = [](Parts parts) {
        if (parts & PlanNotices::Courses)
            PlanNotices::post(PlanNotices::PatientList);
    };
    PlanNotices::post(PlanNotices::Courses);
    const QList<Parts> expected {PlanNotices::Courses, PlanNotices::PatientList};
    QCOMPARE(first.notices, expected);
    // Qt calls slots in the order they were connected, so first hears before second. If the nested
    // post were sent at once, second would get PatientList ahead of Courses.
    QCOMPARE(second.notices, expected);
}

void TestNoticeBatches::cachesOffWidenEveryNotice()
{
    const CachesSwitched off(false);
    Heard heard;
    heard.onNotice = [](Parts parts) {
        // The widened first notice takes in Patient, so widening the second one too would make
        // this listener post again.
        if (parts & PlanNotices::Patient)
            PlanNotices::post(PlanNotices::CourseFields);
    };
    PlanNotices::post(PlanNotices::Patient);
    // The writer's notice says everything changed; the listener's own is left as it posted
    // it, or it would start the round again.
    QCOMPARE(heard.notices.size(), 2);
    QCOMPARE(heard.notices[0], PlanNotices::kAll);
    QCOMPARE(heard.notices[1], Parts(PlanNotices::CourseFields));
}

void TestNoticeBatches::listenerThatAlwaysPostsDoesNotHang()
{
    Heard heard;
    heard.onNotice = [](Parts) { PlanNotices::post(PlanNotices::Totals); };
    PlanNotices::post(PlanNotices::Totals);
    QVERIFY(heard.notices.size() <= 8);
    // The next post is announced as usual.
    heard.onNotice = {};
    // The number of rounds above is only bounded, so the count is taken afresh; with onNotice
    // cleared, one post must add exactly one notice.
    const qsizetype before = heard.notices.size();
    PlanNotices::post(PlanNotices::Patient);
    QCOMPARE(heard.notices.size(), before + 1);
}

KALVORA_TEST(TestNoticeBatches)
#include "tst_notice_batches.moc"
