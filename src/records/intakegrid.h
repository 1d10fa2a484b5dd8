#pragma once
// The intake grid: a fixed row-number column and nine entry columns for up to 1000 phones,
// with a drop-down of stored values in most columns and Enter moving along the row.

#include <QTableWidget>

class IntakeGrid : public QTableWidget {
    Q_OBJECT
public:
    static constexpr int Rows = 1000;
    static constexpr int Columns = 10;
    static constexpr int SerialColumn = 2;

    explicit IntakeGrid(QWidget *parent = nullptr);

    // Cell text of grid row `row` (1 to 1000) and column `column` (1 to 9).
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString &text);
    void clearEntries();
    void setCurrentGridRow(int row);
    // Makes cell (row, column), counted as in the grid, current and gives the grid the focus.
    void focusCell(int row, int column);
    // The cell Enter moves to from (row, column), both counted as in the grid.
    static QPoint nextCell(int row, int column);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void moveOnEnter();
    void fitRowNumbers();
};
