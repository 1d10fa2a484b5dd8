/*
 * Runs the repair-quote window: a StageWindow over the phones in repair, with a remark drop-down,
 * a context-menu action and the outcome dialog. Activating a row prompts for a quote, which
 * setRepairPrice stores at once. The menu action reads the row's record anew and loads it into the
 * reused Tweixiucaozuo. The save button hands the base's saveBatch a call that marks the ticked
 * phones repaired through markRepaired.
 */
#include "weixiufrm.h"

#include "core/servicerecord.h"
#include "weixiucaozuofrm.h"
#include "core/session.h"
#include "grid/checklist.h"
#include "widgets/prompt.h"
#include "widgets/refreshingcombobox.h"
#include "sql/sql.h"

#include <QAction>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QList<GridColumn> listColumns()
{
    return ServiceRecord::listColumns(StageStore::listFields(PhoneStage::InRepair));
}

// This is the only prompt for a missing row. It is shown when nothing is selected and when the
// row's record cannot be read.
void showPointToRow(QWidget *parent)
{
    Prompt::message(parent, QStringLiteral("请用鼠标双击表格里的“单据编号”，然后按提示操作！"),
                    QStringLiteral("提示"), Prompt::Icon::Error);
}

} // namespace

Tweixiu::Tweixiu(QWidget *parent)
    : StageWindow(PhoneStage::InRepair, listColumns(),
                  {QStringLiteral("等待维修报价的手机列表"), QStringLiteral("刷新显示全部数据"),
                   QStringLiteral("确定维修"), QStringLiteral("维修报价录入成功！现在开始导出数据到EXCEL！"),
                   QStringLiteral("维修报价记录")},
                  parent),
      m_remark(new RefreshingComboBox(this)),
      m_handle(new QAction(QStringLiteral("进入维修操作"), this)),
      m_popup(new QMenu(this)),
      m_dialog(std::make_unique<Tweixiucaozuo>())
{
    setObjectName(QStringLiteral("weixiu"));
    setWindowTitle(QStringLiteral("手机维修报价"));
    m_remark->setObjectName(QStringLiteral("ComboBox1"));
    m_remark->setSource(&StageStore::repairRemarks);
    m_remark->setMinimumWidth(300);
    m_handle->setObjectName(QStringLiteral("N2"));
    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    m_popup->addAction(m_handle);
    // The menu opens where the list was right-clicked, with the point mapped through the list's
    // viewport to screen coordinates.
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_popup->popup(m_list->viewport()->mapToGlobal(at)); });
    arrange();
    resize(1190, 640);

    connect(m_list, &CheckList::rowActivated, this, &Tweixiu::quoteSelectedRow);
    connect(m_handle, &QAction::triggered, this, &Tweixiu::handleSelectedRow);
    connect(m_save, &QPushButton::clicked, this, &Tweixiu::save);
}

// Defined here, where Tweixiucaozuo is a complete type, as std::unique_ptr needs in order to
// destroy it.
Tweixiu::~Tweixiu() = default;

// Two even rows under the list: the frames with their boxes, then the buttons. The reload
// button stands in the search frame, level with the search box it belongs to.
void Tweixiu::arrange()
{
    QWidget *search = searchControls();
    search->layout()->addWidget(m_showAll);
    auto *frames = new QHBoxLayout;
    frames->addWidget(search);
    frames->addWidget(frame(QStringLiteral("日期"), m_date));
    frames->addWidget(frame(QStringLiteral("备注"), m_remark), 1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_tickAll);
    buttons->addWidget(m_tickNone);
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_quit);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_listFrame, 1);
    layout->addLayout(frames);
    layout->addLayout(buttons);
    setTabChain({m_list, m_searchField, m_searchText, m_showAll, m_date, m_remark, m_tickAll, m_tickNone, m_save,
                 m_quit});
}

void Tweixiu::prepare()
{
    // The remark is cleared before the base prepares the window.
    m_remark->clearAll();
    StageWindow::prepare();
}

QString Tweixiu::unsavedWork() const
{
    // Any typed remark counts as unsaved work; an empty string means there is none.
    return m_remark->currentText().isEmpty() ? QString() : QStringLiteral("输入的维修备注还没有保存");
}

void Tweixiu::quoteSelectedRow()
{
    const int row = m_list->selectedRow();
    if (row < 0) {
        showPointToRow(this);
        return;
    }
    // Cancelling the prompt leaves the price untouched. An empty answer still goes to the store,
    // which stores it as 0.
    const std::optional<QString> answer =
        Prompt::input(this, QStringLiteral("请输入"), QStringLiteral("请输入维修报价          "));
    if (!answer)
        return;
    const QString number = Sql::text(m_list->value(row, QStringLiteral("编号")));
    try {
        // The price the list shows is passed along so that setRepairPrice can refuse when the
        // stored price or the stage changed meanwhile. On success the cell shows the stored price,
        // e.g. 0 for an empty answer.
        const double price =
            StageStore::setRepairPrice(number, Sql::number(m_list->value(row, QStringLiteral("维修价格"))), *answer);
        m_list->setCell(row, QStringLiteral("维修价格"), GridColumn::numberText(price));
    } catch (const Failure &failure) {
        // The price refused and why, or why the database did not take it.
        Prompt::message(this, failure.message(), QStringLiteral("提示"), Prompt::Icon::Error);
        // After a refusal, the row shows the stored price again rather than the one the list had.
        showStoredPrice(row, number);
    }
}

void Tweixiu::showStoredPrice(int row, const QString &number)
{
    // Only this row is read again, so that the ticks of the list stay.
    try {
        const QSqlRecord record = StageStore::record(number);
        // If the record is no longer found, the cell stays as it was.
        if (!record.isEmpty())
            m_list->setCell(row, QStringLiteral("维修价格"), GridColumn::numberText(Sql::number(record.value(QStringLiteral("维修价格")))));
    } catch (const Failure &) {
        // The list keeps what it showed; the next reload reads it again.
    }
}

void Tweixiu::handleSelectedRow()
{
    const int row = m_list->selectedRow();
    QSqlRecord record;
    try {
        // Reading the record anew gives the dialog the stored values rather than the list's copy.
        // No selected row, a failing read and a missing record all end in the pointing prompt.
        if (row >= 0)
            record = StageStore::record(Sql::text(m_list->value(row, QStringLiteral("编号"))));
    } catch (const Failure &) {
        record.clear();
    }
    if (record.isEmpty()) {
        showPointToRow(this);
        return;
    }
    m_dialog->setRecord(record);
    m_dialog->exec();
}

void Tweixiu::save()
{
    const StageStore::RepairBatch batch{m_date->date(), m_remark->currentText(), Session::currentOperator()};
    QStringList numbers;
    // The numbers follow the order tickedRows gives, which is the order markRepaired writes them
    // into 临时; the date, remark and operator are the same for the whole batch.
    for (int row : m_list->tickedRows())
        numbers << Sql::text(m_list->value(row, QStringLiteral("编号")));
    saveBatch([&] { StageStore::markRepaired(batch, numbers); });
}
