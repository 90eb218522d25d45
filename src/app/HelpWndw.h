#pragma once

#include "widgets/SingleInstance.h"

#include <QMainWindow>

class QPainter;
class QPushButton;
class QTextEdit;

// The read-me window: the help text loaded at start-up, two buttons for the user guide, and
// pages for printing. It shows the application's menu bar.
class HelpWndw : public QMainWindow, public SingleInstance<HelpWndw>
{
    Q_OBJECT
public:
    friend class SingleInstance<HelpWndw>; // created hidden on first use

    QTextEdit *HelpField() const { return m_helpField; }
    QPushButton *HelpBtn() const { return m_helpBtn; }
    QPushButton *OnlineBtn() const { return m_onlineBtn; }

    // Draws the whole read-me text from the page at (x, y) of width x height (72 units per
    // inch): as much text as fits on each page, a footer on every page, and each further page
    // started on g's device itself. A device without pages gets the first page only.
    void DrawPage(QPainter *g, int x, int y, int width, int height);
    // The text prints as one document that paginates itself.
    int CountPages() const { return 1; }
    // Places the buttons for the current height.
    void HandleResize();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    HelpWndw();
    ~HelpWndw() override;
    void Event_Open();

    QTextEdit *m_helpField = nullptr;
    QPushButton *m_helpBtn = nullptr;
    QPushButton *m_onlineBtn = nullptr;
};
