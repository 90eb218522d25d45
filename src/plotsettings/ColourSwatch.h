#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

// A sunken 18 x 18 rectangle filled with one plot colour. It acts when the mouse goes down.
class ColourSwatch : public QWidget
{
public:
    explicit ColourSwatch(QWidget *parent = nullptr);

    QColor fill() const { return m_fill; }
    void setFill(const QColor &colour);

    std::function<void()> pressed;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QColor m_fill = Qt::white;
};
