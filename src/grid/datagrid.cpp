/*
 * Shows the rows of one database statement in a table view, with a footer row under the rows and a
 * horizontal scroll bar under the footer. The statement, its bound values and its sort order are
 * held as a query; the model loads rows from it. Sorting, refreshing and searching all work on the
 * query: they change it and load again, or ask it for a row. Totals (the row count and the sums
 * the footer shows) are computed by the query on first use after each new statement or refresh,
 * and kept until the next one. The footer is filled one event-loop turn after the rows are shown.
 * An export reads the statement again through a cursor of its own and computes its footer from the
 * rows it reads.
 */
#include "datagrid.h"

#include "celldelegate.h"
#include "gridfooter.h"
#include "listcolumns.h"
#include "gridmodel.h"
#include "widgets/formhelpers.h"
#include "widgets/menukeys.h"
#include "widgets/prompt.h"
#include "sql/dialect.h"
#include "sql/sql.h"
#include "widgets/taskprogress.h"

#include <QAction>
#include <QDate>
#include <QApplication>
#include <QHeaderView>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QShowEvent>
#include <QSqlRecord>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Draws a yes/no cell's check mark in the middle of the cell.
class CheckMarkDelegate : public CellDelegate {
public:
    using CellDelegate::CellDelegate;

    // Draws cells that have a check state as a centred mark over the usual background.
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const QVariant state = index.data(Qt::CheckStateRole);
        // A cell without a check state is drawn as any other, keeping the tooltip for cut text.
        if (!state.isValid()) {
            CellDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        QStyleOptionViewItem check = cell;
        // The style gives the indicator's size; it is then centred in the whole cell rather than
        // left where the style would put it.
        check.rect = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &cell, widget);
        check.rect.moveCenter(option.rect.center());
        // No focus frame is drawn around the mark.
        check.state &= ~QStyle::State_HasFocus;
        check.state |= state.toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
        // Without this, the item drawing would add its own indicator at the left as well.
        cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        // The background and selection are drawn first and the mark on top of them.
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, widget);
    }
};

} // namespace

DataGrid::DataGrid(QWidget *parent)
    : QWidget(parent),
      m_model(new GridModel(this)),
      m_view(new QTableView(this)),
      m_footer(new GridFooter(m_view, this)),
      m_scrollBar(new QScrollBar(Qt::Horizontal, this)),
      m_findAction(new QAction(QStringLiteral("查找..."), this)),
      m_widths(new ListColumns(this, m_view, [this] { return columns(); }))
{
    setUpView();
    setUpScrollBar();
    setUpContextMenu();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view);
    layout->addWidget(m_footer);
    layout->addWidget(m_scrollBar);
    // The footer stays hidden until setColumns finds a column with a footer.
    m_footer->hide();
    // Focusing the grid focuses the view, so keys and the find shortcut act on the rows.
    setFocusProxy(m_view);
    // The counter is rowCount, which runs the totals query the first time it is asked after each
    // new statement or refresh.
    m_model->setCounter([this] { return rowCount(); });
}

void DataGrid::setUpView()
{
    m_view->setModel(m_model);
    m_view->setItemDelegate(new CheckMarkDelegate(m_view));
    // A default name; showEvent replaces it with the grid's own accessible name when one is set.
    m_view->setAccessibleName(QStringLiteral("数据表格"));

    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the grid, as it leaves any other control, instead of walking its cells.
    m_view->setTabKeyNavigation(false);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView *header = m_view->horizontalHeader();
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setToolTip(QStringLiteral("单击列头可实现排序"));
    // Title clicks sort in the database through titleClicked, not through the view's own sorting.
    connect(header, &QHeaderView::sectionClicked, this, &DataGrid::titleClicked);
    // The viewport is watched for double-clicks and the view itself for Enter.
    m_view->viewport()->installEventFilter(this);
    m_view->installEventFilter(this);
    MenuKeys::install(m_view);
}

