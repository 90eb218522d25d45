#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QLineF>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <optional>

// What a page draws, recorded at 72 units per inch: every text item with its pen colour and
// font, every filled rectangle with its colour, every picture with its target.
class PageRecorder : public QPaintDevice
{
public:
    struct Text
    {
        QPointF pos; // baseline start
        QString text;
        QColor color;
        QFont font;
        QTransform transform; // the painter's as it drew the text (a rotation for upward text)
        // The ink of the text: its glyphs' tight box, blanks left out.
        QRectF box() const
        {
            const QFontMetricsF fm(font);
            const QString trimmed = text.trimmed();
            if (trimmed.isEmpty())
                return {};
            const QString leading = text.left(text.indexOf(trimmed.at(0)));
            return fm.tightBoundingRect(trimmed).translated(
                pos + QPointF(fm.horizontalAdvance(leading), 0));
        }
    };
    struct Fill
    {
        QRectF rect;
        QColor color;
    };

    QList<Text> texts;
    QList<Fill> fills;
    QList<QRectF> images;
    QList<QLineF> lines;

    QPaintEngine *paintEngine() const override { return &m_engine; }

    // Texts whose string contains part.
    QList<Text> find(const QString &part) const
    {
        QList<Text> out;
        for (const Text &t : texts)
            if (t.text.contains(part))
                out.append(t);
        return out;
    }
    // The one text that is exactly s (first of several).
    std::optional<Text> exact(const QString &s) const
    {
        for (const Text &t : texts)
            if (t.text == s)
                return t;
        return std::nullopt;
    }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return 612;
        case PdmHeight:
            return 792;
        case PdmWidthMM:
            return 216;
        case PdmHeightMM:
            return 279;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 72;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        explicit Engine(PageRecorder &owner)
            : QPaintEngine(QPaintEngine::AllFeatures), m_owner(owner)
        { }
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &state) override
        {
            if (state.state() & DirtyPen)
                m_pen = state.pen().color();
            if (state.state() & DirtyBrush)
                m_brush = state.brush().color();
            if (state.state() & DirtyTransform)
                m_transform = state.transform();
        }
        void drawRects(const QRectF *rects, int count) override
        {
            for (int i = 0; i < count; ++i)
                m_owner.fills.append({m_transform.mapRect(rects[i]), m_brush});
        }
        void drawLines(const QLineF *lines, int count) override
        {
            for (int i = 0; i < count; ++i)
                m_owner.lines.append(m_transform.map(lines[i]));
        }
        // Not recorded; QPaintEngine's own two versions would call each other for ever.
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override { }
        void drawPixmap(const QRectF &r, const QPixmap &, const QRectF &) override
        {
            m_owner.images.append(m_transform.mapRect(r));
        }
        void drawImage(const QRectF &r, const QImage &, const QRectF &,
                       Qt::ImageConversionFlags) override
        {
            m_owner.images.append(m_transform.mapRect(r));
        }
        void drawTextItem(const QPointF &p, const QTextItem &ti) override
        {
            m_owner.texts.append({m_transform.map(p), ti.text(), m_pen, ti.font(), m_transform});
        }
        Type type() const override { return QPaintEngine::User; }

    private:
        PageRecorder &m_owner;
        QColor m_pen, m_brush;
        QTransform m_transform;
    };
    mutable Engine m_engine {*this};
};
