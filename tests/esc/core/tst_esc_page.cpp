/*
 * Checks how the equivalent single course is shown: its day and half-life texts, the banner and
 * the printed page. The banner is tested in two stages, first the strings and the warning flag
 * that bannerTexts derives from the course and the model globals, then the pixels that
 * BannerLayout draws from such strings. The page tests go the whole way: they fill the shared
 * Module1::gAlt, solve it with CalcAltRegimen, render the page to PDF and search the text read
 * back. As the Module1 globals are shared, init puts the plan back before a test changes them.
 */
#include "ESCFixtures.h"

#include "common/TestMain.h"
#include "common/TestUtil.h"
#include "esc/core/ESCBanner.h"
#include "esc/core/ESCPage.h"
#include "esc/core/ESCSolver.h"
#include "esc/core/ESCTexts.h"
#include "model/Module1.h"
#include "planwindow/core/CourseEdit.h"
#include "printing/core/PageProducers.h"
#include "printing/core/PrintingFixtures.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

using namespace ESCFixtures;

// Qt Test pairs a slot with the _data slot of the same name, so a rename must change both. init
// and cleanup run around every data row, not once per test function.
class TestESCPage : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void displayTexts_data();
    void displayTexts();
    void halfLives_data();
    void halfLives();
    void banner_data();
    void banner();
    void bannerDrawsInItsArea();
    void bannerRepaintsWhatChanged_data();
    void bannerDrawsAsPlainText_data();
    void bannerDrawsAsPlainText();
    void bannerRepaintsWhatChanged();
    void page_data();
    void page();
    void pageOfKLVModel();
};

void TestESCPage::init()
{
    // The reset comes first so that it cannot undo the names set after it. With both tissues named
    // none, a page row can demand that "(none)" stays out of the print.
    resetPlan();
    Module1::gAcuteName = Module1::gLateName = QStringLiteral("none");
    ESCCore::RegisterESCPage();
}

// Qt Test calls this after a failed row too, so a registration made in init is matched by one
// removal and the next init does not register on top of it.
void TestESCPage::cleanup()
{
    ESCCore::UnregisterESCPage();
}

// The plural starts at 2 days: 1 and also 0 give the singular, as in "in 0 day". A permanent
// implant has its days worded as an average, without the leading "in".
void TestESCPage::displayTexts_data()
{
    QTest::addColumn<qint32>("type");
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("text");
    QTest::newRow("EBRT, 40 days") << qint32(kEBRT) << 40 << "in 40 days";
    QTest::newRow("EBRT, 1 day") << qint32(kEBRT) << 1 << "in 1 day";
    QTest::newRow("HDR, 2 days") << qint32(kHDR) << 2 << "in 2 days";
    QTest::newRow("Perm, 86 days") << qint32(kPerm) << 86 << "86 avg. days";
    QTest::newRow("Perm, 1 day") << qint32(kPerm) << 1 << "1 avg. day";
    QTest::newRow("no days") << qint32(kEBRT) << 0 << "in 0 day";
}

void TestESCPage::displayTexts()
{
    QFETCH(qint32, type);
    QFETCH(int, days);
    QFETCH(QString, text);
    RegimenClass c = setAlt(type, 1, 60);
    c.numDays = days;
    QCOMPARE(ESCCore::daysText(c), text);
}

void TestESCPage::halfLives_data()
{
    QTest::addColumn<qint32>("isotope");
    QTest::addColumn<QString>("text");
    QTest::newRow("Ir-192") << 192 << "73.8 days";
    QTest::newRow("I-125") << 125 << "59.4 days";
    QTest::newRow("Co-60") << 60 << "5.26 years";
    QTest::newRow("Cs-137") << 137 << "30 years";
    QTest::newRow("Ra-226") << 226 << "1600 years";
}

void TestESCPage::halfLives()
{
    QFETCH(qint32, isotope);
    QFETCH(QString, text);
    QCOMPARE(CourseEdit::ThalfText(isotope), text);
}

