/*
 * A stage window for phones waiting to be picked up by a technician: a ticked list plus a
 * technician chooser, a remark and a date, laid out around the controls the base window supplies.
 * Activating a row opens the Tjiancebaojia dialog on that row's 故障现象, 处理意见 and 维修价格, and confirmed
 * values are written back into the list only. Saving builds one batch header and one row per
 * ticked phone, with its 编号 and the three cells, and hands them to StageStore::pickUp through
 * saveBatch. prepare clears the technician and remark before the base window prepares.
 */
#include "baojiafrm.h"

#include "jiancebaojiafrm.h"
#include "core/servicerecord.h"
#include "core/session.h"
#include "grid/checklist.h"
#include "widgets/prompt.h"
#include "widgets/refreshingcombobox.h"
#include "sql/sql.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString Fault = QStringLiteral("故障现象");
const QString Opinion = QStringLiteral("处理意见");
const QString Price = QStringLiteral("维修价格");

QList<GridColumn> listColumns()
{
    QList<GridColumn> columns = ServiceRecord::listColumns(StageStore::listFields(PhoneStage::WaitingPickUp));
    // This list has the room to show the arrival date's heading in full.
    for (GridColumn &column : columns) {
        if (column.field == QStringLiteral("客户发货日期"))
            column = column.sized(85);
    }
    return columns;
}

} // namespace

Tbaojia::Tbaojia(QWidget *parent)
    : StageWindow(PhoneStage::WaitingPickUp, listColumns(),
                  {QStringLiteral("等待维修领机的手机列表"), QStringLiteral("显示全部"), QStringLiteral("保存"),
                   QStringLiteral("维修领机成功！现在开始导出数据到EXCEL！"), QStringLiteral("维修领机记录")},
                  parent),
      m_technician(new RefreshingComboBox(this)),
      m_remark(new QLineEdit(this)),
      m_dialog(std::make_unique<Tjiancebaojia>())
{
    setObjectName(QStringLiteral("baojia"));
    setWindowTitle(QStringLiteral("维修领机"));
    m_technician->setObjectName(QStringLiteral("ComboBox1"));
    m_technician->setSource(&StageStore::technicians);
    m_technician->setMinimumWidth(160);
    m_remark->setObjectName(QStringLiteral("Edit1"));
    m_remark->setMinimumWidth(220);
    arrange();
    resize(1190, 620);

    // Double-clicking a row opens the quote dialog for it.
    connect(m_list, &CheckList::rowActivated, this, &Tbaojia::correctSelectedRow);
    connect(m_save, &QPushButton::clicked, this, &Tbaojia::save);
}

Tbaojia::~Tbaojia() = default;

void Tbaojia::arrange()
{
    auto *top = new QHBoxLayout;
    top->addWidget(searchControls());
    top->addWidget(m_showAll, 0, Qt::AlignBottom);
    top->addSpacing(12);
    top->addWidget(frame(QStringLiteral("维修工程师"), m_technician));
    top->addStretch();

    auto *remarkCaption = new QLabel(QStringLiteral("维修领机备注"), this);
    remarkCaption->setBuddy(m_remark);
    m_remark->setAccessibleName(remarkCaption->text());
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_tickAll);
    bottom->addWidget(m_tickNone);
    bottom->addSpacing(12);
    bottom->addWidget(remarkCaption);
    bottom->addWidget(m_remark, 1);
    bottom->addWidget(frame(QStringLiteral("领机日期"), m_date));
    bottom->addStretch();
    bottom->addWidget(m_save);
    bottom->addWidget(m_quit);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_listFrame, 1);
    layout->addLayout(bottom);
    // The tab order follows the screen: the search row, the list, then the bottom row left to
    // right.
    setTabChain({m_searchField, m_searchText, m_showAll, m_technician, m_list, m_tickAll, m_tickNone, m_remark,
                 m_date, m_save, m_quit});
}

void Tbaojia::prepare()
{
    // The window's own fields are cleared before the base window prepares its list.
    m_technician->clearAll();
    m_remark->clear();
    StageWindow::prepare();
}

QString Tbaojia::unsavedWork() const
{
    // Only one reason is returned, changed cells first; an empty text means nothing is unsaved,
    // and ticks alone do not count.
    if (m_list->hasChangedCells())
        return QStringLiteral("表格中修改的检测报价还没有保存");
    return m_remark->text().isEmpty() ? QString() : QStringLiteral("输入的维修领机备注还没有保存");
}

void Tbaojia::correctSelectedRow()
{
    const int row = m_list->selectedRow();
    // A negative row means nothing is selected.
    if (row < 0) {
        Prompt::message(this, QStringLiteral("请用鼠标双击表格里的“单据编号”，然后按提示操作！"),
                        QStringLiteral("提示"), Prompt::Icon::Error);
        return;
    }
    m_dialog->setQuote({m_list->cell(row, Fault), m_list->cell(row, Opinion), m_list->cell(row, Price)});
    m_dialog->exec();
    // A cancelled dialog leaves the row's cells untouched.
    if (!m_dialog->confirmed()) {
        Prompt::message(this, QStringLiteral("操作人员退出，报价信息未做更新！"), QStringLiteral("提示"),
                        Prompt::Icon::Error);
        return;
    }
    const Tjiancebaojia::Quote quote = m_dialog->quote();
    // The values are changed cells of the list only; they count as unsaved work until the batch is
    // saved.
    m_list->setCell(row, Fault, quote.fault);
    m_list->setCell(row, Opinion, quote.opinion);
    m_list->setCell(row, Price, quote.price);
}

void Tbaojia::save()
{
    // One header serves every ticked row: the pick-up date, the technician's text, the remark and
    // the current operator.
    const StageStore::PickUpBatch batch{m_date->date(), m_technician->currentText(), m_remark->text(),
                                        Session::currentOperator()};
    QList<StageStore::PickUpRow> rows;
    for (int row : m_list->tickedRows()) {
        // The 编号 comes from the row's record value through Sql::text, while the three quote fields
        // come from the cells, which hold any corrections made in the dialog.
        rows << StageStore::PickUpRow{Sql::text(m_list->value(row, QStringLiteral("编号"))),
                                      m_list->cell(row, Fault), m_list->cell(row, Opinion),
                                      m_list->cell(row, Price)};
    }
    // A failed pickUp leaves the window open with its ticks and edits; a successful one closes it.
    saveBatch([&] { StageStore::pickUp(batch, rows); });
}
