#pragma once

#include <QtGlobal>
#include <functional>

class QPainter;
class QPrinter;
class QWidget;

// Printing of any window's pages: the page set-up, the print and page-setup dialogs, the page
// loop, and the window that the File menu's Print command prints. The pages themselves come
// from the producers of printing/core/PageProducers.h. It belongs to the application shell:
// every window prints through it, and it knows the document windows and the preview.
namespace Printing {

// The modal dialogs of printing, which tests replace so none waits for a user. Each returns
// true when the user accepted it; the printer then carries the choices. An empty member
// shows the platform's dialog.
struct Dialogs
{
    std::function<bool(QPrinter &printer, QWidget *parent)> print;
    std::function<bool(QPrinter &printer)> pageSetup;
};
// Installs dialogs and returns the ones before.
Dialogs setDialogs(Dialogs dialogs);

// Keeps the order in which the application's windows were last activated (Qt has no
// z-order query); the application object installs it once.
void trackWindowOrder();

} // namespace Printing

namespace Module1 {

// Makes sure the page set-up gPS exists: a missing one is made from the defaults and shown
// in the page-setup dialog, and gSaveLandscape records its orientation.
void ValidatePrinter();

// The page-setup dialog on gPS (unchanged when cancelled), gSaveLandscape from its
// orientation, then the preview refitted, revalidated and repainted.
void DoPageSetup();

// Prints every page of what printing the window prints (none: the preview's document) as one
// job, after the print dialog. A cancelled dialog prints nothing; a page that cannot be
// printed is reported.
void DoPrint(QWidget *window);

// The page count and one page of what printing the window prints (by its objectName).
qint32 GetNumPages(QWidget *window);
void DoPrintWindow(QPainter *g, QWidget *window, int page, int pages);

// The frontmost visible document window (the plan, calculator, calendar, patient database,
// preview, plot, read-me, about and maker windows), passing over dialogs and tool windows;
// null when none is shown. A first window given is taken before all others when it is one.
QWidget *GetFrontmostWindow(QWidget *first = nullptr);

} // namespace Module1