// The first six columns are input, the last four the expected banner. The name LQ-L needs both the
// mode and a fitting course type: SBRT under kLQL shows it, EBRT under the same mode stays LQ. A
// negative value gets a question mark after the unit, and KLV has neither unit nor label.
void TestESCPage::banner_data()
{
    QTest::addColumn<qint32>("model");
    QTest::addColumn<bool>("acute");
    QTest::addColumn<qint32>("type");
    QTest::addColumn<int>("fractions");
    QTest::addColumn<qint32>("lqMode");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("red");
    const QString bed = QStringLiteral("Biologically Effective Dose");
    QTest::newRow("LQ, acute, EBRT 25") << qint32(kModelLQ) << true << qint32(kEBRT) << 25
                                        << qint32(kLQ) << 72.0 << bed << "LQ Acute BED = 72.00 Gy"
                                        << "(10.0)" << false;
    QTest::newRow("LQ, late") << qint32(kModelLQ) << false << qint32(kEBRT) << 25 << qint32(kLQ)
                              << 100.0 << bed << "LQ Late BED = 100.00 Gy"
                              << "(3.0)" << false;
    // The warning depends on the number of fractions: SBRT under LQ-L is red with 3 fractions,
    // while the next row, alike but for its 5 fractions, stays black.
    QTest::newRow("LQ-L, SBRT 3 in red")
        << qint32(kModelLQ) << true << qint32(kSBRT) << 3 << qint32(kLQL) << 50.0 << bed
        << "LQ-L Acute BED = 50.00 Gy"
        << "(10.0)" << true;
    QTest::newRow("SBRT 5, black") << qint32(kModelLQ) << true << qint32(kSBRT) << 5 << qint32(kLQL)
                                   << 50.0 << bed << "LQ-L Acute BED = 50.00 Gy"
                                   << "(10.0)" << false;
    QTest::newRow("EBRT under LQ-L stays LQ")
        << qint32(kModelLQ) << true << qint32(kEBRT) << 25 << qint32(kLQL) << 50.0 << bed
        << "LQ Acute BED = 50.00 Gy"
        << "(10.0)" << false;
    QTest::newRow("HDR 1, black") << qint32(kModelLQ) << true << qint32(kHDR) << 1 << qint32(kLQ)
                                  << 20.0 << bed << "LQ Acute BED = 20.00 Gy"
                                  << "(10.0)" << false;
    QTest::newRow("negative BED") << qint32(kModelLQ) << true << qint32(kEBRT) << 25 << qint32(kLQ)
                                  << -2.0 << bed << "LQ Acute BED = -2.00 Gy?"
                                  << "(10.0)" << false;
    QTest::newRow("KLV") << qint32(kModelKLV) << true << qint32(kEBRT) << 25 << qint32(kLQ) << 1.5
                         << "KLV"
                         << "KLV = 1.50"
                         << "" << false;
}

void TestESCPage::banner()
{
    QFETCH(qint32, model);
    QFETCH(bool, acute);
    QFETCH(qint32, type);
    QFETCH(int, fractions);
    QFETCH(qint32, lqMode);
    QFETCH(double, value);
    QFETCH(QString, title);
    QFETCH(QString, line);
    QFETCH(QString, label);
    QFETCH(bool, red);
    Module1::gModel = model;
    Module1::gAcuteEffects = acute;
    Module1::gLQModeAcute = Module1::gLQModeLate = lqMode;
    RegimenClass c = setAlt(type, fractions, 0);
    // The value goes into the BED of the selected tissue and into KLV, so one column serves both
    // models. Reading the wrong tissue shows up, because the other BED is not set here.
    c.SetBED(value, acute);
    c.KLV = value;
    const ESCCore::BannerTexts t = ESCCore::bannerTexts(c);
    QCOMPARE(t.title, title);
    QCOMPARE(t.value, line);
    QCOMPARE(t.label, label);
    QCOMPARE(t.warning, red);
}

// The texts stay inside the canvas: a long value line is still centred within it.
void TestESCPage::bannerDrawsInItsArea()
{
    QImage image(426, 84, QImage::Format_ARGB32);
    image.fill(Qt::white);
    RegimenClass c = setAlt(kEBRT, 25, 0);
    c.AcuteBED = 72;
    {
        QPainter g(&image);
        ESCCore::DrawBanner(g, c, image.width(), image.height());
    }
    // The start values are crossed over: if nothing is drawn, left stays 426 and right stays -1,
    // so the check right > left fails instead of accepting an empty banner.
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    QVERIFY(right > left);
    QVERIFY2(left > 10 && right < image.width() - 10,
             qPrintable(QStringLiteral("%1..%2").arg(left).arg(right)));
    // The middle of the ink may lie up to 7 pixels off the canvas middle of 213, because the texts
    // are centred by their advance widths, which the ink of the outer glyphs need not fill.
    QVERIFY(std::abs((left + right) / 2 - image.width() / 2) < 8);
}

