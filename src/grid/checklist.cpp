/*
 * Shows the rows of one statement with a tick per row, through a model that holds three things:
 * the read rows, one tick bit per row and the cell texts changed in memory. The view never shows
 * the model directly. It shows a sorting proxy, so every public method maps between the proxy's
 * shown rows and the model's rows in statement order. Ticks and changes are keyed by model row, so
 * they follow a record wherever a sort puts it. A load or a column change resets the model and
 * drops the ticks and changes. Every change of a tick, and every reset, is reported as
 * tickedCountChanged.
 */
#include "checklist.h"

#include "celldelegate.h"
#include "listcolumns.h"
#include "sql/rowstore.h"
#include "sql/sql.h"
#include "widgets/menukeys.h"
#include "widgets/programstyle.h"

#include <QAbstractTableModel>
#include <QBitArray>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QShowEvent>
#include <QSortFilterProxyModel>

// The rows of the list: every field of every row, the ticks, and the cells changed in
// memory.
class CheckListModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setColumns(const QList<GridColumn> &columns)
    {
        beginResetModel();
        m_columns = columns;
        // Changes are keyed by column position, so under a new column list they would belong to
        // other columns; they are dropped instead.
        m_changes.clear();
        mapColumns();
        endResetModel();
    }

    void load(const QString &statement, const QVariantList &values)
    {
        // The rows are read before the reset begins, so a statement that throws leaves no reset
        // half begun; CheckList::load then empties the model.
        RowStore rows;
        rows.read(statement, values);
        beginResetModel();
        m_rows = std::move(rows);
        // One bit per record, all clear, so a load starts with nothing ticked.
        m_ticks = QBitArray(m_rows.rowCount());
        m_changes.clear();
        // Field positions depend on the fields the new statement returned, so the columns are
        // mapped again after each read.
        mapColumns();
        endResetModel();
    }

    void clear()
    {
        beginResetModel();
        m_rows.reset();
        m_ticks = QBitArray();
        m_changes.clear();
        mapColumns();
        endResetModel();
    }

    // A row outside the list counts as unticked and never reaches testBit, which needs a valid
    // position.
    bool isTicked(int row) const { return row >= 0 && row < m_rows.rowCount() && m_ticks.testBit(row); }

    void setTicked(int row, bool ticked)
    {
        // Nothing is emitted when the tick is already as asked, so tickedCountChanged follows only
        // real changes.
        if (row < 0 || row >= m_rows.rowCount() || m_ticks.testBit(row) == ticked)
            return;
        m_ticks.setBit(row, ticked);
        // The tick lives on the caption cell, so only column 0 of the row is reported.
        const QModelIndex caption = index(row, 0);
        emit dataChanged(caption, caption, {Qt::CheckStateRole});
    }

    void tickEvery(bool ticked)
    {
        // With no rows, index(-1, 0) would be invalid, so nothing is filled or emitted.
        if (m_rows.rowCount() == 0)
            return;
        m_ticks.fill(ticked);
        // One signal spans the caption cells of all rows rather than one signal per row.
        emit dataChanged(index(0, 0), index(m_rows.rowCount() - 1, 0), {Qt::CheckStateRole});
    }

    QString cell(int row, int column) const
    {
        if (row < 0 || row >= m_rows.rowCount() || column < 0 || column >= m_columns.size())
            return QString();
        // A text set with setCell takes the place of the text read.
        const auto changed = m_changes.constFind(key(row, column));
        return changed != m_changes.constEnd() ? *changed : readText(row, column);
    }

    bool hasChangedCells() const
    {
        for (auto change = m_changes.cbegin(); change != m_changes.cend(); ++change) {
            // The key is split back into row (high 32 bits) and column (low 32 bits). A change
            // equal to the read text does not count, so a cell set back to its own text leaves the
            // list unchanged.
            if (*change != readText(int(change.key() >> 32), int(change.key() & 0xffffffffU)))
                return true;
        }
        return false;
    }

    void setCell(int row, int column, const QString &text)
    {
        if (row < 0 || row >= m_rows.rowCount() || column < 0 || column >= m_columns.size())
            return;
        // A later change to the same cell replaces the earlier one.
        m_changes.insert(key(row, column), text);
        const QModelIndex changed = index(row, column);
        emit dataChanged(changed, changed, {Qt::DisplayRole});
    }

    QVariant value(int row, const QString &field) const
    {
        // Looks the field up among all the fields the statement returned, not only the ones shown
        // in columns, and reads the stored value, so setCell never shows here.
        return m_rows.value(row, m_rows.fieldIndex(field));
    }

    const QList<GridColumn> &columns() const { return m_columns; }

    int columnOf(const QString &field) const
    {
        for (int column = 0; column < m_columns.size(); ++column) {
            if (m_columns.at(column).field == field)
                return column;
        }
        return -1;
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // A flat table: no index has child rows.
        return parent.isValid() ? 0 : m_rows.rowCount();
    }

    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_columns.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return QVariant();
        switch (role) {
        case Qt::DisplayRole:
            return cell(index.row(), index.column());
        case Qt::CheckStateRole:
            // Only the caption column carries a check box.
            if (index.column() != 0)
                return QVariant();
            return isTicked(index.row()) ? Qt::Checked : Qt::Unchecked;
        case Qt::TextAlignmentRole:
            return int(m_columns.at(index.column()).alignment);
        case Qt::BackgroundRole:
            return rowBackground(index.row());
        // The proxy sorts by this role (set in the constructor), so stored numbers and dates
        // compare by value rather than by their display text.
        case SortRole:
            return sortValue(index.row(), index.column());
        default:
            return QVariant();
        }
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        // The tick is the only editable value; the view calls this when the check box is clicked,
        // and any other role or column is refused.
        if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole)
            return false;
        // Only Qt::Checked ticks; any other state, a partial one included, clears the tick.
        setTicked(index.row(), value.toInt() == Qt::Checked);
        return true;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // A section past the last column falls through to the base class.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_columns.size())
            return m_columns.at(section).caption();
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // Only column 0 is user-checkable, matching the check state that data gives only there.
        return index.column() == 0 ? flags | Qt::ItemIsUserCheckable : flags;
    }

    int tickedCount() const { return int(m_ticks.count(true)); }

    // The value a column sorts by: the stored number or date, or the text a cell was
    // changed to.
    static constexpr int SortRole = Qt::UserRole;

