/*
 * Builds a window's controls from rows of a table. For each row makeControl finds the parent, lets
 * the window's own callback try first and falls back on makeShared, then applies name, font, tip,
 * position and event filter alike to whatever was built. The remaining functions set up lists with
 * fixed columns and link finished controls into a tab order.
 */
#include "widgets/ControlTable.h"

#include "widgets/LayoutFont.h"
#include "widgets/SmallControls.h"
#include "widgets/core/Pictures.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <algorithm>

namespace ControlTable {

namespace {

// Makes the bare widget with the settings peculiar to its kind. It returns null for lists and text
// areas, so a window whose table has such rows must pass a callback that builds them.
QWidget *makeShared(const ControlDef &s, QWidget *parent, const QString &text)
{
    switch (s.kind) {
    case Kind::GroupBox:
        return new QGroupBox(text, parent);
    case Kind::Label: {
        // No background of its own: the group box's shade shows through.
        auto *l = new QLabel(text, parent);
        // With both flags set, right alignment wins over centring.
        const Qt::Alignment h = (s.flags & kRight) ? Qt::AlignRight
            : (s.flags & kCentre)                  ? Qt::AlignHCenter
                                                   : Qt::AlignLeft;
        l->setAlignment(h | Qt::AlignVCenter);
        l->setTextInteractionFlags(Qt::NoTextInteraction);
        return l;
    }
    case Kind::Arrow:
        return new PopupArrow(parent);
    case Kind::Bevel: {
        auto *b = new BevelButton(text, parent);
        // The course selectors show the active course by their on state.
        b->setCheckable(QByteArray(s.name).startsWith("BevelButton"));
        if (s.picture)
            b->setLeftIcon(Pictures::image(QString::fromLatin1(s.picture), true));
        return b;
    }
    case Kind::Radio:
        return new QRadioButton(text, parent);
    case Kind::Field:
        return new QLineEdit(text, parent);
    case Kind::Check:
        return new QCheckBox(text, parent);
    case Kind::Menu: {
        auto *m = new QComboBox(parent);
        // The entries come in one text, as in "A|B|C". Splitting an empty text would give one
        // blank entry, hence the test.
        if (!text.isEmpty())
            m->addItems(text.split(QLatin1Char('|')));
        return m;
    }
    case Kind::Separator: {
        // A line along the separator's longer side.
        auto *f = new QFrame(parent);
        // A separator as wide as it is high counts as vertical.
        f->setFrameShape(s.width > s.height ? QFrame::HLine : QFrame::VLine);
        f->setFrameShadow(QFrame::Sunken);
        return f;
    }
    case Kind::Canvas: {
        auto *c = new Canvas(parent);
        if (s.picture)
            c->backdrop = Pictures::image(QString::fromLatin1(s.picture));
        return c;
    }
    case Kind::Arrows:
        return new UpDownArrows(parent);
    case Kind::Push: {
        auto *b = new QPushButton(text, parent);
        // Push buttons in a dialog are auto-default, and Enter would press one of them; this turns
        // that off.
        b->setAutoDefault(false);
        b->setDefault(false);
        return b;
    }
    case Kind::List:
    case Kind::TextArea:
        break; // each window builds its own
    }
    return nullptr;
}

} // namespace

QWidget *makeControl(const ControlDef &s, QWidget *content, QObject *filter, const OwnKind &ownKind)
{
    QWidget *parent = content;
    // The parent is looked up by object name, which is set further down, so a group box's row must
    // be handled before the rows of the controls inside it.
    if (s.parent)
        parent = content->findChild<QWidget *>(QLatin1String(s.parent));
    Q_ASSERT(parent);
    const QString text = QString::fromUtf8(s.text);
    // The callback may be empty, and it may return null for a kind it leaves to makeShared.
    QWidget *w = ownKind ? ownKind(s, parent, text) : nullptr;
    if (!w)
        w = makeShared(s, parent, text);
    Q_ASSERT(w);
    w->setObjectName(QLatin1String(s.name));
    // A size of 0 keeps the font inherited from the parent. The application's own font is used
    // only when kDefaultSize comes with a size above 0.
    if (s.textSize > 0)
        w->setFont((s.flags & kDefaultSize) ? QApplication::font()
                                            : layoutFont(s.textSize, s.flags & kBold));
    if (s.tip)
        w->setToolTip(QString::fromUtf8(s.tip));
    // Positions are in the content area's coordinates, also inside a group box.
    const QPoint origin = parent == content ? QPoint() : parent->mapTo(content, QPoint());
    // For a group box at (100, 50) in the content area, a control listed at (120, 80) is placed at
    // (20, 30) inside the box.
    w->setGeometry(s.left - origin.x(), s.top - origin.y(), s.width, s.height);
    if (s.flags & kDisabled)
        w->setEnabled(false);
    // Installed after the steps above, so the filter does not see the events they cause.
    w->installEventFilter(filter);
    if (auto *view = qobject_cast<QAbstractItemView *>(w))
        view->viewport()->installEventFilter(filter); // its clicks arrive there
    // A child added to a window that is already visible stays hidden until it is shown.
    w->show();
    return w;
}

QTreeWidget *makeFixedList(QWidget *parent, int columns)
{
    auto *list = new QTreeWidget(parent);
    setUpFixedList(list, columns);
    return list;
}

// Also serves lists created elsewhere. Column widths, headings and rows are left to the caller.
void setUpFixedList(QTreeWidget *list, int columns)
{
    list->setColumnCount(columns);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setItemsExpandable(false);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->header()->setSectionResizeMode(QHeaderView::Fixed);
    list->header()->setSectionsMovable(false);
    list->header()->setStretchLastSection(false);
    // The style's own minimum would otherwise widen very narrow columns.
    list->header()->setMinimumSectionSize(1);
    list->setIndentation(0);
    list->setStyleSheet(QStringLiteral("QTreeView::item { height: 15px; padding: 0px; }"));
}

// Tab numbers count only within one parent, and the parents follow in the order they first appear
// in the list. With a (2) and b (1) in P and x (1) in Q, listed as a, x, b, the order is b, a, x.
void applyTabOrder(const QList<QPair<int, QWidget *>> &tabs)
{
    QList<QWidget *> parents;
    for (const auto &t : tabs)
        if (!parents.contains(t.second->parentWidget()))
            parents << t.second->parentWidget();
    QList<QWidget *> order;
    for (QWidget *p : std::as_const(parents)) {
        QList<QPair<int, QWidget *>> group;
        for (const auto &t : tabs)
            if (t.second->parentWidget() == p)
                group << t;
        // A stable sort keeps controls with equal numbers in list order.
        std::stable_sort(group.begin(), group.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        for (const auto &g : std::as_const(group))
            order << g.second;
    }
    chainTabOrder(order);
}

// Each call places a widget right after its predecessor, so the pairs must run from front to back.
// A list of none or one changes nothing.
void chainTabOrder(const QList<QWidget *> &widgets)
{
    for (qsizetype i = 1; i < widgets.size(); ++i)
        QWidget::setTabOrder(widgets[i - 1], widgets[i]);
}

} // namespace ControlTable