// Rows pair an old banner with a new one: digits changed within a line, a line that grows and so
// moves when it is centred again (9.50 to 10.50), a change of the label alone, a change of colour
// alone with equal texts, and the step to KLV, which also changes the title and drops the label.
void TestESCPage::bannerRepaintsWhatChanged_data()
{
    QTest::addColumn<QString>("wasValue");
    QTest::addColumn<QString>("wasLabel");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("warning");
    const QString bed = QStringLiteral("LQ Late BED = %1 Gy");
    QTest::newRow("middle digits")
        << bed.arg("72.50") << "(3.0)" << bed.arg("73.41") << "(3.0)" << false;
    QTest::newRow("last digit") << bed.arg("72.50") << "(3.0)" << bed.arg("72.58") << "(3.0)"
                                << false;
    QTest::newRow("first digit") << bed.arg("72.50") << "(3.0)" << bed.arg("82.50") << "(3.0)"
                                 << false;
    QTest::newRow("one digit more")
        << bed.arg("9.50") << "(3.0)" << bed.arg("10.50") << "(3.0)" << false;
    QTest::newRow("question mark") << bed.arg("-1.00") << "(3.0)" << bed.arg("-1.00") + "?"
                                   << "(3.0)" << false;
    QTest::newRow("label only") << bed.arg("72.50") << "(3.0)" << bed.arg("72.50") << "(10.0)"
                                << false;
    QTest::newRow("label digit") << bed.arg("72.50") << "(3.0)" << bed.arg("72.50") << "(4.0)"
                                 << false;
    QTest::newRow("red") << bed.arg("72.50") << "(3.0)" << bed.arg("72.50") << "(3.0)" << true;
    QTest::newRow("red and digits")
        << bed.arg("72.50") << "(3.0)" << bed.arg("73.41") << "(3.0)" << true;
    QTest::newRow("letters") << "LQ Late BED = 72.50 Gy"
                             << "(3.0)"
                             << "LQ Acute BED = 72.50 Gy"
                             << "(10.0)" << false;
    QTest::newRow("KLV") << bed.arg("72.50") << "(3.0)"
                         << "KLV = 12.34"
                         << "" << false;
    QTest::newRow("KLV digits") << "KLV = 12.34"
                                << ""
                                << "KLV = 12.43"
                                << "" << false;
}

// Over the old banner's picture, the part a change of texts repaints gives the picture of the
// new banner drawn whole.
void TestESCPage::bannerRepaintsWhatChanged()
{
    QFETCH(QString, wasValue);
    QFETCH(QString, wasLabel);
    QFETCH(QString, value);
    QFETCH(QString, label);
    QFETCH(bool, warning);
    const QString title = value.startsWith("KLV") ? "KLV" : "Biologically Effective Dose";
    const QString wasTitle = wasValue.startsWith("KLV") ? "KLV" : "Biologically Effective Dose";
    const ESCCore::BannerLayout was({wasTitle, wasValue, wasLabel, false}, 426, 84);
    const ESCCore::BannerLayout now({title, value, label, warning}, 426, 84, &was);
    const QColor backdrop(200, 220, 240);
    // Wipes the area with the backdrop and then draws the banner. The clip has to be set before
    // the fill, or a partial repaint would wipe the whole image and leftovers of the old banner
    // could not show up.
    const auto drawn = [&](const ESCCore::BannerLayout &banner, const QRegion &area, QImage *onto) {
        QPainter g(onto);
        g.setClipRegion(area);
        g.fillRect(onto->rect(), backdrop);
        banner.draw(g, area);
    };
    const QRegion whole(0, 0, 426, 84);
    QImage shown(426, 84, QImage::Format_ARGB32_Premultiplied);
    drawn(was, whole, &shown);
    // The region has to hold the ink of both banners. Old ink outside it would remain in shown,
    // and new ink outside it would be missing there; either way the comparison with fresh fails.
    const QRegion changed = now.changedFrom(was);
    QVERIFY(!changed.isEmpty());
    drawn(now, changed, &shown);
    QImage fresh(426, 84, QImage::Format_ARGB32_Premultiplied);
    drawn(now, whole, &fresh);
    QVERIFY2(shown == fresh, qPrintable(firstPixelDifference(shown, fresh)));
    // A banner compared with itself must ask for no repaint. Without this check, a changedFrom
    // that returned the full area regardless would pass.
    QVERIFY(now.changedFrom(now).isEmpty());
}

