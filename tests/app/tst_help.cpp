/*
 * Tests the read-me window and the help commands without starting a browser or waiting at a
 * message box. The window's text comes from the global Module1::gKLVHelp, so a test fills that
 * before it asks for HelpWndw::instance(), and cleanup() closes the window so the next test gets a
 * new one. Printed pages are checked by writing a PDF and reading it back with pdftotext. URLs the
 * commands open land in a UrlCatcher, and their messages in Msg::history().
 */
#include "common/TestMain.h"
#include "common/TestUtil.h"

#include "AppTestUtil.h"
#include "app/AppModule.h"
#include "app/HelpWndw.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/Paths.h"
#include "model/Version.h"
#include "widgets/core/Pictures.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QUrl>

namespace {

// Takes the URLs the program asks the desktop to open, so no browser starts.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // QDesktopServices calls this by its name "open", so it must remain a slot that takes one
    // QUrl.
    void open(const QUrl &url) { urls << url; }
};

// Prints the read-me window to a PDF the way the print command does: 72 units per inch.
bool printToPdf(HelpWndw *help, const QString &path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // DrawPage() is given sizes in points, so the painter is enlarged to match the printer: at
    // 1200 dots per inch the scale would be 1200 / 72, about 16.7.
    const double scale = printer.resolution() / 72.0;
    painter.scale(scale, scale);
    const QRectF area = printer.pageLayout().paintRect(QPageLayout::Point);
    help->DrawPage(&painter, 0, 0, int(area.width()), int(area.height()));
    // end() completes the file, so it must come before pdfText() reads it; its result also reports
    // a failed write.
    return painter.end();
}

// Returns the PDF's text with a form feed after each page. The result is empty when pdftotext does
// not start or takes more than 30 seconds.
QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// Owns the data folder and the URL catcher that process-wide settings refer to, so
// cleanupTestCase() has to undo those settings while this object still lives.
class TestHelpWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void missingReadMeSaysNotFound();
    void buttonsFollowTheHeight_data();
    void buttonsFollowTheHeight();
    void longTextPrintsOnSeveralPages();
    void emptyTextPrintsOneFooterPage();
    void missingGuideShowsReadMe();
    void guideOpensInBrowser();

private:
    void openHelpWith(const QString &text, bool valid);
    QTemporaryDir m_root;
    UrlCatcher m_catcher;
};

void TestHelpWindow::initTestCase()
{
    // Checked first: without the tool, the printing tests would fail later on empty text, with a
    // less clear reason.
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
             "pdftotext (poppler-utils) is needed to read the printed pages");
    Module1::InitGlobals();
    buildMenuBars();
    // A new, empty folder as data root keeps an installed read-me or guide from being found.
    Paths::setDataRootForTesting(m_root.path());
    // "file" catches the local guide; the two web schemes catch the online one.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_catcher, "open");
    Msg::setHandler([](const Msg::Request &) { return 0; });
}

void TestHelpWindow::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    Paths::setDataRootForTesting(QString());
    Pictures::clear();
    Msg::setHandler(nullptr);
}

void TestHelpWindow::cleanup()
{
    // exists() is asked first because instance() would create a window just to close it. The
    // window goes some time after close(), hence the wait below.
    if (HelpWndw::exists())
        HelpWndw::instance()->close();
    QTRY_VERIFY(!HelpWndw::exists());
    Msg::clearHistory();
    m_catcher.urls.clear();
}

// Puts a text in the global help record without reading a file. Call it before
// HelpWndw::instance(), as the tests here do; Init() clears what an earlier test left.
void TestHelpWindow::openHelpWith(const QString &text, bool valid)
{
    Module1::gKLVHelp.Init();
    Module1::gKLVHelp.fileName = QStringLiteral("ReadMe.txt");
    Module1::gKLVHelp.text = text;
    Module1::gKLVHelp.valid = valid;
}

void TestHelpWindow::missingReadMeSaysNotFound()
{
    Module1::gKLVHelp.Init();
    Module1::gKLVHelp.Load(QStringLiteral("ReadMe.txt")); // not in the empty data root
    QVERIFY(!Module1::gKLVHelp.valid);
    QCOMPARE(HelpWndw::instance()->HelpField()->toPlainText(),
             QStringLiteral("ReadMe.txt not found."));
    QVERIFY(HelpWndw::instance()->HelpField()->isReadOnly());
    QVERIFY(!HelpWndw::instance()->isVisible());
}

void TestHelpWindow::buttonsFollowTheHeight_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("buttonTop");
    // The buttons' top is the height less 42: 480 gives 438, 64 gives 22 and 700 gives 658.
    QTest::newRow("as laid out") << 480 << 438;
    QTest::newRow("minimum height") << 64 << 22;
    QTest::newRow("taller") << 700 << 658;
}

