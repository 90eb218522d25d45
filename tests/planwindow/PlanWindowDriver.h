#pragma once

// Drives the plan window from a test as a user would: opening it for a test class, typing,
// clicking arrows, choosing menu rows, and counting the plan's recalculations.

#include "app/App.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/PlanNotices.h"
#include "planwindow/KLVWndw.h"
#include "planwindow/core/PlanCore.h"
#include "widgets/SmallControls.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <functional>

namespace PlanWindowDriver {

// Fresh globals, then the window shown and active; every message answered by answer (default:
// button 1). False when the window did not become active.
inline bool openWindow(Msg::Handler answer = [](const Msg::Request &) { return 1; })
{
    Module1::InitGlobals();
    App::instance()->setQuitting(false);
    Msg::setHandler(std::move(answer));
    KLVWndw::instance()->activateWindow();
    return QTest::qWaitForWindowActive(KLVWndw::instance());
}

// Closes the window with every message answered 0 (the next test class opens it afresh) and
// deletes it. True when it is gone. The 0-answering handler stays installed.
inline bool closeWindow()
{
    Msg::setHandler([](const Msg::Request &) { return 0; });
    if (KLVWndw::exists())
        KLVWndw::instance()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    App::instance()->setQuitting(false);
    return !KLVWndw::exists();
}

// Selects the whole field, then types keys. "\b" clears the field with Backspace instead;
// "paste:text" pastes text from the clipboard.
inline void typeInto(QLineEdit *edit, const QString &keys)
{
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    if (keys == QLatin1String("\b")) {
        QTest::keyClick(edit, Qt::Key_Backspace);
    } else if (keys.startsWith(QLatin1String("paste:"))) {
        QApplication::clipboard()->setText(keys.mid(6));
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    } else {
        QTest::keyClicks(edit, keys);
    }
}

// One click on the up or down arrow of a pair.
inline void clickArrow(UpDownArrows *arrows, bool up, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    const QPoint at(arrows->width() / 2, up ? 1 : arrows->height() - 2);
    QTest::mouseClick(arrows, Qt::LeftButton, mods, at);
    // The next event must not see the Control key still held.
    QTest::mouseMove(arrows, at);
}

// Chooses a menu row with the keyboard: Home, then Down row times.
inline void chooseRowByKeys(QComboBox *menu, int row)
{
    menu->setFocus();
    QTest::keyClick(menu, Qt::Key_Home);
    for (int i = 0; i < row; ++i)
        QTest::keyClick(menu, Qt::Key_Down);
    QCOMPARE(menu->currentIndex(), row);
}

// Chooses a menu row with the mouse: opens the pop-up, points at the row and takes it.
inline void chooseRowByMouse(QComboBox *menu, int row)
{
    QTest::mouseClick(menu, Qt::LeftButton);
    QAbstractItemView *view = menu->view();
    QTRY_VERIFY(view->isVisible());
    view->setCurrentIndex(view->model()->index(row, 0));
    QTest::keyClick(view, Qt::Key_Return);
    QTRY_VERIFY(!view->isVisible());
    QCOMPARE(menu->currentIndex(), row);
}

// The WCAG contrast ratio of two colours: 1 (the same) to 21 (black on white).
inline double contrastRatio(const QColor &a, const QColor &b)
{
    auto luminance = [](const QColor &c) {
        auto channel = [](int v) {
            const double s = v / 255.0;
            return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What a grab of the widget shows inside its frame (margin pixels in from each edge): the most
// frequent colour, taken as the background, and the pixel that stands out most from it.
struct ShownColours
{
    QColor background;
    QColor text;
};
inline ShownColours shownColours(QWidget *widget, int margin = 3)
{
    const QImage image = widget->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    QHash<QRgb, int> counts;
    for (int y = int(margin * ratio); y < image.height() - int(margin * ratio); ++y)
        for (int x = int(margin * ratio); x < image.width() - int(margin * ratio); ++x)
            ++counts[image.pixel(x, y) & 0xFFFFFFu];
    ShownColours shown;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            shown.background = QColor(it.key());
        }
    double best = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double c = contrastRatio(QColor(it.key()), shown.background);
        if (c > best) {
            best = c;
            shown.text = QColor(it.key());
        }
    }
    return shown;
}

// Counts the plan's recalculations while installed: the notices that carry the totals, one for
// each recalculation or batch of them.
class RecalcCounter
{
public:
    RecalcCounter() = default;
    RecalcCounter(const RecalcCounter &) = delete;
    RecalcCounter &operator=(const RecalcCounter &) = delete;
    ~RecalcCounter()
    {
        if (m_installed)
            remove();
    }

    void install()
    {
        m_connection = QObject::connect(&PlanNotices::Notices::instance(),
                                        &PlanNotices::Notices::planChanged,
                                        [this](PlanNotices::Parts parts) {
                                            if (parts & PlanNotices::Totals)
                                                ++runs;
                                        });
        m_installed = true;
    }
    void remove()
    {
        QObject::disconnect(m_connection);
        m_installed = false;
    }

    int runs = 0;

private:
    QMetaObject::Connection m_connection;
    bool m_installed = false;
};

} // namespace PlanWindowDriver
