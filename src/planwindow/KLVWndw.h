#pragma once

#include <QMainWindow>

// The plan window: the application's main document window.
class KLVWndw : public QMainWindow
{
    Q_OBJECT
public:
    static KLVWndw *instance();
    static bool exists();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    KLVWndw();
    ~KLVWndw() override;
};