private:
    // A cell's text as its row was read.
    QString readText(int row, int column) const
    {
        // -1 when the statement has no field for this column, which shows as an empty cell.
        const int position = m_columnField.at(column);
        return position >= 0 ? m_columns.at(column).text(m_rows.value(row, position)) : QString();
    }

    // Row in the high 32 bits, column in the low 32. For example, row 3, column 2 gives 3 * 2^32 +
    // 2 = 12884901890. Casting the column to quint32 keeps it out of the high bits.
    static quint64 key(int row, int column) { return (quint64(row) << 32) | quint32(column); }

    QVariant sortValue(int row, int column) const
    {
        // A changed cell sorts by its new text; every other cell sorts by the stored value.
        const auto changed = m_changes.constFind(key(row, column));
        if (changed != m_changes.constEnd())
            return *changed;
        const int position = m_columnField.at(column);
        return position >= 0 ? m_rows.value(row, position) : QVariant();
    }

    QVariant rowBackground(int row) const
    {
        // A single marking column with a non-empty shown text, a setCell change included, colours
        // the whole row.
        for (int column = 0; column < m_columns.size(); ++column) {
            if (m_columns.at(column).marksRow && !cell(row, column).isEmpty())
                return ProgramStyle::attentionBackground();
        }
        return QVariant();
    }

    void mapColumns()
    {
        // Rebuilt in column order, so m_columnField.at(column) pairs with m_columns.at(column).
        m_columnField.clear();
        for (const GridColumn &column : std::as_const(m_columns))
            m_columnField << m_rows.fieldIndex(column.field);
    }

    QList<GridColumn> m_columns;
    RowStore m_rows;
    QBitArray m_ticks;
    QHash<quint64, QString> m_changes;  // by row and column
    QList<int> m_columnField;           // per column: the field's position, or -1
};

// The width keeper reads the current columns through the lambda, so it always sees the list set
// last.
CheckList::CheckList(QWidget *parent)
    : QTableView(parent),
      m_model(new CheckListModel(this)),
      m_sorted(new QSortFilterProxyModel(this)),
      m_widths(new ListColumns(this, this, [this] { return m_model->columns(); }))
{
    m_sorted->setSourceModel(m_model);
    // Sorting uses the stored values that the model gives under SortRole, not the shown texts.
    m_sorted->setSortRole(CheckListModel::SortRole);
    // Rows stay in place while the clerk changes their cells; a title click or a load sorts again.
    m_sorted->setDynamicSortFilter(false);
    // From here on, every index the view reports is a proxy row. selectedRow, tickedRows and
    // selectRecord map back to model rows.
    setModel(m_sorted);
    // The delegate gives a cut cell its whole text as a tooltip.
    setItemDelegate(new CellDelegate(this));
    setShowGrid(true);
    // Cells change only through setCell; the clerk cannot edit them in place.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    // Tab leaves the list, as it leaves any other control, instead of walking its cells.
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    // Rows keep one height, so the header never measures each row.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The last column takes the room the others leave; a column is fitted to the rows in
    // sight and a few more, never to a whole long list.
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setResizeContentsPrecision(100);
    horizontalHeader()->setSectionsClickable(true);
    // No column shows a sort marker at first, so the statement's own order stands until the first
    // title click.
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    horizontalHeader()->setSortIndicatorShown(true);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &CheckList::sortByTitle);
    MenuKeys::install(this);
    // Only tick changes move the count; display changes made by setCell come through here without
    // a signal.
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
                if (roles.contains(Qt::CheckStateRole))
                    emit tickedCountChanged(m_model->tickedCount());
            });
    // A load or a clear also reports the count, which is then 0.
    connect(m_model, &QAbstractItemModel::modelReset, this,
            [this] { emit tickedCountChanged(m_model->tickedCount()); });
}

