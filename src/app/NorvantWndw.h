#pragma once

#include "widgets/SingleInstance.h"

#include <QMainWindow>

class QLabel;
class QToolButton;

// Who distributes Kalvora: the maker's logo, name and contact, its services and a button to
// its web site.
class NorvantWndw : public QMainWindow, public SingleInstance<NorvantWndw>
{
    Q_OBJECT
public:
    friend class SingleInstance<NorvantWndw>; // created hidden on first use

    QWidget *Canvas1() const { return m_canvas; }
    QLabel *StaticText1() const { return m_staticText1; }
    QToolButton *URLBtn() const { return m_urlBtn; }
    QLabel *StaticText2() const { return m_staticText2; }

private:
    NorvantWndw();
    ~NorvantWndw() override;

    QWidget *m_canvas = nullptr;
    QLabel *m_staticText1 = nullptr;
    QToolButton *m_urlBtn = nullptr;
    QLabel *m_staticText2 = nullptr;
};