void TestESCPage::bannerDrawsAsPlainText_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("warning");
    QTest::newRow("late BED") << "Biologically Effective Dose"
                              << "LQ Late BED = 72.50 Gy"
                              << "(3.0)" << false;
    QTest::newRow("acute BED, red") << "Biologically Effective Dose"
                                    << "LQ-L Acute BED = 1234.56 Gy"
                                    << "(10.0)" << true;
    QTest::newRow("unknown") << "Biologically Effective Dose"
                             << "LQ Late BED = -1.00 Gy?"
                             << "(3.0)" << false;
    QTest::newRow("KLV") << "KLV"
                         << "KLV = 12.34"
                         << "" << false;
    // A font may draw pairs such as AV and To closer together, or join fi, so this row catches a
    // kept line that places its glyphs one by one by their own widths.
    QTest::newRow("kerning pairs") << "AVAWAY Ty"
                                   << "To WAVE 7.1 Ty"
                                   << "(fi)" << false;
}

// The banner's kept lines draw the pixels that QPainter::drawText draws for its texts, placed
// by their measures in QFontMetrics.
void TestESCPage::bannerDrawsAsPlainText()
{
    QFETCH(QString, title);
    QFETCH(QString, value);
    QFETCH(QString, label);
    QFETCH(bool, warning);
    const int width = 426, height = 84;
    QImage kept(width, height, QImage::Format_ARGB32_Premultiplied);
    kept.fill(Qt::white);
    {
        QPainter g(&kept);
        ESCCore::BannerLayout({title, value, label, warning}, width, height)
            .draw(g, QRegion(0, 0, width, height));
    }
    QImage plain(width, height, QImage::Format_ARGB32_Premultiplied);
    plain.fill(Qt::white);
    {
        QPainter g(&plain);
        const auto font = [](int pixels) {
            QFont f = QGuiApplication::font();
            f.setPixelSize(pixels);
            f.setBold(true);
            f.setItalic(false);
            return f;
        };
        const QFontMetrics t(font(12)), v(font(20)), l(font(18));
        g.setPen(Module1::gBlackC);
        g.setFont(font(12));
        g.drawText(QPoint((width - t.horizontalAdvance(title)) / 2, t.ascent() + 8), title);
        // The warning colour covers the value and the label, as the pen is not changed again. The
        // title is already drawn and keeps gBlackC.
        g.setPen(warning ? ESCCore::kWarningRed : Module1::gBlackC);
        const int valueAdvance = v.horizontalAdvance(value);
        const int labelAdvance = label.isEmpty() ? 0 : l.horizontalAdvance(label);
        // Value and label are centred together as one line. With advances of 220 and 46, for
        // example, x is (426 - 220 - 46) / 2 = 80 and the label starts at 300.
        const int x = (width - valueAdvance - labelAdvance) / 2;
        g.setFont(font(20));
        // The point is the baseline. Half an ascent below the middle, 42, centres the value's
        // capitals about there; the label's baseline lies a full ascent of its own font below the
        // middle, so the label hangs lower, like an index.
        g.drawText(QPoint(x, height / 2 + v.ascent() / 2), value);
        g.setFont(font(18));
        g.drawText(QPoint(x + valueAdvance, height / 2 + l.ascent()), label);
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            QVERIFY2(kept.pixel(x, y) == plain.pixel(x, y),
                     qPrintable(QStringLiteral("pixel (%1, %2)").arg(x).arg(y)));
}

void TestESCPage::page_data()
{
    QTest::addColumn<qint32>("type");
    QTest::addColumn<qint32>("lqMode");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    // 30 fractions twice a day fill 15 weekdays. From the Monday start these are three working
    // weeks with two weekends between them: 5 + 2 + 5 + 2 + 5 = 19 days. The mode is kLQL, yet
    // EBRT must print LQ.
    QTest::newRow("EBRT") << qint32(kEBRT) << qint32(kLQL)
                          << QStringList {"Biological model = LQ for acute reactions:",
                                          "Alpha/Beta = 10.00 Gy",
                                          "Modality = EBRT",
                                          "Target BED = 60.00 Gy",
                                          "# Fractions = 30 BID",
                                          "(time = 19 days)"}
                          << QStringList {"Radionuclide", "Dose rate", "Duration", "(none)",
                                          "LQ-L"};
    // The 20.0 Gy is the gDTAcute that page() sets. It is expected here under LQ-L and ruled out
    // in the HDR row under LQ.
    QTest::newRow("SBRT under LQ-L")
        << qint32(kSBRT) << qint32(kLQL)
        << QStringList {"Biological model = LQ-L for acute reactions:", "= 20.0 Gy",
                        "Modality = SBRT"}
        << QStringList {"Radionuclide"};
    QTest::newRow("HDR") << qint32(kHDR) << qint32(kLQ)
                         << QStringList {"Radionuclide = Ir-192", "Modality = HDR"}
                         << QStringList {"Dose rate", "Duration", "= 20.0 Gy"};
    QTest::newRow("LDR") << qint32(kLDR) << qint32(kLQ)
                         << QStringList {"Radionuclide = Ir-192", "Dose rate = ", " cGy/hr",
                                         "Duration = 24 hr"}
                         << QStringList {};
    QTest::newRow("Perm") << qint32(kPerm) << qint32(kLQ)
                          << QStringList {"Radionuclide = I-125", "Modality = Perm"}
                          << QStringList {"Dose rate", "Duration"};
}

// The page drawn to PDF and read back.
void TestESCPage::page()
{
    QFETCH(qint32, type);
    QFETCH(qint32, lqMode);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    Module1::gLQModeAcute = lqMode;
    Module1::gDTAcute = 20;
    // This has to be a reference: the producer below is given only a window id and prints what
    // stands in gAlt, so a changed copy would not reach the page.
    RegimenClass &alt = setAlt(type, 30, 60);
    alt.name = QStringLiteral("Pelvis boost");
    alt.BID = true;
    ESCCore::CalcAltRegimen(alt);
    const QStringList pages = PrintingFixtures::pdfPages(
        PrintingFixtures::renderPdf(Printing::windowProducer(Printing::kESCWindow)));
    QCOMPARE(pages.size(), 1);
    const QString text = pages.first();
    for (const QString &line :
         {QStringLiteral("Equivalent Single Course (ESC) Plan:"),
          QStringLiteral("Title = Pelvis boost"), QStringLiteral("Rx to the 100 % isodose line"),
          QStringLiteral("Calc BED to 100 % of the Rx")})
        QVERIFY2(text.contains(line), qPrintable(line + QStringLiteral(" missing in:\n") + text));
    for (const QString &line : present)
        QVERIFY2(text.contains(line), qPrintable(line + QStringLiteral(" missing in:\n") + text));
    for (const QString &line : absent)
        QVERIFY2(!text.contains(line), qPrintable(line + QStringLiteral(" found in:\n") + text));
    // Catches a failed calculation that reached the print. The search is case-sensitive and covers
    // the whole page, so a printed word containing "inf" or "nan" would fail it too.
    QVERIFY(!text.contains(QLatin1String("nan")) && !text.contains(QLatin1String("inf")));
}

// Asks for the page by its document id, where page() uses the window id, so both ways to a
// producer are covered.
void TestESCPage::pageOfKLVModel()
{
    Module1::gModel = kModelKLV;
    Module1::gAcuteName = QStringLiteral("Head and neck");
    RegimenClass &alt = setAlt(kEBRT, 30, 1.2);
    ESCCore::CalcAltRegimen(alt);
    const QString text
        = PrintingFixtures::pdfPages(
              PrintingFixtures::renderPdf(Printing::documentProducer(Printing::kESCDocument)))
              .value(0);
    QVERIFY2(text.contains(QLatin1String("Biological model = KLV")), qPrintable(text));
    QVERIFY(!text.contains(QLatin1String("Alpha/Beta")));
    QVERIFY(text.contains(QLatin1String("Equivalent Single Course (ESC) Plan:")));
}

// Q_OBJECT stands in a source file here, so the moc output has to be included after the class.
KALVORA_TEST(TestESCPage)
#include "tst_esc_page.moc"
