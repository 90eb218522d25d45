#pragma once

#include "patientdb/core/PatientList.h"

#include <QColor>
#include <QHeaderView>
#include <QTableView>
#include <functional>

class TaggedModel;

// A list box of text cells that carry a number tag (0 when absent), the rows held by the list
// itself so a long list fills at once. Cell background and text colours come from functions
// of the row, column, row count and tag; the background function also paints the empty rows
// below the last entry. Single selection of whole rows, no sorting. A table view without a
// grid or row headings, its rows of one height: a change of a few rows in a long list lays out
// none of the others.
class TaggedList : public QTableView
{
public:
    using Colour = std::function<QColor(int row, int column, int rowCount, double tag)>;

    TaggedList(QWidget *parent, int columns);

    Colour background;
    Colour textColour;

    int columnCount() const { return m_columns; }
    // The column headings.
    QHeaderView *header() const { return horizontalHeader(); }
    void setHeadings(const QStringList &headings);
    QString heading(int column) const;

    // Replaces every row (each of columnCount cells, missing ones empty); no row is selected
    // afterwards.
    void setRows(QList<PatientList::Row> rows);
    // Shows the patient list's rows as the kept list shares them, their cells made when asked
    // for (PatientList::RowCell). Where the list differs from the one shown by a few rows (a row
    // read again that holds the same is the same), those rows are removed and inserted, so the
    // view and a screen reader hear of them only; any other list is set anew. No row is
    // selected afterwards.
    void setListedRows(PlanRows::ListedRows rows);
    // Every row's cells.
    QList<PatientList::Row> rows() const;
    int rowCount() const { return int(m_listedRows ? m_listed.size() : m_rows.size()); }
    QString text(int row, int column) const;
    double tag(int row, int column) const;

    // The selected row, -1 for none.
    int selectedRow() const;
    // Where row is shown, in the viewport (empty when it is not laid out).
    QRect rowRect(int row) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    // Keys as a list of rows takes them: Home and End go to the first and the last row, Left
    // and Right scroll the columns.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    friend class TaggedModel;
    PatientList::Cell cell(int row, int column) const;
    // The rows inserted and removed from the listed rows shown to rows; false where they are
    // not a few (nothing changed then).
    bool showChangedRows(const PlanRows::ListedRows &rows);
    // Every row as high as a line of the list's font in an item.
    void setRowHeight();

    int m_columns;
    QStringList m_headings;
    QList<PatientList::Row> m_rows;
    PlanRows::ListedRows m_listed;
    bool m_listedRows = false; // the rows shown are m_listed
    TaggedModel *m_model = nullptr;
};
