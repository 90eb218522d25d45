/*
 * Lays text out once per change of text or font and paints from that layout. setText() compares
 * the old and new text and repaints only the columns between their common start and end when both
 * are single lines. Mouse and key handlers turn input into character positions and pass them to
 * select(), which clamps them and repaints the old and new selection. Positions count characters
 * of m_text, and the layout keeps the same count, so either can be used with the other.
 */
#include "widgets/ResultBox.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <limits>

namespace {

// Read as a read-only text edit is: its text is the value.
class ResultBoxAccessible : public QAccessibleWidget
{
public:
    explicit ResultBoxAccessible(QWidget *box) : QAccessibleWidget(box, QAccessible::EditableText)
    { }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return static_cast<const ResultBox *>(widget())->text();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        return s;
    }
};

// Qt asks installed factories by class name; null leaves the object to the others. The key check
// is what makes the cast to ResultBox in text() hold.
QAccessibleInterface *accessibleResultBox(const QString &key, QObject *object)
{
    if (key == QLatin1String("ResultBox") && object && object->isWidgetType())
        return new ResultBoxAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

// The one line of the layout, or an invalid line.
QTextLine onlyLine(const QTextLayout &layout)
{
    return layout.lineCount() == 1 ? layout.lineAt(0) : QTextLine();
}

} // namespace

ResultBox::ResultBox(QWidget *parent) : QWidget(parent)
{
    // A static local, so the factory is installed with the first box and not again for later ones.
    static const bool accessible = (QAccessible::installFactory(accessibleResultBox), true);
    Q_UNUSED(accessible);
    // As a read-only text edit: focus by tab, click and wheel, a text cursor over the text.
    setFocusPolicy(Qt::WheelFocus);
    setCursor(Qt::IBeamCursor);
    // Qt then does not clear the background, so paintEvent has to fill the whole exposed area
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    layOut();
}

void ResultBox::layOut()
{
    QString shown = m_text;
    // One character replaces one character, so positions in the layout still match m_text, from
    // which copied text is taken.
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    m_layout.setText(shown);
    m_layout.setFont(font());
    // The shaped glyphs stay from the layout to the paints.
    m_layout.setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    m_layout.setTextOption(option);
    m_layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine()) {
        // Far wider than a result needs, yet small enough for the fixed-point numbers of Qt's text
        // layout.
        line.setLineWidth(std::numeric_limits<int>::max() / 256);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    m_layout.endLayout();
}

void ResultBox::setText(const QString &text)
{
    // An unchanged text keeps its selection and costs no layout or repaint.
    if (text == m_text)
        return;
    const QString was = m_text;
    const bool hadSelection = hasSelectedText();
    const QTextLine before = onlyLine(m_layout);
    // The characters both texts start and end with.
    const qsizetype shortest = std::min(was.size(), text.size());
    qsizetype head = 0;
    while (head < shortest && was[head] == text[head])
        ++head;
    // The tail may not overlap the head. From "11" to "111" the head is 2, which leaves 0 for the
    // tail, so the change is the one character inserted at position 2.
    qsizetype tail = 0;
    while (tail < shortest - head && was[was.size() - 1 - tail] == text[text.size() - 1 - tail])
        ++tail;
    // Measured before layOut(), which rebuilds the layout that the old line refers to.
    const qreal wasHead = before.isValid() ? before.cursorToX(int(head)) : 0;
    const qreal wasTail = before.isValid() ? before.cursorToX(int(was.size() - tail)) : 0;
    const qreal wasWidth = before.isValid() ? before.naturalTextWidth() : 0;
    const QRectF wasLine = before.isValid() ? before.rect() : QRectF();

    m_text = text;
    // The old positions could lie beyond the end of a shorter text.
    m_anchor = m_position = 0;
    m_selecting = false;
    layOut();
    if (QAccessible::isActive()) {
        // Sent once m_text and the layout are new, so a screen reader that asks back gets the new
        // text. It reports the whole text as replaced from position 0.
        QAccessibleTextUpdateEvent event(this, 0, was, text);
        QAccessible::updateAccessibility(&event);
    }

    const QTextLine after = onlyLine(m_layout);
    // The narrow repaint needs one line before and after, at the same height, with the head ending
    // at the same x. A cleared selection may have been painted anywhere in the line, so it takes
    // the full repaint too.
    if (hadSelection || !before.isValid() || !after.isValid() || after.rect().top() != wasLine.top()
        || after.rect().height() != wasLine.height() || after.cursorToX(int(head)) != wasHead) {
        update();
        return;
    }
    // Glyphs before the change stay put, and those after it when the tail starts where it did.
    const qreal left = wasHead;
    // From "10 m" to "20 m" the tail "0 m" stays in place if both digits are equally wide, and
    // only the first column is repainted. From "9 m" to "10 m" the tail moves, so the repaint runs
    // to the end of the wider text, which also wipes what is left of a longer old one.
    const qreal tailAt = after.cursorToX(int(text.size() - tail));
    const qreal right = tailAt == wasTail ? tailAt : std::max(after.naturalTextWidth(), wasWidth);
    update(columns(left, right));
}