void DataGrid::setUpScrollBar()
{
    // The view's own horizontal scroll bar would sit between the rows and the footer; this
    // one, under the footer, stands in for it.
    QScrollBar *own = m_view->horizontalScrollBar();
    // The view's own bar stays hidden but keeps working; it is the one the view scrolls by.
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollBar->setAccessibleName(QStringLiteral("水平滚动条"));
    m_scrollBar->hide();
    // The visible bar mirrors the hidden one's range and steps, and shows only while there is
    // anything to scroll.
    connect(own, &QScrollBar::rangeChanged, m_scrollBar, [this, own](int min, int max) {
        m_scrollBar->setRange(min, max);
        m_scrollBar->setPageStep(own->pageStep());
        m_scrollBar->setSingleStep(own->singleStep());
        m_scrollBar->setVisible(max > min);
    });
    // The two bars follow each other. setValue emits nothing when the value is unchanged, so the
    // pair does not loop.
    connect(own, &QScrollBar::valueChanged, m_scrollBar, &QScrollBar::setValue);
    connect(m_scrollBar, &QScrollBar::valueChanged, own, &QScrollBar::setValue);
}

void DataGrid::setUpContextMenu()
{
    m_findAction->setShortcut(QKeySequence::Find);
    // Ctrl+F works while focus is anywhere inside the grid, not in the rest of the window.
    m_findAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(m_findAction, &QAction::triggered, this, &DataGrid::showFindDialog);
    auto *separator = new QAction(this);
    separator->setSeparator(true);
    // The context menu lists the view's actions in order: any added with addContextAction, then a
    // separator, then Find.
    m_view->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_view->addAction(separator);
    m_view->addAction(m_findAction);
}

bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    // Double-clicks anywhere in the rows' area count, also below the last row.
    if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonDblClick
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        emit rowActivated(currentRow());
    // Enter is consumed only when something listens to rowActivated; otherwise it passes on, for
    // example to a dialog's default button. A double-click is reported but never consumed.
    if (watched == m_view && Form::isEnterKey(event) && isSignalConnected(QMetaMethod::fromSignal(&DataGrid::rowActivated))) {
        emit rowActivated(currentRow());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void DataGrid::showEvent(QShowEvent *event)
{
    // The grid's own accessible name, when set, goes to the view that assistive tools actually
    // reach.
    if (!accessibleName().isEmpty())
        m_view->setAccessibleName(accessibleName());
    // Only now the grid knows its window, under whose name the operator's widths are kept.
    if (!m_shown) {
        m_shown = true;
        m_widths->apply();
    }
    QWidget::showEvent(event);
}

void DataGrid::setColumns(const QList<GridColumn> &columns)
{
    m_model->setColumns(columns);
    m_widths->apply();
    bool hasFooter = false;
    for (const GridColumn &column : columns)
        hasFooter = hasFooter || column.footer != GridColumn::NoFooter;
    // The footer row is shown only when at least one column has a footer.
    m_footer->setVisible(hasFooter);
    if (m_findDialog)
        m_findDialog->setColumnTitles(columnTitles());
    showSortMarkers();
    // Columns change which sums the footer needs, so it is rebuilt on the next event-loop turn.
    scheduleTotals();
}

const QList<GridColumn> &DataGrid::columns() const { return m_model->columns(); }

void DataGrid::setQuery(const QString &statement, const QVariantList &values)
{
    m_query = GridQuery(statement, values);
    // Totals belong to a statement, so they are dropped and computed again for the new one.
    m_totals.reset();
    showSortMarkers();
    try {
        load();
    } catch (const SqlError &) {
        // After a failure the query is empty, so refresh does nothing and totals come out as
        // zeros. The footer is rebuilt to match the empty grid.
        m_query = GridQuery();
        m_model->clear();
        scheduleTotals();
        throw;
    }
}

void DataGrid::refresh()
{
    if (m_query.isNull())
        return;
    // The rows may have changed in the database, so the count and sums are computed again.
    m_totals.reset();
    load();
}

void DataGrid::refreshInPlace()
{
    const int row = currentRow();
    refresh();
    // Row 0 is already current after a load, so only a later row is restored. A grid at row 40
    // that reloads 30 rows ends at row 29.
    if (row > 0 && m_model->rowCount() > 0)
        setCurrentRow(std::min(row, rowCount() - 1));
}

void DataGrid::load()
{
    m_model->load(m_query);
    // A re-sort keeps the totals, since the count does not change with the order, and the model
    // learns the row total at once.
    if (m_totals)
        m_model->setRowTotal(m_totals->value(0).toInt());
    // Each load makes its first row current.
    if (m_model->rowCount() > 0)
        setCurrentRow(0);
    scheduleTotals();
}

void DataGrid::sortByColumn(int column, bool addToSort)
{
    if (m_query.isNull() || column < 0 || column >= columns().size())
        return;
    const QString field = columns().at(column).field;
    // A column whose field the statement does not return cannot be sorted.
    if (!m_model->hasField(field))
        return;
    QList<GridQuery::SortKey> keys = m_query.sort();
    auto key = std::find_if(keys.begin(), keys.end(),
                            [&](const GridQuery::SortKey &k) { return k.field == field; });
    const bool sorted = key != keys.end();
    const Qt::SortOrder order = sorted && key->order == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                           : Qt::AscendingOrder;
    // With keys [A ascending], a Ctrl-click on B gives [A ascending, B ascending]. A Ctrl-click on
    // A then gives [A descending, B ascending]. A plain click on B gives [B descending], since B
    // was ascending.
    if (!addToSort)
        keys = {GridQuery::SortKey{field, order}};
    else if (sorted)
        key->order = order;
    else
        keys << GridQuery::SortKey{field, Qt::AscendingOrder};
    m_query.setSort(keys);
    showSortMarkers();
    load();
}

void DataGrid::titleClicked(int column)
{
    try {
        // Ctrl held while clicking adds the column to the sort instead of replacing it.
        sortByColumn(column, QGuiApplication::keyboardModifiers() & Qt::ControlModifier);
    } catch (const SqlError &error) {
        // This runs from a header click, so an error is shown here instead of being thrown.
        Prompt::message(this, error.message(), QStringLiteral("错误"), Prompt::Icon::Error);
    }
}

void DataGrid::showSortMarkers()
{
    const QList<GridQuery::SortKey> keys = m_query.sort();
    QHash<int, QString> markers;
    // With keys [A ascending, B descending], column A shows " ▲1" and column B " ▼2". A single key
    // shows its arrow with no number. Every column showing a sorted field gets the marker.
    for (int i = 0; i < keys.size(); ++i) {
        for (int column = 0; column < columns().size(); ++column) {
            if (columns().at(column).field != keys.at(i).field)
                continue;
            QString marker = keys.at(i).order == Qt::AscendingOrder ? QStringLiteral(" ▲")
                                                                    : QStringLiteral(" ▼");
            if (keys.size() > 1)
                marker += QString::number(i + 1);
            markers.insert(column, marker);
        }
    }
    m_model->setTitleMarkers(markers);
}

// Asking for the count may run the totals query.
int DataGrid::rowCount() const { return totals().value(0).toInt(); }

int DataGrid::loadedRowCount() const { return m_model->keptRowCount(); }

int DataGrid::currentRow() const
{
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void DataGrid::setCurrentRow(int row)
{
    // When the row is past the loaded rows and the total is not yet known, the model is asked for
    // more rows once; the row is then checked against what was loaded.
    if (row >= m_model->rowCount() && !m_model->rowTotalKnown())
        m_model->fetchMore(QModelIndex());
    if (row < 0 || row >= m_model->rowCount())
        return;
    // The current column is kept, so moving to another row does not jump to the first column.
    const int column = qMax(0, m_view->currentIndex().column());
    const QModelIndex index = m_model->index(row, column);
    m_view->setCurrentIndex(index);
    m_view->scrollTo(index);
}

QVariant DataGrid::value(int row, const QString &field) const
{
    try {
        // A read error gives an invalid value instead of an exception.
        return m_model->value(row, field);
    } catch (const SqlError &) {
        return QVariant();
    }
}

QVariant DataGrid::currentValue(const QString &field) const { return value(currentRow(), field); }

QStringList DataGrid::footerTexts() const
{
    // The footer is brought up to date now instead of waiting for the scheduled update, so the
    // texts returned are current.
    const_cast<DataGrid *>(this)->updateFooter();
    return m_footer->texts();
}

QStringList DataGrid::sumFields() const
{
    QStringList fields;
    // Each summed field is listed once, in column order. Totals hold the count first, then one sum
    // per listed field: columns summing 金额, 金额 and 数量 ask for [count, sum of 金额, sum of 数量].
    for (const GridColumn &column : columns()) {
        if (column.footer == GridColumn::FooterSum && m_model->hasField(column.field)
            && !fields.contains(column.field))
            fields << column.field;
    }
    return fields;
}

const QVariantList &DataGrid::totals() const
{
    if (!m_totals) {
        // Without a statement, zeros in the same shape: a count and one value per summed field.
        if (m_query.isNull())
            m_totals = QVariantList(sumFields().size() + 1, 0);
        else
            m_totals = m_query.totals(sumFields());
        // The model learns the row total whenever totals are computed, whoever asked for them.
        m_model->setRowTotal(m_totals->value(0).toInt());
    }
    return *m_totals;
}

void DataGrid::scheduleTotals()
{
    // Right after the first rows are shown: the count lets the scroll bar reach every row.
    QTimer::singleShot(0, this, &DataGrid::updateFooter);
}

void DataGrid::updateFooter()
{
    QVariantList values;
    try {
        values = totals();
    } catch (const SqlError &) {
        // The rows themselves are shown; a footer that cannot be computed stays blank.
    }
    const QStringList sums = sumFields();
    QList<GridFooter::Cell> cells;
    for (const GridColumn &column : columns()) {
        QString text;
        switch (column.footer) {
        case GridColumn::FooterText:
            text = column.footerText;
            break;
        case GridColumn::FooterCount:
            // An empty list here means the totals could not be computed, and the count cell stays
            // blank.
            text = values.isEmpty() ? QString() : QString::number(values.at(0).toLongLong());
            break;
        case GridColumn::FooterSum: {
            // The sum's place in the totals, after the count: 数量, listed second, is read from
            // values.at(2). A field that is not summed gives 0 and a blank cell.
            const int position = int(sums.indexOf(column.field)) + 1;
            if (position > 0 && position < values.size())
                text = GridColumn::numberText(values.at(position).toDouble());
            break;
        }
        case GridColumn::NoFooter:
            break;
        }
        cells << GridFooter::Cell{text, column.footerTextAlignment()};
    }
    m_footer->setCells(cells);
}

QList<int> DataGrid::visibleColumns() const
{
    QList<int> visible;
    for (int column = 0; column < columns().size(); ++column) {
        // Only columns the view shows count; hidden ones are neither searched nor exported.
        if (!m_view->isColumnHidden(column))
            visible << column;
    }
    return visible;
}

bool DataGrid::find(const GridSearch &search, bool backwards)
{
    return find(search, backwards, {});
}

bool DataGrid::find(const GridSearch &search, bool backwards,
                    const std::function<bool(qint64)> &progress)
{
    // A column of -1 searches every visible column (see below).
    if (m_query.isNull() || search.text.isEmpty() || search.column >= columns().size())
        return false;
    // One test per searched column of the text the grid shows, ignoring the case of Latin
    // letters as LIKE does. A text without any is compared as it is (a plain test, =), which costs
    // the database a third less than a pattern; otherwise LIKE, the search text's own % and
    // _ being plain characters.
    const bool caseless = std::none_of(search.text.cbegin(), search.text.cend(), [](QChar c) {
        return c.unicode() < 0x80 && c.isLetter();
    });
    const QString contains = Sql::containsPattern(search.text);
    // A whole-value search uses the pattern without its first and last character.
    const QString pattern = search.wholeValue ? contains.mid(1).chopped(1) : contains;
    QStringList terms;
    QVariantList values;
    const QList<int> searched = search.column >= 0 ? QList<int>{search.column} : visibleColumns();
    for (int index : searched) {
        const GridColumn &column = columns().at(index);
        if (!m_model->hasField(column.field))
            continue;
        // A yes/no column is matched by the texts it shows for 1 and 0, and binds no value. When
        // neither text matches the search, the column adds no term.
        if (column.kind == GridColumn::YesNo) {
            const QString field = GridQuery::quotedName(column.field);
            const bool yes = search.matches(column.text(1));
            const bool no = search.matches(column.text(0));
            if (yes && no)
                terms << field + QStringLiteral(" IS NOT NULL");
            else if (yes)
                terms << QStringLiteral("(%1 IS NOT NULL AND %1 <> 0)").arg(field);
            else if (no)
                terms << field + QStringLiteral(" = 0");
            continue;
        }
        const QString shown = GridQuery::shownText(column, search.text);
        if (!caseless)
            terms << Sql::dialect().contains(shown);
        else if (search.wholeValue)
            terms << shown + QStringLiteral(" = ?");
        else
            terms << Sql::dialect().holdsText(shown);
        // One value per text term, in the same order as the terms.
        values << (caseless ? search.text : pattern);
    }
    // With no searchable column, no query is run.
    if (terms.isEmpty())
        return false;
    // A row matching any term counts; the search starts from the current row, in the direction
    // asked.
    const int found = m_query.findRow(terms.join(QStringLiteral(" OR ")), values, currentRow(),
                                      backwards, progress);
    if (found < 0)
        return false;
    setCurrentRow(found);
    return true;
}

void DataGrid::showFindDialog()
{
    // The dialog is created once and kept, so it remembers its entries between uses.
    if (!m_findDialog) {
        m_findDialog = new GridFindDialog(this);
        m_findDialog->setObjectName(QStringLiteral("findDialog"));
        m_findDialog->setColumnTitles(columnTitles());
        connect(m_findDialog, &GridFindDialog::findRequested, this, &DataGrid::findFromDialog);
    }
    m_findDialog->show();
    m_findDialog->raise();
    m_findDialog->activateWindow();
}

void DataGrid::findFromDialog(const GridSearch &search, bool backwards)
{
    if (search.text.isEmpty())
        return;
    try {
        // The rows to look at: from the current row on (backwards: up to it), and, in a
        // sorted list, every row once more before.
        const int start = currentRow();
        // The rows to check: with 1000 rows and row 99 current, a forward search checks 1000 - 99
        // - 1 = 900 rows, and 1900 when the list is sorted. A backward search checks 99, and 1099
        // when sorted.
        TaskProgress progress(m_findDialog, QStringLiteral("正在查找..."),
                              (backwards ? start : rowCount() - start - 1)
                                  + (m_query.sort().isEmpty() ? 0 : rowCount()));
        bool cancelled = false;
        const bool found = find(search, backwards, [&](qint64 rows) {
            // The callback returns false once the operator cancels, which stops the search.
            cancelled = !progress.update(rows);
            return !cancelled;
        });
        // A cancelled search shows no message, though it also found nothing.
        if (!found && !cancelled) {
            Prompt::message(m_findDialog, QStringLiteral("找不到“%1”。").arg(search.text),
                            QStringLiteral("查找"), Prompt::Icon::Information);
        }
    } catch (const SqlError &error) {
        Prompt::message(m_findDialog, error.message(), QStringLiteral("错误"), Prompt::Icon::Error);
    }
}

QStringList DataGrid::columnTitles() const
{
    QStringList titles;
    for (const GridColumn &column : columns())
        titles << column.caption();
    return titles;
}

namespace {

// The rows of a grid's statement as an export reads them: each cell as the grid shows it,
// the footer computed over the rows read.
class GridRows : public ExportSource {
public:
    // Sums and date caches are kept per exported column; positions are -1 when there is no cursor
    // or the statement lacks the field.
    GridRows(QList<GridColumn> columns, std::unique_ptr<RowCursor> rows, qint64 count)
        : m_columns(std::move(columns)), m_rows(std::move(rows)), m_count(count),
          m_sums(m_columns.size(), 0.0), m_dates(m_columns.size())
    {
        for (const GridColumn &column : std::as_const(m_columns)) {
            m_positions << (m_rows ? m_rows->fieldIndex(column.field) : -1);
            m_hasFooter = m_hasFooter || column.footer != GridColumn::NoFooter;
        }
    }

    QStringList titles() const override
    {
        QStringList titles;
        for (const GridColumn &column : m_columns)
            titles << column.caption();
        return titles;
    }

    bool next(QVariantList &cells) override
    {
        // Without a cursor the source has no rows.
        if (!m_rows || !m_rows->next())
            return false;
        ++m_read;
        cells.resize(m_columns.size());
        for (int i = 0; i < m_columns.size(); ++i) {
            const int position = m_positions.at(i);
            if (position < 0) {
                // A field the statement does not return is exported as an empty cell.
                cells[i] = QString();
                continue;
            }
            const QVariant stored = m_rows->value(position);
            cells[i] = cell(i, stored);
            // Sums add up the stored value, not the exported cell.
            if (m_columns.at(i).footer == GridColumn::FooterSum)
                m_sums[i] += stored.toDouble();
        }
        return true;
    }

    QVariantList footer() const override
    {
        QVariantList footer;
        // An empty footer means no footer row at all.
        if (!m_hasFooter)
            return footer;
        for (int i = 0; i < m_columns.size(); ++i) {
            const GridColumn &column = m_columns.at(i);
            switch (column.footer) {
            case GridColumn::FooterText:
                footer << column.footerText;
                break;
            case GridColumn::FooterCount:
                // The rows read so far, which is all of them once next has returned false.
                footer << double(m_read);
                break;
            case GridColumn::FooterSum:
                // A summed column without a field gets an empty cell instead of a zero.
                footer << (m_positions.at(i) >= 0 ? QVariant(m_sums.at(i)) : QVariant(QString()));
                break;
            case GridColumn::NoFooter:
                footer << QString();
                break;
            }
        }
        return footer;
    }

    qint64 rowCountHint() const override { return m_count; }

private:
    // A stored yyyy-MM-dd date as one number, or -1 for any other value.
    static int dateKey(const QVariant &stored)
    {
        if (stored.typeId() != QMetaType::QString)
            return -1;
        const QString text = stored.toString();
        if (text.size() != 10 || text.at(4) != u'-' || text.at(7) != u'-')
            return -1;
        int key = 0;
        // Positions 0 to 3, 5 to 6 and 8 to 9 hold the digits, read as yyyyMMdd, which gives year
        // * 10000 + month * 100 + day.
        for (const int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
            const int digit = text.at(i).digitValue();
            // digitValue also accepts digits of other scripts, so only ASCII digits are let
            // through.
            if (digit < 0 || text.at(i).unicode() > 0x7F)
                return -1;
            key = key * 10 + digit;
        }
        return key;
    }

    // A date goes to the file as a date, which a spreadsheet keeps as one and the text
    // formats show as the grid does; any other stored text in a date column as it is shown.
    QVariant cell(int i, const QVariant &stored)
    {
        const GridColumn &column = m_columns.at(i);
        if (column.kind != GridColumn::Date)
            return column.exportValue(stored);
        if (stored.typeId() == QMetaType::QDate)
            return stored;
        // Reading a date is slow and a list holds few distinct dates: read each once.
        const int key = dateKey(stored);
        if (key < 0)
            return column.exportValue(stored);
        // A cache of its own for each column, keyed by the packed date.
        QHash<int, QVariant> &known = m_dates[i];
        auto found = known.constFind(key);
        if (found == known.constEnd()) {
            // The key is split back into year, month and day. A text that is no real date, such as
            // month 13, is exported as shown and cached as well.
            const QDate date(key / 10000, key / 100 % 100, key % 100);
            found = known.insert(key, date.isValid() ? QVariant(date) : column.exportValue(stored));
        }
        return *found;
    }

    QList<GridColumn> m_columns;
    std::unique_ptr<RowCursor> m_rows;
    qint64 m_count;
    QList<int> m_positions;
    QList<double> m_sums;
    QList<QHash<int, QVariant>> m_dates;
    qint64 m_read = 0;
    bool m_hasFooter = false;
};

} // namespace

std::unique_ptr<ExportSource> DataGrid::exportSource() const
{
    QList<GridColumn> shown;
    // Only the columns the view shows are exported, in their order.
    for (int column : visibleColumns())
        shown << columns().at(column);
    if (m_query.isNull())
        return std::make_unique<GridRows>(shown, nullptr, 0);
    // The export reads through a cursor of its own from the query, with the grid's total as a hint
    // of how many rows will come.
    return std::make_unique<GridRows>(shown, m_query.rows(), rowCount());
}

ExportTable DataGrid::exportTable() const
{
    const std::unique_ptr<ExportSource> source = exportSource();
    ExportTable table;
    table.titles = source->titles();
    QVariantList cells;
    // Every row is read into memory before the footer is taken, since the footer is computed from
    // the rows read.
    while (source->next(cells))
        table.rows << cells;
    table.footer = source->footer();
    return table;
}

void DataGrid::addContextAction(QAction *action)
{
    const QList<QAction *> actions = m_view->actions();
    // The list ends with the separator and Find, so the new action goes just before the separator.
    // With [A, separator, Find], adding B gives [A, B, separator, Find].
    m_view->insertAction(actions.value(actions.size() - 2), action);
}
