/*
 * Checks the place, font size, alignment, wrapping and colour of five labels in two windows, and
 * that each holds some text. QtTest calls labels() once for each row that labels_data() adds; a
 * row names the window and the object name of the label to find in it. The rows share the two
 * window instances, which cleanupTestCase() closes after the last row.
 */
#include "common/TestMain.h"
#include "common/TestUtil.h"

#include "app/KLVAboutWndw.h"
#include "app/NorvantWndw.h"

#include <QLabel>

// The static texts of the about and maker windows, all made by one label helper: the about
// window's wrap at word boundaries, the maker window's lines stand as given.
class TestStaticTexts : public QObject
{
    Q_OBJECT
private slots:
    void labels_data();
    void labels();
    void cleanupTestCase();
};

void TestStaticTexts::labels_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<bool>("wraps");

    QTest::newRow("about, credit") << "about"
                                   << "StaticText1" << QRect(149, 221, 260, 82) << 12 << true;
    QTest::newRow("about, models") << "about"
                                   << "StaticText2" << QRect(20, 173, 510, 40) << 10 << true;
    QTest::newRow("about, version") << "about"
                                    << "Version" << QRect(179, 146, 329, 20) << 12 << true;
    QTest::newRow("maker, contact") << "maker"
                                    << "StaticText1" << QRect(260, 14, 200, 82) << 12 << false;
    QTest::newRow("maker, services") << "maker"
                                     << "StaticText2" << QRect(260, 108, 200, 82) << 12 << false;
}

void TestStaticTexts::labels()
{
    QFETCH(QString, window);
    QFETCH(QString, label);
    QFETCH(QRect, geometry);
    QFETCH(int, pixels);
    QFETCH(bool, wraps);
    // The conditional needs a common type for two window classes, hence the cast to QWidget *. Any
    // value but "about" selects the maker window.
    QWidget *w = window == QLatin1String("about") ? static_cast<QWidget *>(KLVAboutWndw::instance())
                                                  : NorvantWndw::instance();
    // Both windows have a StaticText1, so the search must start at the row's window. An unknown
    // name gives null, which ends the row before the pointer is used.
    auto *text = w->findChild<QLabel *>(label);
    QVERIFY(text);
    QCOMPARE(text->geometry(), geometry);
    QCOMPARE(text->font().pixelSize(), pixels);
    QCOMPARE(text->alignment(), Qt::AlignHCenter | Qt::AlignTop);
    QCOMPARE(text->wordWrap(), wraps);
    QCOMPARE(text->palette().color(QPalette::WindowText), QColor(Qt::black));
    QVERIFY(!text->text().isEmpty());
}

void TestStaticTexts::cleanupTestCase()
{
    KLVAboutWndw::instance()->close();
    NorvantWndw::instance()->close();
    // The windows may go away only once the event loop runs, so this polls instead of checking
    // once.
    QTRY_VERIFY(!KLVAboutWndw::exists() && !NorvantWndw::exists());
}

KALVORA_TEST(TestStaticTexts)
#include "tst_static_texts.moc"