QRect ResultBox::columns(qreal from, qreal to) const
{
    // The margin covers glyphs reaching past their advance and kerning across the ends.
    const int margin = fontMetrics().height() / 2 + 2;
    // With a font height of 16 the margin is 10, so 30 to 50 becomes 20 to 60. toAlignedRect()
    // rounds outward, so no partly covered pixel is lost.
    return QRectF(from - margin, 0, to - from + 2 * margin, height()).toAlignedRect();
}

QString ResultBox::selectedText() const
{
    // The anchor lies after the position when the user dragged backwards.
    const int from = std::min(m_anchor, m_position), to = std::max(m_anchor, m_position);
    return m_text.mid(from, to - from);
}

void ResultBox::selectAll()
{
    select(0, int(m_text.size()));
}

void ResultBox::copy() const
{
    if (hasSelectedText())
        QApplication::clipboard()->setText(selectedText());
}

void ResultBox::select(int anchor, int position)
{
    const int last = int(m_text.size());
    anchor = std::clamp(anchor, 0, last);
    position = std::clamp(position, 0, last);
    if (anchor == m_anchor && position == m_position)
        return;
    // Taken before the positions change: the old highlight has to be repainted to vanish. An empty
    // rectangle adds nothing to the union.
    const QRect was = selectionRect();
    m_anchor = anchor;
    m_position = position;
    update(was | selectionRect());
}

QRect ResultBox::selectionRect() const
{
    const QTextLine line = onlyLine(m_layout);
    if (!hasSelectedText())
        return QRect();
    // With several lines the selection has no single range of columns, so the whole box counts.
    if (!line.isValid())
        return rect();
    return columns(line.cursorToX(std::min(m_anchor, m_position)),
                   line.cursorToX(std::max(m_anchor, m_position)));
}

int ResultBox::positionAt(const QPoint &point) const
{
    if (m_layout.lineCount() == 0)
        return 0;
    QTextLine line = m_layout.lineAt(0);
    // Takes the last line whose top is at or above the point; a point above the text gets the
    // first line, one below it the last.
    for (int i = 1; i < m_layout.lineCount() && m_layout.lineAt(i).y() <= point.y(); ++i)
        line = m_layout.lineAt(i);
    // Gives the nearest gap between characters, so a click on the right half of a glyph lands
    // after it.
    return line.xToCursor(point.x(), QTextLine::CursorBetweenCharacters);
}