// The header turns its own sort indicator on a click, in a direction the style chooses;
// the list keeps its own order and sets the indicator to match.
void CheckList::sortByTitle(int column)
{
    // Clicking column 2 sorts it ascending, a second click on it sorts descending, and a third
    // sorts ascending again. A click on any other column starts that column ascending.
    m_sortOrder = m_sortColumn == column && m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                            : Qt::AscendingOrder;
    m_sortColumn = column;
    // QTableView::sortByColumn sets the header's indicator to this order and has the proxy sort.
    sortByColumn(column, m_sortOrder);
}

// A column whose texts are cut grows to show them, up to a limit; it never shrinks, so a
// column the clerk widened stays wide.
void CheckList::fitColumns()
{
    // A hidden list is fitted later, when showEvent runs.
    if (!isVisible())
        return;
    constexpr int widest = 300;
    for (int column = 0; column < m_model->columnCount(); ++column) {
        // The hint measures the rows in sight and is capped at 300 pixels. A hint of 420 asks for
        // 300, and a column already 350 wide stays at 350.
        const int wanted = qMin(sizeHintForColumn(column), widest);
        if (wanted > columnWidth(column))
            setColumnWidth(column, wanted);
    }
}

void CheckList::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    // Only now the list knows its window, under whose name the operator's widths are kept.
    if (!m_shown) {
        m_shown = true;
        m_widths->apply();
    }
    // This runs on every show, since rows may have been loaded while the list was hidden.
    fitColumns();
}

void CheckList::setColumns(const QList<GridColumn> &columns)
{
    m_model->setColumns(columns);
    // The saved widths are applied again, to fit the new column list.
    m_widths->apply();
}

void CheckList::load(const QString &statement, const QVariantList &values)
{
    try {
        m_model->load(statement, values);
    } catch (const SqlError &) {
        // The model was not touched by the failed read, so it is cleared here to leave the list
        // empty, as the interface promises; the error still goes to the caller.
        m_model->clear();
        throw;
    }
    // New rows may hold longer texts than the old ones.
    fitColumns();
}

int CheckList::rowCount() const { return m_model->rowCount(); }

bool CheckList::isTicked(int row) const { return m_model->isTicked(row); }

void CheckList::setTicked(int row, bool ticked) { m_model->setTicked(row, ticked); }

void CheckList::tickAll() { m_model->tickEvery(true); }

void CheckList::tickNone() { m_model->tickEvery(false); }

QList<int> CheckList::tickedRows() const
{
    QList<int> rows;
    // Walks the rows in shown order and returns model rows. With model rows 0 and 2 ticked and the
    // list sorted in reverse, the result is [2, 0].
    for (int shown = 0; shown < m_sorted->rowCount(); ++shown) {
        const int row = m_sorted->mapToSource(m_sorted->index(shown, 0)).row();
        if (m_model->isTicked(row))
            rows << row;
    }
    return rows;
}

int CheckList::tickedCount() const { return m_model->tickedCount(); }

int CheckList::columnOf(const QString &field) const { return m_model->columnOf(field); }

QString CheckList::cell(int row, int column) const { return m_model->cell(row, column); }

QString CheckList::cell(int row, const QString &field) const { return cell(row, columnOf(field)); }

bool CheckList::hasChangedCells() const { return m_model->hasChangedCells(); }

void CheckList::setCell(int row, int column, const QString &text)
{
    m_model->setCell(row, column, text);
    // The new text may be longer than its column.
    fitColumns();
}

void CheckList::setCell(int row, const QString &field, const QString &text)
{
    setCell(row, columnOf(field), text);
}

QVariant CheckList::value(int row, const QString &field) const
{
    return m_model->value(row, field);
}

int CheckList::selectedRow() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    // The selection is in proxy rows; it is mapped back to the record's model row.
    return rows.isEmpty() ? -1 : m_sorted->mapToSource(rows.constFirst()).row();
}

void CheckList::selectRecord(int row)
{
    // A row outside the model maps to an invalid index, and nothing is selected.
    const QModelIndex shown = m_sorted->mapFromSource(m_model->index(row, 0));
    if (!shown.isValid())
        return;
    selectRow(shown.row());
    scrollTo(shown);
}

void CheckList::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The base handler runs first, so the clicked row is already selected when it is reported.
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit rowActivated(selectedRow());
}

void CheckList::keyPressEvent(QKeyEvent *event)
{
    // Every other key keeps the view's usual handling.
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QTableView::keyPressEvent(event);
        return;
    }
    emit rowActivated(selectedRow());
    // Return and Enter are accepted even when no row is selected (the signal then carries -1), so
    // the window does not handle them as well.
    event->accept();
}