void TestHelpWindow::buttonsFollowTheHeight()
{
    QFETCH(int, height);
    QFETCH(int, buttonTop);
    openHelpWith(QStringLiteral("text"), true);
    HelpWndw *help = HelpWndw::instance();
    help->show();
    // resize() sets the whole window, but the rows give the height of the central widget. The
    // difference, such as the menu bar, is added: with 24 pixels of it, 480 becomes 504.
    const int bar = help->height() - help->centralWidget()->height();
    help->resize(640, height + bar);
    QTRY_COMPARE(help->centralWidget()->height(), height);
    QCOMPARE(help->HelpBtn()->geometry(), QRect(20, buttonTop, 150, 22));
    QCOMPARE(help->OnlineBtn()->geometry(), QRect(190, buttonTop, 150, 22));
    QCOMPARE(help->HelpField()->geometry().topLeft(), QPoint(20, 20));
    QCOMPARE(help->HelpField()->width(), 600);
    // 80 pixels of the height are not the field's, and the result stops at zero: 480 leaves 400,
    // while 64 gives 0 and not -16.
    QCOMPARE(help->HelpField()->height(), qMax(0, height - 80));
}

void TestHelpWindow::longTextPrintsOnSeveralPages()
{
    // About three A4 pages of 10-point lines.
    QStringList lines;
    for (int i = 1; i <= 170; ++i)
        lines << QStringLiteral("Line %1 of the read-me text").arg(i);
    openHelpWith(lines.join(QLatin1Char('\n')), true);
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("help.pdf"));
    QVERIFY(printToPdf(HelpWndw::instance(), pdf));
    const QString text = pdfText(pdf);
    QVERIFY2(!text.isEmpty(), "pdftotext read nothing");
    // The form feed after the last page would leave an empty piece at the end; skipping empty
    // parts makes the size the page count.
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    QCOMPARE(pages.size(), 3);
    for (int p = 0; p < 3; ++p) {
        QVERIFY2(pages[p].contains(QStringLiteral("page %1").arg(p + 1)), qPrintable(pages[p]));
    }
    // Every line printed once, none cut between pages.
    for (int i = 1; i <= 170; ++i)
        QCOMPARE(text.count(QStringLiteral("Line %1 of ").arg(i)), 1);
    QVERIFY(!text.contains(QRegularExpression(QStringLiteral("page \\d+ of"))));
}

void TestHelpWindow::emptyTextPrintsOneFooterPage()
{
    openHelpWith(QString(), true);
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("empty.pdf"));
    QVERIFY(printToPdf(HelpWndw::instance(), pdf));
    const QStringList pages = pdfText(pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    QCOMPARE(pages.size(), 1);
    // Only the page frame's footer: the planner line above the version line, no page count.
    const QString footer = pages.first().simplified();
    // simplified() has joined the footer's lines with single blanks, so one pattern covers them.
    // The version is escaped because its dots would otherwise match other characters too.
    const QRegularExpression expected(
        QStringLiteral("^calculation by: _+ Kalvora %1, clinic: _+, \\S+ \\S+ page 1$")
            .arg(QRegularExpression::escape(Module1::gVersion)));
    QVERIFY2(expected.match(footer).hasMatch(), qPrintable(footer));
}

void TestHelpWindow::missingGuideShowsReadMe()
{
    // The guide folder is there, its start page is not.
    QVERIFY(QDir(m_root.path()).mkpath(QStringLiteral("KLVUserGuide")));
    QVERIFY(!HelpWndw::exists());
    Module1::DoHelp();
    QCOMPARE(Msg::history().size(), 1);
    QCOMPARE(Msg::history().first().text,
             QStringLiteral("The file 'Index.htm' must be in the 'KLVUserGuide' folder in the KLV "
                            "application folder. You may need to reinstall Kalvora."));
    QVERIFY(HelpWndw::exists() && HelpWndw::instance()->isVisible());
    QVERIFY(m_catcher.urls.isEmpty());
    // With the read-me window already up: only the message.
    HelpWndw *help = HelpWndw::instance();
    // The second call must add its message but reuse the window, which the pointer comparison
    // proves.
    Module1::DoHelp();
    QCOMPARE(Msg::history().size(), 2);
    QCOMPARE(HelpWndw::instance(), help);
}

void TestHelpWindow::guideOpensInBrowser()
{
    QVERIFY(QDir(m_root.path()).mkpath(QStringLiteral("KLVUserGuide")));
    QFile page(m_root.filePath(QStringLiteral("KLVUserGuide/Index.htm")));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("<html></html>");
    page.close();
    Module1::DoHelp();
    QVERIFY(Msg::history().isEmpty());
    QCOMPARE(m_catcher.urls.size(), 1);
    QCOMPARE(m_catcher.urls.first(), QUrl::fromLocalFile(page.fileName()));
    // A guide that was found leaves the read-me window unmade, the reverse of the missing guide
    // case.
    QVERIFY(!HelpWndw::exists());
    // The online guide goes to the maker's server.
    Module1::DoOnlineHelp();
    QCOMPARE(m_catcher.urls.size(), 2);
    QCOMPARE(m_catcher.urls.last().path(), QStringLiteral("/KLV/Index.htm"));
    // The data root is shared by the class's tests, and missingGuideShowsReadMe() needs this page
    // absent.
    QFile::remove(page.fileName());
}

KALVORA_TEST(TestHelpWindow)
#include "tst_help.moc"
