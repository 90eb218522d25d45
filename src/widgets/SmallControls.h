#pragma once

#include <QPushButton>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QMenu;

// A pair of small arrow buttons beside a numeric field. Never takes the keyboard focus.
class UpDownArrows : public QWidget
{
    Q_OBJECT
public:
    explicit UpDownArrows(QWidget *parent = nullptr);

signals:
    void up();
    void down();
    // Before up() or down(): a press on either arrow.
    void pressed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int m_pressed = 0; // 1 up, -1 down
};

// A small arrow glyph that opens a menu built at the moment it is shown: construct fills the
// menu, and a chosen item comes back through triggered(). The press signal runs first.
class PopupArrow : public QWidget
{
    Q_OBJECT
public:
    explicit PopupArrow(QWidget *parent = nullptr);

    std::function<void(QMenu *)> construct;

signals:
    void pressed();
    void triggered(QAction *item);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};

// A bevel push button: never takes the keyboard focus; an optional 16 x 16 icon sits 4 pixels
// in from the left edge with the caption centred in the rest. When checkable, its on state is
// set by code only: a click does not toggle it.
class BevelButton : public QPushButton
{
    Q_OBJECT
public:
    explicit BevelButton(const QString &caption = QString(), QWidget *parent = nullptr);

    void setLeftIcon(const QImage &icon);

protected:
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override { }

private:
    QImage m_icon;
};

// A plain drawing surface whose painting is delegated.
class Canvas : public QWidget
{
    Q_OBJECT
public:
    explicit Canvas(QWidget *parent = nullptr);

    QImage backdrop;
    std::function<void(QPainter &)> paint;

    // The region being painted, while paint runs.
    const QRegion &paintRegion() const { return m_paintRegion; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRegion m_paintRegion;
};

namespace Module1 {
// Presses the course selector button of course exactly when it is the current course
// (gCourseNum); the button is written only when its state changes.
void Update1CourseBtn(QAbstractButton *button, qint32 course);
} // namespace Module1
