#pragma once

#include <QApplication>

// The one application object.
class App : public QApplication
{
    Q_OBJECT
public:
    App(int &argc, char **argv);
    static App *instance() { return static_cast<App *>(QCoreApplication::instance()); }

    // Start-up: shared state and the plan window.
    void Open();
    // True once the application has begun to quit, so windows close without asking.
    bool quitting() const { return m_quitting; }
    void setQuitting(bool q) { m_quitting = q; }

private:
    bool m_quitting = false;
};
