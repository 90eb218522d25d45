#pragma once

#include <QImage>
#include <QProxyStyle>
#include <QRegion>

#include <cstdint>

class QLineEdit;

// The calculator's target field draws its panel through this style, which keeps the panel's
// picture while the field looks the same (size, state, palette, frame, pixel ratio) and copies
// it where it is opaque: the panel's frame costs more to draw than the digits that change. A new
// text then repaints only the text area. The picture is dropped when the look changes and when
// the kept caches are reset; with the caches off the panel is drawn afresh on every paint.
class KeptPanelStyle : public QProxyStyle
{
public:
    // Gives field a style of its own built on the style it has; null when that cannot be made.
    static KeptPanelStyle *install(QLineEdit *field);
    // Writes text into field when it differs, repainting only the text area where the kept
    // panel is opaque all over it.
    void setText(QLineEdit *field, const QString &text);

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override;
    QRect subElementRect(SubElement element, const QStyleOption *option,
                         const QWidget *widget) const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit KeptPanelStyle(QStyle *base);

    struct Look
    {
        QRect rect;
        QStyle::State state;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        qint64 palette = 0;
        int lineWidth = 0;
        int midLineWidth = 0;
        int features = 0;
        qreal ratio = 1;
        std::uint64_t generation = 0;
        bool operator==(const Look &) const = default;
    };
    static Look lookOf(const QStyleOption *option, const QWidget *widget);
    void takePicture(const QStyleOption *option, const QWidget *widget, const Look &look) const;
    // Where the picture is opaque, in the field's coordinates; empty until the field has
    // painted in the look kept.
    QRect opaque(const QWidget *field) const;

    mutable QImage m_picture;
    mutable Look m_look;
    mutable QRect m_opaque;
    mutable QRect m_contents; // the field's text area as last laid out
    mutable QRegion m_area; // the area of the field's paint under way
};
