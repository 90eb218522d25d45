#pragma once

#include "widgets/SingleInstance.h"

#include <QWidget>

class QLabel;

// The floating panel that shows the start-up artwork and one line naming the step under way.
// It is created hidden on first use and, after the start-up, stays hidden for the run.
class LaunchWndw : public QWidget, public SingleInstance<LaunchWndw>
{
    Q_OBJECT
public:
    friend class SingleInstance<LaunchWndw>; // created hidden on first use

    QLabel *Message() const { return m_message; }
    // Draws the window now: the start-up does not return to the event loop between steps.
    void UpdateWindow();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    LaunchWndw();
    ~LaunchWndw() override;
    void Init();

    QLabel *m_message = nullptr;
    qint32 offset = 0;
};
