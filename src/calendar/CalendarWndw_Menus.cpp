/*
 * Carries out the window's menu commands, keeps the holiday pop-up in step with the rules in force
 * and saves holiday rules to a file. The pop-up's change handler serves both the user and the
 * program, and holidaysMenuDirty tells it whether to load rules or only let the shown entry
 * change. Commands that alter the grids end in UpdateCalendars, which also passes the change on to
 * PlanCore.
 */
#include "calendar/CalendarWndw.h"

#include "calendar/core/CalendarTexts.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "planwindow/core/PlanCore.h"
#include "scheduling/HolidayFiles.h"
#include "widgets/MenuBar.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QSignalBlocker>
#include <QTimer>

// The window's menus, the holiday pop-up, and the holiday rule files.

void CalendarWndw::Event_EnableMenuItems()
{
    MenuBar *bar = CalendarMenuBar::instance();
    if (bar->menu(QStringLiteral("FileMenu"))) {
        if (QAction *open = bar->item(QStringLiteral("FileOpenHolidays")))
            open->setText(MenuBar::escapeText(CalendarCore::openHolidaysCaption()));
    }
    bar->checkFontAndSizeMenus(Module1::gCalendarFontName, Module1::gCalendarFontSizeIndex,
                               Module1::gFontSizes);
}

bool CalendarWndw::_FontFontName_Action(int index)
{
    const QStringList fonts = CalendarCore::installedFonts();
    // Entry 0 is "System" and the installed fonts follow, so entry 1 is fonts[0]. With three
    // fonts, entry 3 is fonts[2] and entry 4 falls back to "System".
    if (index <= 0 || index > fonts.size())
        Module1::gCalendarFontName = QStringLiteral("System");
    else
        Module1::gCalendarFontName = fonts[index - 1];
    UpdateCalendars();
    return true;
}

bool CalendarWndw::_SizeFontSize_Action(int index)
{
    // Holds the index within the list; gFontSizes must not be empty, since std::clamp needs a
    // lower bound no greater than the upper.
    Module1::gCalendarFontSizeIndex
        = std::clamp<qint32>(index, 0, qint32(Module1::gFontSizes.size()) - 1);
    UpdateCalendars();
    return true;
}

void CalendarWndw::UpdateMenus()
{
    UpdateHolidaysMenu();
}

void CalendarWndw::BuildHolidaysMenu()
{
    QComboBox *menu = HolidaysMenu();
    int select = 0;
    {
        // Clearing and refilling would otherwise send change signals for entries nobody chose. The
        // block ends with this scope, so the selection below can signal again.
        const QSignalBlocker block(menu);
        menu->clear();
        const QStringList entries = Module1::holidayMenuNames();
        menu->addItems(entries);
        select = CalendarCore::holidayMenuIndex(entries, Module1::gHolidaysFileName, true);
    }
    holidaysMenuDirty = true;
    if (menu->currentIndex() == select)
        HolidaysMenu_Change(); // no change signal for the entry already shown
    else
        menu->setCurrentIndex(select);
}

void CalendarWndw::HolidaysMenu_Change()
{
    if (!holidaysMenuDirty)
        return;
    holidaysMenuDirty = false;
    Module1::UseHolidays(HolidaysMenu()->currentText());
    UpdateCalendars();
    UpdateWindow();
}

void CalendarWndw::UpdateHolidaysMenu()
{
    QComboBox *menu = HolidaysMenu();
    QStringList entries;
    for (int i = 0; i < menu->count(); ++i)
        entries << menu->itemText(i);
    // The menu shows the rules in force; a name no rule file has shows as "none", whose rules
    // (none) are the ones in force. The name itself is the plan's and stays.
    const int select = CalendarCore::holidayMenuIndex(entries, Module1::gHolidaysFileName, false);
    // Lowered before the selection, so HolidaysMenu_Change returns at once and no rules are loaded
    // again.
    holidaysMenuDirty = false;
    menu->setCurrentIndex(select);
}

void CalendarWndw::HandleHolidayChange()
{
    PlanCore::HandleTRChanged();
}

bool CalendarWndw::_FileOpenHolidays_Action()
{
    Module1::UseHolidays(Module1::gHolidaysFileName, true);
    UpdateCalendars();
    return true;
}

bool CalendarWndw::_FileSaveHolidays_Action()
{
    DoSaveHolidaysFile(QStringLiteral("MyCountry.txt"));
    return true;
}

bool CalendarWndw::DoSaveHolidaysFile(const QString &suggestedName)
{
    // The user's own data folder: the program's folder may be read-only.
    const QString folder = Module1::HolidaysSaveFolder();
    // mkpath also succeeds when the folder already exists. On failure gUserCanceled keeps its old
    // value, as nobody cancelled.
    if (!QDir().mkpath(folder)) {
        Msg::show(QStringLiteral("The folder for holiday files could not be created."), folder,
                  Msg::Icon::Warning);
        return false;
    }
    QString path;
    // When saveDialog is set it stands in for the file dialog; an empty path means cancelled from
    // either.
    if (saveDialog) {
        path = saveDialog(folder, suggestedName);
    } else {
        path = QFileDialog::getSaveFileName(this, QStringLiteral("Save a KLV holidays file"),
                                            QDir(folder).filePath(suggestedName),
                                            QStringLiteral("Text files (*.txt)"));
    }
    if (path.isEmpty()) {
        Module1::gUserCanceled = true;
        return false;
    }
    Module1::gUserCanceled = false;
    return Module1::SaveHolidays(path);
}

void CalendarWndw::ClearHolidaysBtn_Action()
{
    Module1::ClearUserHolidays();
    UpdateCalendars();
}
