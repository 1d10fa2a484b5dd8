/*
 * Drives the return window. It lists the phones waiting to go back to customers, with an extra
 * column for lent spare phones, and lets the desk narrow the list by a date range or by customer.
 * The desk can also type a replacement serial per row and return the ticked rows. deliver gathers
 * the date, waybill and remark from Tfanhuixinxi and saves the batch through saveBatch. Only in
 * the after-save step does it read the spares to collect and the packing-list rows, then show the
 * preview. Typed serials live only in the list's cells until the batch is saved, which is what
 * unsavedWork reports on closing.
 */
#include "fanhuifrm.h"

#include "fanhuixinxifrm.h"
#include "core/servicerecord.h"
#include "core/session.h"
#include "base/settingsfile.h"
#include "grid/checklist.h"
#include "base/dateformat.h"
#include "widgets/formhelpers.h"
#include "widgets/generalerror.h"
#include "widgets/imeimark.h"
#include "widgets/prompt.h"
#include "widgets/refreshingcombobox.h"
#include "sql/sql.h"
#include "print/packinglistpreview.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The column a typed replacement serial goes into, and the same field name the packing list reads.
const QString NewSerial = QStringLiteral("新串码");

// The waiting-return fields as columns, followed by 借用备用机, which is set to mark its rows.
QList<GridColumn> listColumns()
{
    return ServiceRecord::listColumns(StageStore::listFields(PhoneStage::WaitingReturn))
           << GridColumn(QStringLiteral("借用备用机")).sized(125).markingRows();
}

// What the desk tells the clerk to take back from the customers of a return.
QString sparesToCollect(const QList<StageStore::LentSpare> &spares)
{
    // One spare gives two lines: the heading, then serial, model, borrower and customer separated
    // by two spaces.
    QStringList lines{QStringLiteral("请收回以下备用机：")};
    for (const StageStore::LentSpare &spare : spares) {
        lines << QStringLiteral("%1  %2  借用人：%3  顾客：%4")
                     .arg(spare.spareSerial, spare.spareModel, spare.borrower, spare.customer);
    }
    return lines.join(QLatin1Char('\n'));
}

// The rows of 装箱单 as the packing list prints them.
PackingList packingList(const QString &title, const QDate &date, const QString &waybill)
{
    // The rows start empty; the date is turned into text once for the whole list.
    PackingList list{title, DateFormat::text(date), waybill, {}};
    // Takes no numbers or batch: which rows come back is decided by the store's statement alone.
    const StageStore::ListQuery rows = StageStore::packingListRows();
    QSqlQuery query = Sql::exec(rows.statement, rows.values);
    // Fields are read by name, so the statement's column names must match these literals.
    const auto text = [&query](const char *field) { return Sql::text(query.value(QString::fromUtf8(field))); };
    while (query.next()) {
        // Only the shipping date is converted from its stored text to the printed form; the other
        // fields print as read.
        list.rows << PackingListRow{text("顾客名称"), text("型号"),       text("颜色"),
                                    text("配件"),     DateFormat::storedText(text("客户发货日期")),
                                    text("客户要求"), text("处理意见"),   text("串码"),
                                    text("新串码"),   text("维修工程师")};
    }
    return list;
}

} // namespace

