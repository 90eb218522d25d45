#pragma once

#include <QColor>
#include <QTreeWidget>
#include <functional>

// A list box whose cells carry a number tag (Qt::UserRole, 0 when absent) and whose cell
// background and text colours come from functions of the row, column, row count and tag. The
// background function also paints the empty rows below the last entry.
class TaggedList : public QTreeWidget
{
public:
    using Colour = std::function<QColor(int row, int column, int rowCount, double tag)>;

    TaggedList(QWidget *parent, int columns);

    Colour background;
    Colour textColour;

    static double tag(const QTreeWidgetItem *item, int column);
    static void setTag(QTreeWidgetItem *item, int column, double tag);
    // The selected row, -1 for none.
    int selectedRow() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
