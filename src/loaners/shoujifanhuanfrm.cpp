/*
 * A top-level window lists 领用记录 rows, filled either by the state and date conditions (query) or by
 * a live serial search that runs as the search box changes (search). Both paths go through load,
 * which runs the store's statement and then sorts by the sort field it names. Activating a row
 * reads that loan again from the store. If the loan is still open, it goes to the single reused
 * return dialog, and an accepted return refreshes the grid. Only the first showing sets the
 * default conditions and runs the first query.
 */
#include "shoujifanhuanfrm.h"

#include "loanerform.h"
#include "loaners/store/loanerstore.h"
#include "shoujifanhuancaozuofrm.h"
#include "widgets/generalerror.h"
#include "grid/datagrid.h"
#include "widgets/formhelpers.h"
#include "widgets/prompt.h"
#include "sql/sql.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Each column is named by its field, so the names must match what LoanerStore::loans and
// loansBySerial select. load also looks for the list's sort field among these names.
QList<GridColumn> loanColumns()
{
    return {
        GridColumn(QStringLiteral("顾客")).sized(90).footerLabel(QStringLiteral("合计数量")),
        GridColumn(QStringLiteral("故障机串码")).sized(130).footerCount(),
        GridColumn(QStringLiteral("故障机型号")).sized(85),
        GridColumn(QStringLiteral("说明")).sized(100),
        GridColumn(QStringLiteral("领用日期"), GridColumn::Date).sized(85),
        GridColumn(QStringLiteral("备用机串码")).sized(130),
        GridColumn(QStringLiteral("备用机品牌")).sized(75),
        GridColumn(QStringLiteral("备用机型号")).sized(85),
        GridColumn(QStringLiteral("备用机颜色")).sized(75),
        GridColumn(QStringLiteral("备用机配件")).sized(100),
        GridColumn(QStringLiteral("已返还"), GridColumn::YesNo).sized(50).aligned(Qt::AlignCenter),
        GridColumn(QStringLiteral("返还日期"), GridColumn::Date).sized(85),
        GridColumn(QStringLiteral("返还说明")).sized(120),
        // An open loan whose customer already has their own phone back: a spare phone overdue.
        GridColumn(QStringLiteral("原机已返回"), GridColumn::Date).sized(85).markingRows(),
    };
}

} // namespace