// m_dialog is given no parent, so the unique_ptr alone owns and deletes it.
Tfanhui::Tfanhui(QWidget *parent)
    : CheckListWindow(QStringLiteral("等待返回交付给顾客的手机列表"), listColumns(), parent),
      m_from(Form::datePicker(QStringLiteral("DateTimePicker1"), this)),
      m_to(Form::datePicker(QStringLiteral("DateTimePicker2"), this)),
      m_searchDates(Form::button(QStringLiteral("BitBtn3"), QStringLiteral("检索"), this)),
      m_customer(new RefreshingComboBox(this)),
      m_searchCustomer(Form::button(QStringLiteral("BitBtn6"), QStringLiteral("检索"), this)),
      m_showAll(Form::button(QStringLiteral("BitBtn1"), QStringLiteral("刷新显示全部数据"), this)),
      m_openSaved(Form::button(QStringLiteral("BitBtn5"), QStringLiteral("打开保存的装箱单"), this)),
      m_deliver(Form::button(QStringLiteral("BitBtn4"), QStringLiteral("确定交付"), this)),
      m_dialog(std::make_unique<Tfanhuixinxi>())
{
    setObjectName(QStringLiteral("fanhui"));
    setWindowTitle(QStringLiteral("手机返回交付给顾客"));
    m_customer->setObjectName(QStringLiteral("ComboBox1"));
    // The customer choices come from StageStore::customers through the combo box's source.
    m_customer->setSource(&StageStore::customers);
    m_customer->setMinimumWidth(200);
    arrange();
    resize(1190, 620);

    connect(m_showAll, &QPushButton::clicked, this, &Tfanhui::reloadAll);
    connect(m_searchDates, &QPushButton::clicked, this, &Tfanhui::searchDates);
    connect(m_searchCustomer, &QPushButton::clicked, this, &Tfanhui::searchCustomer);
    // Activating a row asks for that row's replacement serial.
    connect(m_list, &CheckList::rowActivated, this, &Tfanhui::typeNewSerial);
    m_list->setItemDelegateForColumn(m_list->columnOf(NewSerial), new ImeiMark::CellDelegate(m_list));
    connect(m_deliver, &QPushButton::clicked, this, &Tfanhui::deliver);
    connect(m_openSaved, &QPushButton::clicked, this, &Tfanhui::openSavedPackingList);
}

// Defined here, where Tfanhuixinxi is a complete type, because the unique_ptr's deleter needs the
// full type.
Tfanhui::~Tfanhui() = default;

void Tfanhui::arrange()
{
    auto *fromLabel = new QLabel(QStringLiteral("从 "), this);
    fromLabel->setBuddy(m_from);
    m_from->setAccessibleName(QStringLiteral("从"));
    auto *toLabel = new QLabel(QStringLiteral("到"), this);
    toLabel->setBuddy(m_to);
    m_to->setAccessibleName(toLabel->text());
    m_searchDates->setAccessibleDescription(QStringLiteral("按客户发货日期批量检索"));
    m_searchCustomer->setAccessibleDescription(QStringLiteral("按顾客名称批量检索"));

    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(
        frame(QStringLiteral("按客户发货日期批量检索"), {fromLabel, m_from, toLabel, m_to, m_searchDates}));
    searchRow->addWidget(frame(QStringLiteral("按顾客名称批量检索"), {m_customer, m_searchCustomer}));
    m_customer->setAccessibleName(QStringLiteral("顾客名称"));
    searchRow->addWidget(m_showAll, 0, Qt::AlignBottom);
    searchRow->addStretch();

    auto *commandRow = new QHBoxLayout;
    commandRow->addWidget(m_tickAll);
    commandRow->addWidget(m_tickNone);
    commandRow->addStretch();
    commandRow->addWidget(m_openSaved);
    commandRow->addSpacing(12);
    commandRow->addWidget(m_deliver);
    commandRow->addWidget(m_quit);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addLayout(commandRow);
    layout->addWidget(m_listFrame, 1);
    // Tab follows the controls as they are laid out, with the list last.
    setTabChain({m_from, m_to, m_searchDates, m_customer, m_searchCustomer, m_showAll, m_tickAll, m_tickNone,
                 m_openSaved, m_deliver, m_quit, m_list});
}

void Tfanhui::prepare()
{
    // Read whenever the window is prepared, so a changed shop name shows only in windows prepared
    // after the change.
    m_packingListTitle = SettingsFile::shopName() + QStringLiteral("装箱单");
    m_customer->clearAll();
    // Both dates start at today, but the list opens with every waiting phone rather than that
    // range.
    m_from->setDate(QDate::currentDate());
    m_to->setDate(QDate::currentDate());
    reloadAll();
}

