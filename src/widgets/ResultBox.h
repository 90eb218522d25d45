#pragma once

#include <QTextLayout>
#include <QWidget>

// A read-only box of one line of text, drawn as a frameless, read-only QTextEdit with no
// document margin draws it, without a document behind it: a result shown anew on every
// recalculation is laid out once and repaints only the characters that changed. The text can
// be selected with the mouse (a double click takes a word) and copied; the selection shows
// while the box has the focus. The background is the palette's Base, the text its Text.
class ResultBox : public QWidget
{
    Q_OBJECT

public:
    explicit ResultBox(QWidget *parent = nullptr);

    QString text() const { return m_text; }
    // A new text clears the selection.
    void setText(const QString &text);

    bool hasSelectedText() const { return m_anchor != m_position; }
    QString selectedText() const;
    void selectAll();
    void copy() const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void layOut();
    int positionAt(const QPoint &point) const;
    void select(int anchor, int position);
    // The columns of the box that show the selection.
    QRect selectionRect() const;
    // The box's full height between two x positions of the text, with a margin each side.
    QRect columns(qreal from, qreal to) const;

    QString m_text;
    QTextLayout m_layout;
    int m_anchor = 0; // where a selection starts and ends, in characters
    int m_position = 0;
    bool m_selecting = false; // the left button is down over the box
};
