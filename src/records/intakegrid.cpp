#include "intakegrid.h"

#include "records/store/intakestore.h"
#include "records/store/recordvalues.h"
#include "widgets/imeimark.h"
#include "widgets/refreshingcombobox.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>

namespace {

struct ColumnLook {
    const char *title;
    int width;
    bool dropDown;
};

const ColumnLook ColumnLooks[IntakeGrid::Columns] = {
    {"序号", 35, false},     {"型号", 120, true},     {"串码", 130, false}, {"颜色", 80, true},
    {"配件", 120, true},     {"价格", 50, false},     {"故障现象", 120, true},
    {"处理意见", 85, true},  {"客户要求", 120, true}, {"接机备注", 110, true},
};

// Drop-down columns offer the distinct stored values of their field, read afresh each time
// an editor opens; the other columns edit plain text.
class IntakeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        const ColumnLook &look = ColumnLooks[index.column()];
        if (!look.dropDown)
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto *editor = new RefreshingComboBox(parent);
        const QString field = QString::fromUtf8(look.title);
        editor->setSource([field] { return RecordValues::distinct(field); });
        editor->setAccessibleName(field);
        return editor;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *combo = qobject_cast<RefreshingComboBox *>(editor)) {
            combo->refill();
            combo->setEditText(index.data().toString());
            combo->lineEdit()->selectAll();
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *combo = qobject_cast<RefreshingComboBox *>(editor)) {
            model->setData(index, combo->currentText());
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }
};

} // namespace

IntakeGrid::IntakeGrid(QWidget *parent) : QTableWidget(Rows, Columns, parent)
{
    setObjectName(QStringLiteral("AdvStringGrid1"));
    setAccessibleName(QStringLiteral("接机表格"));
    setItemDelegate(new IntakeDelegate(this));
    setItemDelegateForColumn(SerialColumn, new ImeiMark::CellDelegate(this));
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(20);
    verticalHeader()->setDefaultSectionSize(20);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                    | QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    for (int column = 0; column < Columns; ++column) {
        setHorizontalHeaderItem(column, new QTableWidgetItem(QString::fromUtf8(ColumnLooks[column].title)));
        setColumnWidth(column, ColumnLooks[column].width);
    }
    // The row numbers are fixed cells: disabled, so that neither a click nor the arrow keys
    // make them current, yet drawn in the normal text colour.
    const QBrush fixedBackground = palette().button();
    const QBrush fixedText = palette().buttonText();
    for (int row = 0; row < Rows; ++row) {
        auto *number = new QTableWidgetItem(QString::number(row + 1));
        number->setFlags(Qt::NoItemFlags);
        number->setBackground(fixedBackground);
        number->setForeground(fixedText);
        number->setTextAlignment(Qt::AlignCenter);
        setItem(row, 0, number);
    }
    fitRowNumbers();
    setCurrentCell(0, 1);
}

// The row-number column is as wide as the longest number needs in the font in use.
void IntakeGrid::fitRowNumbers()
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QModelIndex last = model()->index(Rows - 1, 0);
    const int wanted = itemDelegate()->sizeHint(option, last).width() + 2 * frameWidth();
    setColumnWidth(0, qMax(ColumnLooks[0].width, wanted));
}

void IntakeGrid::changeEvent(QEvent *event)
{
    QTableWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitRowNumbers();
}

QString IntakeGrid::cell(int row, int column) const
{
    const QTableWidgetItem *entry = item(row - 1, column);
    return entry ? entry->text() : QString();
}

void IntakeGrid::setCell(int row, int column, const QString &text)
{
    if (QTableWidgetItem *entry = item(row - 1, column))
        entry->setText(text);
    else
        setItem(row - 1, column, new QTableWidgetItem(text));
}

void IntakeGrid::clearEntries()
{
    for (int row = 0; row < Rows; ++row) {
        for (int column = 1; column < Columns; ++column)
            delete takeItem(row, column);
    }
    // The next bill starts at the first row's 型号, not where the last one was left.
    setCurrentCell(0, 1);
    scrollToTop();
}

void IntakeGrid::focusCell(int row, int column)
{
    setCurrentCell(row - 1, column);
    scrollToItem(item(row - 1, 0));
    setFocus();
}

void IntakeGrid::setCurrentGridRow(int row)
{
    setCurrentCell(row - 1, qMax(1, currentColumn()));
    scrollToItem(item(row - 1, 0));
}

QPoint IntakeGrid::nextCell(int row, int column)
{
    if (column < Columns - 1)
        return {column + 1, row};
    return {1, qMin(row + 1, int(Rows))};
}

void IntakeGrid::moveOnEnter()
{
    const QPoint next = nextCell(currentRow() + 1, qMax(1, currentColumn()));
    setCurrentCell(next.y() - 1, next.x());
}

// Enter in an open editor reaches here too: the editor lets it pass on, and moving the
// current cell commits and closes it.
void IntakeGrid::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        moveOnEnter();
        return;
    }
    // Only reached without an open editor: an editor keeps these keys for its own text.
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && currentColumn() >= 1) {
        setCell(currentRow() + 1, currentColumn(), QString());
        return;
    }
    QTableWidget::keyPressEvent(event);
}