QString Tfanhui::unsavedWork() const
{
    // Only changed cells count, and in this window setCell only ever writes the new-serial column.
    return m_list->hasChangedCells() ? QStringLiteral("表格中输入的新串码还没有保存") : QString();
}

// Each list command goes through load, which replaces the rows and drops the ticks and typed
// serials.
void Tfanhui::reloadAll() { load(StageStore::waiting(PhoneStage::WaitingReturn)); }

void Tfanhui::searchDates()
{
    load(StageStore::arrivedBetween(PhoneStage::WaitingReturn, m_from->date(), m_to->date()));
}

void Tfanhui::searchCustomer()
{
    // The text is taken as it stands, so an empty name is passed to ofCustomer unchanged.
    load(StageStore::ofCustomer(PhoneStage::WaitingReturn, m_customer->currentText()));
}

void Tfanhui::typeNewSerial()
{
    const int row = m_list->selectedRow();
    // A negative row means no row is selected.
    if (row < 0) {
        Prompt::message(this, QStringLiteral("请用鼠标双击表格里的“单据编号”，然后按提示操作！"),
                        QStringLiteral("提示"), Prompt::Icon::Error);
        return;
    }
    // Cancel keeps the serial the row has; an empty answer confirmed with OK empties it. A
    // wrong IMEI not confirmed is offered again for correction.
    QString typed;
    // typed starts empty, and each pass offers the last answer again so that a wrong IMEI is
    // corrected rather than retyped. The loop ends at Cancel or when ImeiMark::confirm accepts the
    // answer.
    do {
        const std::optional<QString> answer = Prompt::input(
            this, QStringLiteral("请输入"), QStringLiteral("请输入新串号          "), typed, &ImeiMark::watch);
        if (!answer)
            return;
        typed = *answer;
    } while (!ImeiMark::confirm(this, Imei::wrongSerials({typed})));
    // The serial only goes into the cell; nothing reaches the database until deliver.
    m_list->setCell(row, NewSerial, typed);
}

void Tfanhui::deliver()
{
    // An empty list returns before the dialog opens.
    if (m_list->rowCount() == 0)
        return;
    // The dialog clears its confirmed flag on each showing, so an earlier 确定 does not carry over.
    m_dialog->exec();
    if (!m_dialog->confirmed())
        return;
    // The operator is taken from the session at the moment of saving.
    const StageStore::ReturnBatch batch{m_dialog->date(), m_dialog->waybill(), m_dialog->remark(),
                                        Session::currentOperator()};
    QList<StageStore::ReturnRow> rows;
    QStringList numbers;
    // numbers keeps the ticked 编号 values in tick order; after the save they are used to look up
    // the lent spares.
    for (int row : m_list->tickedRows()) {
        numbers << Sql::text(m_list->value(row, QStringLiteral("编号")));
        // Each number is paired with its row's typed serial, which may be empty.
        rows << StageStore::ReturnRow{numbers.constLast(), m_list->cell(row, NewSerial)};
    }
    // Both lambdas capture batch, rows and numbers by reference, so saveBatch must call them
    // before deliver returns.
    saveBatch([&] { StageStore::markReturned(batch, rows); }, [&] {
        Prompt::message(this, QStringLiteral("手机返回交付成功！现在开始打印装箱单！"), QStringLiteral("提示"),
                        Prompt::Icon::Information);
        // The return is committed: the spare phones and the packing list are read from it
        // while no transaction waits for the clerk.
        try {
            // A failure here comes after the return is committed: it is shown, and the return
            // stays saved.
            const QList<StageStore::LentSpare> spares = StageStore::lentSpares(numbers);
            if (!spares.isEmpty())
                Prompt::message(this, sparesToCollect(spares), QStringLiteral("提示"), Prompt::Icon::Warning);
            // The packing list is headed with the date and waybill the dialog gave to this batch.
            PackingListPreview::preview(this, packingList(m_packingListTitle, batch.date, batch.waybill));
        } catch (const Failure &error) {
            GeneralError::show(this, error.message());
        }
    });
}

void Tfanhui::openSavedPackingList() { PackingListPreview::openSaved(this); }