Tshoujifanhuan::Tshoujifanhuan(QWidget *parent)
    : QWidget(parent),
      m_from(LoanerForm::datePicker("DateTimePicker1", this)),
      m_to(LoanerForm::datePicker("DateTimePicker2", this)),
      m_allDates(new QCheckBox(QStringLiteral("查询全部日期"), this)),
      m_query(LoanerForm::button("BitBtn2", QStringLiteral("开始查询"), this)),
      m_export(LoanerForm::button("BitBtn6", QStringLiteral("EXCEL"), this)),
      m_quit(LoanerForm::button("BitBtn3", QStringLiteral("退出"), this)),
      m_searchText(new QLineEdit(this)),
      m_grid(new DataGrid(this)),
      m_dialog(std::make_unique<Tshoujifanhuancaozuo>())
{
    setObjectName(QStringLiteral("shoujifanhuan"));
    setWindowTitle(QStringLiteral("备用手机使用情况/返还"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint
                   | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    m_allDates->setObjectName(QStringLiteral("CheckBox1"));
    m_allDates->setAccessibleName(m_allDates->text());
    m_searchText->setObjectName(QStringLiteral("Edit7"));
    m_searchText->setMinimumWidth(200);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->view()->setObjectName(QStringLiteral("DBGridEh1View"));
    m_grid->setColumns(loanColumns());

    const QString listTitle = QStringLiteral("备用手机领用历史记录，请双击要做返还操作的手机");
    auto *listLayout = new QVBoxLayout;
    listLayout->addWidget(m_grid);
    QGroupBox *listFrame = LoanerForm::frame(listTitle, listLayout, this);
    // The grid takes the frame's title as its accessible name, so the hint to double-click is read
    // out with the grid.
    m_grid->setAccessibleName(listTitle);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(createConditions());
    layout->addWidget(createSearch());
    layout->addWidget(listFrame, 1);
    resize(1280, 600);

    connect(m_query, &QPushButton::clicked, this, &Tshoujifanhuan::query);
    connect(m_export, &QPushButton::clicked, this, &Tshoujifanhuan::exportList);
    connect(m_quit, &QPushButton::clicked, this, [this] { Form::closeWithFrame(this); });
    // Every keystroke in the search box runs the serial search again and replaces whatever last
    // filled the grid. The state and date conditions play no part in this search.
    connect(m_searchText, &QLineEdit::textChanged, this, &Tshoujifanhuan::search);
    connect(m_grid, &DataGrid::rowActivated, this, &Tshoujifanhuan::returnCurrent);
}

// The destructor is defined here, where Tshoujifanhuancaozuo is a complete type, so that the
// unique_ptr can delete the dialog.
Tshoujifanhuan::~Tshoujifanhuan() = default;

QWidget *Tshoujifanhuan::createConditions()
{
    auto *dates = new QHBoxLayout;
    dates->addWidget(Form::captionFor(m_from, QStringLiteral("领用日期从"), this));
    dates->addWidget(m_from);
    dates->addWidget(Form::captionFor(m_to, QStringLiteral("到"), this));
    dates->addWidget(m_to);

    auto *stateLayout = new QHBoxLayout;
    auto *choices = new QButtonGroup(this);
    const QStringList states{QStringLiteral("未返还"), QStringLiteral("已返还"), QStringLiteral("显示全部")};
    for (int i = 0; i < states.size(); ++i) {
        auto *choice = new QRadioButton(states.at(i), this);
        // The group's items, by their position in it.
        choice->setObjectName(QStringLiteral("RadioGroup1_%1").arg(i));
        choice->setAccessibleName(states.at(i));
        // Each button's id in the group equals its index in m_states, and query and showEvent read
        // the states by that position: 0 open, 1 returned, 2 all.
        choices->addButton(choice, i);
        stateLayout->addWidget(choice);
        m_states << choice;
    }
    QGroupBox *stateFrame = LoanerForm::frame(QStringLiteral("手机状态"), stateLayout, this);
    stateFrame->setObjectName(QStringLiteral("RadioGroup1"));

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(LoanerForm::frame(QStringLiteral("日期条件"), dates, this));
    row->addWidget(m_allDates);
    row->addWidget(stateFrame);
    row->addSpacing(12);
    row->addWidget(m_query);
    row->addWidget(m_export);
    row->addWidget(m_quit);
    row->addStretch();
    auto *conditions = new QWidget(this);
    conditions->setLayout(row);
    return conditions;
}

QWidget *Tshoujifanhuan::createSearch()
{
    auto *serial = new QLabel(QStringLiteral("串码"), this);
    serial->setStyleSheet(QStringLiteral("font-weight: bold;"));
    auto *contains = Form::captionFor(m_searchText, QStringLiteral("串码包含"), this);
    contains->setText(QStringLiteral("包含"));
    contains->setStyleSheet(QStringLiteral("color: red;"));
    auto *row = new QHBoxLayout;
    row->addWidget(serial);
    row->addWidget(contains);
    row->addWidget(m_searchText);
    row->addStretch();
    return LoanerForm::frame(QStringLiteral("快速检索"), row, this);
}

void Tshoujifanhuan::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Later showings keep the user's conditions and the list as they were.
    if (m_prepared)
        return;
    m_prepared = true;
    m_from->setDate(QDate::currentDate());
    m_to->setDate(QDate::currentDate());
    m_allDates->setChecked(true);
    // The defaults are all dates and all states, so the first list shows every loan.
    m_states.at(2)->setChecked(true);
    {
        // Signals are blocked so that clearing a non-empty box does not run search and fill the
        // grid before query does.
        const QSignalBlocker blocker(m_searchText);
        m_searchText->clear();
    }
    query();
}

void Tshoujifanhuan::load(const LoanerStore::ListQuery &list)
{
    try {
        // If setQuery throws, the sorting loop is skipped and only the message is shown.
        m_grid->setQuery(list.statement, list.values);
        const QList<GridColumn> &columns = m_grid->columns();
        // The grid is sorted by each column whose field equals the list's sort field. With 领用日期,
        // that is the single column of that name.
        for (int column = 0; column < columns.size(); ++column) {
            if (columns.at(column).field == list.sortField)
                m_grid->sortByColumn(column);
        }
    } catch (const Failure &error) {
        GeneralError::show(this, error.message());
    }
}

void Tshoujifanhuan::query()
{
    // The state follows the checked button. When none is checked, the state stays All.
    LoanerStore::LoanState state = LoanerStore::LoanState::All;
    if (m_states.at(0)->isChecked())
        state = LoanerStore::LoanState::Open;
    else if (m_states.at(1)->isChecked())
        state = LoanerStore::LoanState::Returned;
    std::optional<std::pair<QDate, QDate>> dates;
    // With 查询全部日期 checked, the from and to pickers are ignored and no date condition is passed.
    if (!m_allDates->isChecked())
        dates = std::make_pair(m_from->date(), m_to->date());
    load(LoanerStore::loans(state, dates));
}

void Tshoujifanhuan::search()
{
    try {
        load(LoanerStore::loansBySerial(m_searchText->text()));
    } catch (const Failure &error) {
        GeneralError::show(this, error.message());
    }
}

void Tshoujifanhuan::returnCurrent()
{
    // With no current row, for example in an empty list, nothing opens.
    if (m_grid->currentRow() < 0)
        return;
    QSqlRecord loan;
    try {
        // The loan is read again by its 序号 instead of taken from the grid row, so a return made
        // since the list was loaded is noticed.
        loan = LoanerStore::loan(m_grid->currentValue(QStringLiteral("序号")).toLongLong());
    } catch (const Failure &error) {
        GeneralError::show(this, error.message());
        return;
    }
    // An empty record means the row no longer exists. A missing row and a closed loan both get the
    // same message and no dialog.
    if (loan.isEmpty() || Sql::yesNo(loan.value(QStringLiteral("已返还")))) {
        Prompt::message(this, QStringLiteral("该条记录中使用的备用手机已经返还完毕！"), QStringLiteral("提示"),
                        Prompt::Icon::Error);
        return;
    }
    m_dialog->setLoan(loan);
    // exec blocks until the dialog closes. Only a confirmed return refreshes the list; 退出 or the
    // close button leave the list unchanged.
    if (m_dialog->exec() != QDialog::Accepted)
        return;
    try {
        m_grid->refresh();
    } catch (const Failure &error) {
        GeneralError::show(this, error.message());
    }
}

void Tshoujifanhuan::exportList()
{
    // With no current row, which includes an empty list, nothing is exported.
    if (m_grid->currentRow() < 0)
        return;
    m_exporter.save(this, *m_grid, QStringLiteral("file1"));
}
