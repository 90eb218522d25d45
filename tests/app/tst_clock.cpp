#include "common/TestMain.h"
#include "common/TestUtil.h"

#include "app/KLVAboutWndw.h"
#include "model/Module1.h"
#include "model/Version.h"

#include <QLabel>
#include <QTimer>

// The about window's clock as a window: its timer runs while the window is shown. The hands'
// geometry is tested in tests/app/core.
class TestAboutClock : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { Module1::InitGlobals(); }
    void freshWindowShowsVersionAndStoppedClock();
};

void TestAboutClock::freshWindowShowsVersionAndStoppedClock()
{
    KLVAboutWndw *about = KLVAboutWndw::instance();
    QCOMPARE(about->Version()->text(), QStringLiteral("Version %1").arg(VersionText()));
    QVERIFY(!about->isVisible());
    QVERIFY(!about->Timer1()->isActive());
    QCOMPARE(about->Timer1()->interval(), 1000);
    about->show();
    about->activateWindow();
    QTRY_VERIFY(about->Timer1()->isActive());
    // Another window in front does not stop the clock.
    QWidget other;
    other.show();
    other.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &other);
    QVERIFY(about->Timer1()->isActive());
    about->close();
    QTRY_VERIFY(!KLVAboutWndw::exists());
    // The next About is a new window with its clock stopped until it comes to the front.
    QVERIFY(!KLVAboutWndw::instance()->Timer1()->isActive());
    KLVAboutWndw::instance()->close();
    QTRY_VERIFY(!KLVAboutWndw::exists());
}

KALVORA_TEST(TestAboutClock)
#include "tst_clock.moc"
