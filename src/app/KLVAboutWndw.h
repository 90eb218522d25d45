#pragma once

#include "widgets/SingleInstance.h"

#include <QMainWindow>
#include <QTimer>

class ProgressWheel;
class QLabel;
class QToolButton;

// The about window: artwork, version, the models in one paragraph, the author's credit, two
// web buttons, the version check and an analog clock whose hour hand carries the beta
// picture and whose minute hand carries the alpha picture.
class KLVAboutWndw : public QMainWindow, public SingleInstance<KLVAboutWndw>
{
    Q_OBJECT
public:
    friend class SingleInstance<KLVAboutWndw>; // created hidden on first use

    QWidget *ClockCanvas() const { return m_clockCanvas; }
    QLabel *StaticText1() const { return m_staticText1; }
    QToolButton *URLBtn() const { return m_urlBtn; }
    QLabel *StaticText2() const { return m_staticText2; }
    QToolButton *URLBtn1() const { return m_urlBtn1; }
    QLabel *Version() const { return m_version; }
    QToolButton *URLBtn3() const { return m_urlBtn3; }
    ProgressWheel *ProgressWheel1() const { return m_progressWheel; }
    QTimer *Timer1() { return &m_timer; }

    // Draws the clock for the current local time.
    static void DrawClock(QPainter &g, int width, int height);
    // The about window's version check: wheel shown while it runs, outcome always reported.
    void CheckVersion();

    QString pathName; // field 3 of the last version reply
    QString fileName; // field 2 of the last version reply

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    KLVAboutWndw();
    ~KLVAboutWndw() override;
    void Init();
    void Event_Open();

    QWidget *m_clockCanvas = nullptr;
    QLabel *m_staticText1 = nullptr;
    QToolButton *m_urlBtn = nullptr;
    QLabel *m_staticText2 = nullptr;
    QToolButton *m_urlBtn1 = nullptr;
    QLabel *m_version = nullptr;
    QToolButton *m_urlBtn3 = nullptr;
    ProgressWheel *m_progressWheel = nullptr;
    QTimer m_timer;
};