bool ResultBox::event(QEvent *event)
{
    // The copy and select-all keys are the box's own while it has the focus, before a menu's
    // shortcut for them, as in a text edit.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key == QKeySequence::Copy || key == QKeySequence::SelectAll) {
            // Accepting the override makes the key arrive as an ordinary press in keyPressEvent,
            // which does the work.
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void ResultBox::paintEvent(QPaintEvent *event)
{
    QPainter g(this);
    g.fillRect(event->rect(), palette().brush(QPalette::Base));
    QList<QTextLayout::FormatRange> selections;
    // Colours are laid over the finished layout, so selecting needs no new one. Anchor 7 and
    // position 3 give start 3 and length 4.
    if (hasFocus() && hasSelectedText()) {
        QTextLayout::FormatRange range;
        range.start = std::min(m_anchor, m_position);
        range.length = std::abs(m_position - m_anchor);
        range.format.setBackground(palette().brush(QPalette::Highlight));
        range.format.setForeground(palette().brush(QPalette::HighlightedText));
        selections.append(range);
    }
    g.setPen(palette().color(QPalette::Text));
    m_layout.draw(&g, QPointF(0, 0), selections);
}

void ResultBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const int at = positionAt(event->position().toPoint());
    m_selecting = true;
    // Shift keeps the anchor and extends the selection; a plain click puts both ends at one
    // position, which clears it.
    select((event->modifiers() & Qt::ShiftModifier) ? m_anchor : at, at);
}

void ResultBox::mouseMoveEvent(QMouseEvent *event)
{
    if (m_selecting && (event->buttons() & Qt::LeftButton))
        select(m_anchor, positionAt(event->position().toPoint()));
}

void ResultBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_selecting) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_selecting = false;
    QClipboard *clipboard = QApplication::clipboard();
    // The selection clipboard, pasted with the middle button, exists only on some platforms such
    // as X11.
    if (hasSelectedText() && clipboard->supportsSelection())
        clipboard->setText(selectedText(), QClipboard::Selection);
}

void ResultBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    // The word under the pointer, from the boundary before it to the one after.
    const int at = positionAt(event->position().toPoint());
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, m_text);
    words.setPosition(at);
    int start = at;
    // In "abc def" a click at 5 goes back to 4, and so does one at the end, 7, which is a boundary
    // but starts no word; the next boundary then gives 4 to 7. Without an earlier boundary the
    // result is -1 and nothing is selected.
    if (!words.isAtBoundary() || !(words.boundaryReasons() & QTextBoundaryFinder::StartOfItem))
        start = int(words.toPreviousBoundary());
    if (start >= 0)
        words.setPosition(start);
    const int end = start >= 0 ? int(words.toNextBoundary()) : -1;
    if (start >= 0 && end > start)
        select(start, end);
    // A move with the button still down then leaves the chosen word alone.
    m_selecting = false;
}

void ResultBox::keyPressEvent(QKeyEvent *event)
{
    if (event == QKeySequence::Copy) {
        copy();
        event->accept();
    } else if (event == QKeySequence::SelectAll) {
        selectAll();
        event->accept();
    } else {
        QWidget::keyPressEvent(event);
    }
}

void ResultBox::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QAction *copyAction = menu.addAction(tr("&Copy"), this, &ResultBox::copy);
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(hasSelectedText());
    menu.addSeparator();
    QAction *all = menu.addAction(tr("Select All"), this, &ResultBox::selectAll);
    all->setShortcut(QKeySequence::SelectAll);
    all->setEnabled(!m_text.isEmpty());
    menu.exec(event->globalPos());
}

void ResultBox::focusInEvent(QFocusEvent *event)
{
    // The highlight is painted only with focus, so gaining or losing it changes just these
    // columns.
    update(selectionRect());
    QWidget::focusInEvent(event);
}

void ResultBox::focusOutEvent(QFocusEvent *event)
{
    update(selectionRect());
    QWidget::focusOutEvent(event);
}

void ResultBox::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        // Glyph widths depend on the font; the selection survives because it is kept in
        // characters.
        layOut();
        update();
    }
    QWidget::changeEvent(event);
}
