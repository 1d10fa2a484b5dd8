#pragma once
// A grid's footer row: one yellow band under the rows whose cells line up with the columns
// of the view above, following their widths, hidden columns and horizontal scroll.

#include <QList>
#include <QStringList>
#include <QWidget>

class QTableView;

class GridFooter : public QWidget {
    Q_OBJECT
public:
    struct Cell {
        QString text;
        Qt::Alignment alignment;
    };

    // The footer must sit at the same left edge as `view`, right under it.
    explicit GridFooter(QTableView *view, QWidget *parent = nullptr);

    void setCells(const QList<Cell> &cells);  // one per column
    const QList<Cell> &cells() const { return m_cells; }
    QStringList texts() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTableView *m_view;
    QList<Cell> m_cells;
};
