/*
 * Builds the "接机" window: a header holds the customer, phone, arrival and intake dates and the
 * next record number, above an IntakeGrid of up to 1000 phones. Enter leads from the customer to
 * the phone, then to the arrival date, then into the grid. save gathers the grid's non-empty rows
 * and lets IntakeStore::check raise a Problem that names where the focus goes. It then asks about
 * serials whose IMEI check digit is wrong, and only after that stores the bill. After a success
 * the form is cleared for the next bill, while a Failure leaves the entries in place. prepare runs
 * on the first showing only.
 */
#include "jiejifrm.h"

#include "daorufrm.h"
#include "intakegrid.h"
#include "records/store/recordnumber.h"
#include "records/store/recordvalues.h"
#include "base/programtitle.h"
#include "core/session.h"
#include "widgets/formhelpers.h"
#include "widgets/imeimark.h"
#include "widgets/prompt.h"
#include "widgets/refreshingcombobox.h"
#include "widgets/unsavedwork.h"
#include "sql/sql.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The shared date picker, capped at 180 pixels wide so it does not stretch across its grid column.
QDateEdit *datePicker(const QString &name, QWidget *parent)
{
    QDateEdit *picker = Form::datePicker(name, parent);
    picker->setMaximumWidth(180);
    return picker;
}

} // namespace

Tjieji::Tjieji(QWidget *parent)
    : QWidget(parent),
      m_customer(new RefreshingComboBox(this)),
      m_phone(new RefreshingComboBox(this)),
      m_arrival(datePicker(QStringLiteral("DateTimePicker2"), this)),
      m_intake(datePicker(QStringLiteral("DateTimePicker1"), this)),
      m_nextNumber(new QLabel(this)),
      m_grid(new IntakeGrid(this)),
      m_save(new QPushButton(QStringLiteral("保存"), this)),
      m_import(new QPushButton(QStringLiteral("批量导入接机记录"), this)),
      m_close(new QPushButton(QStringLiteral("退出"), this))
{
    setObjectName(QStringLiteral("jieji"));
    setWindowTitle(QStringLiteral("接机"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint
                   | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    m_customer->setObjectName(QStringLiteral("ComboBox1"));
    // Each combo's source lists the distinct stored values of one field, so earlier customers and
    // phones can be picked again.
    m_customer->setSource([] { return RecordValues::distinct(QStringLiteral("顾客名称")); });
    m_phone->setObjectName(QStringLiteral("ComboBox2"));
    m_phone->setSource([] { return RecordValues::distinct(QStringLiteral("电话")); });
    m_nextNumber->setObjectName(QStringLiteral("Label21"));
    m_nextNumber->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
    m_save->setObjectName(QStringLiteral("BitBtn1"));
    m_import->setObjectName(QStringLiteral("BitBtn2"));
    m_close->setObjectName(QStringLiteral("BitBtn4"));
    for (QPushButton *button : {m_save, m_import, m_close})
        button->setAccessibleName(button->text());

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(createHeader());
    layout->addWidget(m_grid, 1);
    layout->addWidget(createButtons());
    resize(1040, 640);

    // Only a choice from the list fills in that customer's latest phone; typing a name and
    // pressing Enter just moves on to the phone.
    connect(m_customer, &QComboBox::textActivated, this, &Tjieji::customerChosen);
    connect(m_customer->lineEdit(), &QLineEdit::returnPressed, m_phone, [this] { m_phone->setFocus(); });
    connect(m_phone, &QComboBox::textActivated, this, [this] { m_arrival->setFocus(); });
    connect(m_phone->lineEdit(), &QLineEdit::returnPressed, this, [this] { m_arrival->setFocus(); });
    // QDateEdit has no returnPressed signal, so Enter on the arrival date is caught in eventFilter
    // and sends the focus into the grid.
    m_arrival->installEventFilter(this);
    connect(m_save, &QPushButton::clicked, this, &Tjieji::save);
    connect(m_import, &QPushButton::clicked, this, &Tjieji::importFromWorkbook);
    connect(m_close, &QPushButton::clicked, this, [this] { Form::closeWithFrame(this); });
}

QWidget *Tjieji::createHeader()
{
    auto *header = new QWidget(this);
    auto *grid = new QGridLayout(header);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(Form::captionFor(m_customer, QStringLiteral("顾客名称"), header), 0, 0);
    grid->addWidget(m_customer, 0, 1);
    grid->addWidget(Form::captionFor(m_phone, QStringLiteral("联系电话"), header), 0, 2);
    grid->addWidget(m_phone, 0, 3);
    grid->addWidget(Form::captionFor(m_nextNumber, QStringLiteral("单据编号"), header), 0, 4);
    grid->addWidget(m_nextNumber, 0, 5);
    grid->addWidget(Form::captionFor(m_arrival, QStringLiteral("来货日期"), header), 1, 0);
    grid->addWidget(m_arrival, 1, 1);
    grid->addWidget(Form::captionFor(m_intake, QStringLiteral("接机日期"), header), 1, 2);
    grid->addWidget(m_intake, 1, 3);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(5, 1);
    m_customer->setMinimumWidth(240);
    return header;
}

QWidget *Tjieji::createButtons()
{
    auto *buttons = new QWidget(this);
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_import);
    row->addStretch();
    row->addWidget(m_save);
    row->addWidget(m_close);
    return buttons;
}

void Tjieji::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // prepare runs only on the first showing, so hiding and showing the window again keeps the
    // customer, phone and grid entries.
    if (!m_prepared) {
        m_prepared = true;
        prepare();
    }
}

