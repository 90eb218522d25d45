#pragma once

#include <QFont>
#include <QGroupBox>
#include <QImage>

#include <cstdint>

class QStyle;

// A group box that keeps a picture of itself, frame and title over its own background, and
// repaints from it: the style's frame costs more to draw than the labels and read-outs inside
// the box that change on every edit. The picture is dropped when the box looks different (size,
// pixel ratio, palette, font, title, style, state) and when the kept caches are reset; with the
// caches off the box draws itself afresh on every paint. The box paints its own background, so
// it must stand on the plain window background.
class KeptGroupBox : public QGroupBox
{
public:
    explicit KeptGroupBox(const QString &title, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Look
    {
        QSize size;
        qreal ratio = 1;
        qint64 palette = 0;
        QFont font;
        QString title;
        const QStyle *style = nullptr;
        bool active = false;
        bool enabled = false;
        bool checkable = false;
        bool checked = false;
        bool flat = false;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        std::uint64_t generation = 0;
        bool operator==(const Look &) const = default;
    };
    Look lookNow() const;
    // The box as its paint draws it, on a painter set up as one of the widget's.
    void draw(QPainter &g, const QRegion &area);

    QImage m_picture;
    Look m_look;
};
