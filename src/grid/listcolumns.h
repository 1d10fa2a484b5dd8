#pragma once
// The widths of a list's columns. A column opens wide enough for what it holds in this font:
// its configured figure (pixels for the narrower font the figures were made for) scaled by
// how much wider this font's characters are, and at least as wide as its title, its footer
// label and its widest expected value (15 digits for a serial, 11 for a phone number, a
// date in the program's format); never narrower than the figure itself. A column the clerk
// drags to another width keeps it for that operator (LayoutMemory), also at the next
// start, until the layout is forgotten.
//
//     m_widths = new ListColumns(this, view, [this] { return columns(); });
//     m_widths->apply();  // when the columns change and when the list is first shown

#include "sql/gridcolumn.h"

#include <QList>
#include <QObject>

#include <functional>

class QFontMetrics;
class QTableView;

class ListColumns : public QObject {
    Q_OBJECT
public:
    // `list` is the named list the clerk sees (the grid around `view`, or the view itself);
    // the widths are kept under its name and its window's.
    ListColumns(QWidget *list, QTableView *view, std::function<QList<GridColumn>()> columns);

    // The width `column` opens with, for cells in `cells` and titles in `titles`.
    static int defaultWidth(const GridColumn &column, const QFontMetrics &cells, const QFontMetrics &titles);

    // Sets every column to the width the operator gave it, or to its default.
    void apply();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString listKey() const;
    void columnResized(int column, int width);

    QWidget *m_list;
    QTableView *m_view;
    std::function<QList<GridColumn>()> m_columns;
    bool m_dragging = false;
};