void Tjieji::prepare()
{
    m_arrival->setDate(QDate::currentDate());
    m_intake->setDate(QDate::currentDate());
    m_customer->clearAll();
    m_phone->clearAll();
    m_customer->setFocus();
    showNextRecordNumber();
}

void Tjieji::showNextRecordNumber() { m_nextNumber->setText(RecordNumber::nextRecord()); }

void Tjieji::closeEvent(QCloseEvent *event)
{
    // The warning text is passed only when at least one grid row holds an entry.
    if (UnsavedWork::mayClose(this, event, gridRows().isEmpty() ? QString() : QStringLiteral("表格中的接机记录还没有保存")))
        QWidget::closeEvent(event);
}

bool Tjieji::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_arrival && Form::isEnterKey(event)) {
        m_grid->setFocus();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void Tjieji::customerChosen(const QString &customer)
{
    m_phone->setFocus();
    m_phone->setEditText(IntakeStore::latestPhone(customer));
}

// Walks all 1000 grid rows and keeps each entry under its grid number. For example, entries only
// in rows 2 and 5 give two Rows, numbered 2 and 5, so a Problem or a wrong serial can point back
// at the right grid row.
QList<IntakeStore::Row> Tjieji::gridRows() const
{
    QList<IntakeStore::Row> rows;
    for (int row = 1; row <= IntakeGrid::Rows; ++row) {
        IntakeStore::Row entry;
        entry.row = row;
        entry.model = m_grid->cell(row, 1);
        entry.serial = m_grid->cell(row, 2);
        entry.colour = m_grid->cell(row, 3);
        entry.accessories = m_grid->cell(row, 4);
        entry.price = m_grid->cell(row, 5);
        entry.fault = m_grid->cell(row, 6);
        entry.opinion = m_grid->cell(row, 7);
        entry.request = m_grid->cell(row, 8);
        entry.remark = m_grid->cell(row, 9);
        if (!entry.isEmpty())
            rows << entry;
    }
    return rows;
}

void Tjieji::showProblem(const IntakeStore::Problem &problem)
{
    Prompt::message(this, problem.message(), problem.caption,
                    problem.questionIcon ? Prompt::Icon::Question : Prompt::Icon::Error);
    // The Problem's focus says which field to correct; Row makes its grid row current, keeping the
    // current column.
    switch (problem.focus) {
    case IntakeStore::Problem::Focus::Customer:
        m_customer->setFocus();
        break;
    case IntakeStore::Problem::Focus::Phone:
        m_phone->setFocus();
        break;
    case IntakeStore::Problem::Focus::Row:
        m_grid->setCurrentGridRow(problem.row);
        break;
    case IntakeStore::Problem::Focus::None:
        break;
    }
}

// A serial with a wrong IMEI check digit is stored only when the clerk says so; otherwise
// the first such cell takes the focus.
bool Tjieji::confirmSerials(const QList<IntakeStore::Row> &rows)
{
    // firstRow stays 0 until a wrong serial is found, since grid rows count from 1; each wrong
    // serial is listed with an empty first field.
    QList<Imei::WrongSerial> wrong;
    int firstRow = 0;
    for (const IntakeStore::Row &row : rows) {
        if (const auto expected = Imei::wrongCheckDigit(row.serial)) {
            wrong << Imei::WrongSerial{QString(), row.serial, *expected};
            if (firstRow == 0)
                firstRow = row.row;
        }
    }
    if (ImeiMark::confirm(this, wrong))
        return true;
    m_grid->focusCell(firstRow, IntakeGrid::SerialColumn);
    return false;
}

void Tjieji::save()
{
    IntakeStore::Header header{m_customer->currentText(), m_phone->currentText(), m_arrival->date(),
                               m_intake->date(), Session::currentOperator()};
    const QList<IntakeStore::Row> rows = gridRows();
    try {
        // Problems with the header or the rows are reported before any question about serials, and
        // nothing is stored while either stands.
        IntakeStore::check(header, rows);
    } catch (const IntakeStore::Problem &problem) {
        showProblem(problem);
        return;
    }
    if (!confirmSerials(rows))
        return;
    try {
        // Called for each stored row with the record number it got. The label follows the latest
        // number, and a row stored with an empty price shows 0 in its price column.
        IntakeStore::save(header, rows, [this](const IntakeStore::Row &row, const QString &record) {
            m_nextNumber->setText(record);
            if (row.price.isEmpty())
                m_grid->setCell(row.row, 5, QStringLiteral("0"));
        });
    } catch (const Failure &error) {
        Prompt::message(this, error.message(), ProgramTitle::name(), Prompt::Icon::None);
        // The label may show a number the failed save gave out; it is read again, unless
        // the database is still too busy to answer.
        try {
            showNextRecordNumber();
        } catch (const Failure &) {
            m_nextNumber->clear();
        }
        return;
    }
    Prompt::message(this, QStringLiteral("售后接机信息录入成功！"), QStringLiteral("提示"), Prompt::Icon::Question);
    // The dates are left as set, so several bills for the same day can be booked in without
    // setting them again.
    resetAfterSave();
}

void Tjieji::resetAfterSave()
{
    m_customer->clearAll();
    m_phone->clearAll();
    m_grid->clearEntries();
    showNextRecordNumber();
    m_customer->setFocus();
}

void Tjieji::importFromWorkbook()
{
    // The import dialog is modal and gets the current operator; nothing in this window is read
    // again after it closes.
    Tdaoru dialog(Session::currentOperator(), this);
    dialog.exec();
}
