/*
 * Checks the accessible description of the preview's page canvas against the text that the page
 * shows, with the caches switched on and then off. Each reading paints the canvas first and only
 * then asks its accessible interface. The test types a patient name into the plan window, lets
 * pending events run and reads the description, then does the same with a second name, so that
 * text kept from the first would be noticed.
 */
#include "PrintingGuiFixtures.h"
#include "common/CachesSwitched.h"
#include "common/TestMain.h"

#include "printing/PreviewWndw.h"
#include "widgets/SmallControls.h"
#include "widgets/UserActionFlags.h"

#include <QAccessible>

using namespace PrintingGuiFixtures;

// What a screen reader finds of the preview's page: its number and the texts it shows, kept
// with the plan.
class TestPreviewReaders : public QObject
{
    Q_OBJECT

    static QString pageDescription()
    {
        PreviewWndw *w = PreviewWndw::instance();
        // The description is the page's as it was last painted.
        w->Canvas1()->grab();
        QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(w->Canvas1());
        // Without an interface the result is an empty string, so the caller's text checks fail
        // with a message and no null pointer is used.
        return reader ? reader->text(QAccessible::Description) : QString();
    }

private slots:
    void initTestCase() { QVERIFY(PlanWindowDriver::openWindow()); }
    void cleanupTestCase() { closeWindows(); }
    void init() { resetPrinting(); }
    void cleanup()
    {
        if (PreviewWndw::exists())
            PreviewWndw::instance()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void pageDescribesWhatItShows_data()
    {
        QTest::addColumn<bool>("caches");
        QTest::newRow("kept picture") << true;
        QTest::newRow("caches off") << false;
    }
    void pageDescribesWhatItShows()
    {
        QFETCH(bool, caches);
        // Named, so that it lives until the function returns; a temporary would be destroyed
        // before the first reading.
        const CachesSwitched switched(caches);
        includeCourses(2);
        QVERIFY(bringToFront(PreviewWndw::instance()));
        KLVWndw *plan = KLVWndw::instance();
        UserActionFlags::typeInto(plan->PatientName(), plan->nameDirty,
                                  QStringLiteral("Ada Lovelace"));
        QCoreApplication::processEvents();
        const int pages = PreviewWndw::instance()->numPages;
        QVERIFY(pages >= 1);
        QString shown = pageDescription();
        // With one page the text has to begin with "Page 1 of 1" and a line break.
        QVERIFY2(shown.startsWith(QStringLiteral("Page 1 of %1\n").arg(pages)), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("Ada Lovelace")), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("Course 2")), qPrintable(shown));

        // An edit of the plan reaches the description with the page's next paint.
        UserActionFlags::typeInto(plan->PatientName(), plan->nameDirty,
                                  QStringLiteral("Grace Hopper"));
        QCoreApplication::processEvents();
        shown = pageDescription();
        QVERIFY2(shown.contains(QStringLiteral("Grace Hopper")), qPrintable(shown));
        QVERIFY2(!shown.contains(QStringLiteral("Ada Lovelace")), qPrintable(shown));
    }
};

KALVORA_TEST(TestPreviewReaders)
#include "tst_preview_readers.moc"
