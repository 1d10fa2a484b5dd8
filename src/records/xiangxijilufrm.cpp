/*
 * Builds the history window's filter controls and list, and turns the controls into HistoryStore
 * queries. The ids of the radio buttons carry meaning. Stage buttons index
 * HistoryStore::stageChoices, and the last one means every stage. Date-field buttons equal
 * DateField values, so filter() and showFiltered() convert between the controls and a Filter by id
 * alone. The first show, or an earlier showFiltered(), runs prepare() once to fill the customer
 * and model lists and set the defaults. Every query goes through load() into the grid; reopen()
 * and the live-list hook run the grid's last statement again. A Failure is caught inside each
 * action and shown, and the window stays open.
 */
#include "xiangxijilufrm.h"

#include "core/servicerecord.h"
#include "widgets/generalerror.h"
#include "core/session.h"
#include "grid/datagrid.h"
#include "grid/livelist.h"
#include "widgets/formhelpers.h"
#include "widgets/prompt.h"
#include "sql/sql.h"

#include <QAction>
#include <algorithm>
#include <iterator>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The stage buttons are numbered in the order of HistoryStore::stageChoices, 显示全部手机 last.
constexpr int stageCount = int(std::size(HistoryStore::stageChoices));

// Maps a stage to its button id: the stage's position in stageChoices. An empty stage, or one not
// in the list, maps to stageCount, the id of the 显示全部手机 button that follows the stage buttons.
int stageButton(const std::optional<PhoneStage> &stage)
{
    const auto found = std::find(std::begin(HistoryStore::stageChoices), std::end(HistoryStore::stageChoices), stage);
    return stage && found != std::end(HistoryStore::stageChoices) ? int(found - std::begin(HistoryStore::stageChoices))
                                                                  : stageCount;
}

// The inverse of stageButton. Both -1 (no button checked) and stageCount (显示全部手机) give no stage,
// which the filter treats as every stage.
std::optional<PhoneStage> stageOfButton(int id)
{
    if (id < 0 || id >= stageCount)
        return std::nullopt;
    return HistoryStore::stageChoices[id];
}

const QString notPickedUpYet = QStringLiteral(
    "对不起，本记录还没有到“维修领机”流程，因此无法返回上一步，可以删除本记录后重新录入！");

// Editable so the clerk can type a customer or model. NoInsert keeps typed text out of the item
// list; filter() reads only currentText().
QComboBox *choiceBox(const QString &name, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMaxVisibleItems(20);
    return box;
}

} // namespace

Txiangxijilu::Txiangxijilu(QWidget *parent)
    : QWidget(parent),
      m_stage(new QButtonGroup(this)),
      m_dateField(new QButtonGroup(this)),
      m_from(Form::datePicker(QStringLiteral("DateTimePicker1"), this)),
      m_to(Form::datePicker(QStringLiteral("DateTimePicker2"), this)),
      m_customer(choiceBox(QStringLiteral("ComboBox1"), this)),
      m_allCustomers(new QCheckBox(QStringLiteral("显示全部客户"), this)),
      m_model(choiceBox(QStringLiteral("ComboBox2"), this)),
      m_allModels(new QCheckBox(QStringLiteral("显示全部型号"), this)),
      m_serial(new QLineEdit(this)),
      m_query(Form::button(QStringLiteral("BitBtn2"), QStringLiteral("开始查询"), this)),
      m_delete(Form::button(QStringLiteral("BitBtn1"), QStringLiteral("删除记录"), this)),
      m_export(Form::button(QStringLiteral("BitBtn6"), QStringLiteral("EXCEL"), this)),
      m_quit(Form::button(QStringLiteral("BitBtn3"), QStringLiteral("退出"), this)),
      m_grid(new DataGrid(this)),
      m_live(new LiveList({QString::fromUtf8(ServiceRecord::TableName)}, this)),
      m_rollBack(new QAction(QStringLiteral("返回上一流程"), this))
{
    // The object names set here and below give each control a fixed name that can be looked up by
    // name.
    setObjectName(QStringLiteral("xiangxijilu"));
    setWindowTitle(QStringLiteral("手机售后服务历史记录查询"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    m_allCustomers->setObjectName(QStringLiteral("CheckBox1"));
    m_allCustomers->setAccessibleName(m_allCustomers->text());
    m_allModels->setObjectName(QStringLiteral("CheckBox2"));
    m_allModels->setAccessibleName(m_allModels->text());
    m_serial->setObjectName(QStringLiteral("Edit1"));
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->view()->setObjectName(QStringLiteral("DBGridEh1View"));
    m_grid->setAccessibleName(QStringLiteral("历史记录"));
    m_grid->setColumns(ServiceRecord::historyColumns());
    m_rollBack->setObjectName(QStringLiteral("N1"));
    // The roll-back command is reached only from the list's context menu.
    m_grid->addContextAction(m_rollBack);
    arrange();
    resize(1340, 600);

    connect(m_query, &QPushButton::clicked, this, &Txiangxijilu::runQuery);
    connect(m_delete, &QPushButton::clicked, this, &Txiangxijilu::deleteRecord);
    connect(m_export, &QPushButton::clicked, this, &Txiangxijilu::exportList);
    connect(m_quit, &QPushButton::clicked, this, &Txiangxijilu::closeWindow);
    connect(m_serial, &QLineEdit::returnPressed, this, &Txiangxijilu::searchSerial);
    // Once the view has finished with the double-click, so that it does not put the current
    // row back on the row under the mouse after the list is read again.
    connect(m_grid, &DataGrid::rowActivated, this, &Txiangxijilu::editRemark, Qt::QueuedConnection);
    connect(m_rollBack, &QAction::triggered, this, &Txiangxijilu::rollBack);
    // The history holds nothing of the clerk's that a refresh would drop.
    m_live->hookUp([] { return true; }, [this] {
        // A refresh that fails leaves the list as it was and shows the error, instead of letting
        // the exception leave the hook.
        try {
            m_grid->refreshInPlace();
        } catch (const Failure &error) {
            GeneralError::show(this, error.message());
        }
    });
}

// Each radio button gets id i, its position in choices, so checkedId() equals that index. Its
// object name is the group's name plus the index, for example "RadioGroup1_0" for 未领机.
QGroupBox *Txiangxijilu::choiceGroup(const QString &name, const QString &title, const QStringList &choices,
                                     QButtonGroup *group)
{
    auto *box = new QGroupBox(title, this);
    box->setObjectName(name);
    auto *row = new QHBoxLayout(box);
    for (int i = 0; i < choices.size(); ++i) {
        auto *choice = new QRadioButton(choices.at(i), box);
        choice->setObjectName(QStringLiteral("%1_%2").arg(name).arg(i));
        choice->setAccessibleName(choices.at(i));
        group->addButton(choice, i);
        row->addWidget(choice);
    }
    return box;
}

void Txiangxijilu::arrange()
{
    // The order of these six captions must match stageChoices, followed by 显示全部手机, because
    // stageButton and stageOfButton rely on that order.
    QGroupBox *stage = choiceGroup(QStringLiteral("RadioGroup1"), QStringLiteral("手机状态"),
                                   {QStringLiteral("未领机"), QStringLiteral("已领机"), QStringLiteral("已经维修完毕"),
                                    QStringLiteral("已交付给顾客"), QStringLiteral("已退货"),
                                    QStringLiteral("显示全部手机")},
                                   m_stage);
    // The order of these five captions must match the DateField values, because the ids are cast
    // to and from DateField.
    QGroupBox *dateField = choiceGroup(QStringLiteral("RadioGroup2"), QString(),
                                       {QStringLiteral("按接机日期查询"), QStringLiteral("按领机日期查询"),
                                        QStringLiteral("按维修日期查询"), QStringLiteral("按返回日期查询"),
                                        QStringLiteral("查询全部日期")},
                                       m_dateField);
    dateField->setFlat(true);

    auto *dates = new QGroupBox(QStringLiteral("接机日期条件"), this);
    auto *datesRow = new QHBoxLayout(dates);
    datesRow->addWidget(dateField);
    datesRow->addSpacing(8);
    datesRow->addWidget(Form::captionFor(m_from, QStringLiteral("日期从"), this));
    datesRow->addWidget(m_from);
    datesRow->addWidget(Form::captionFor(m_to, QStringLiteral("到"), this));
    datesRow->addWidget(m_to);

    auto *customer = new QGroupBox(this);
    auto *customerRow = new QHBoxLayout(customer);
    customerRow->addWidget(Form::captionFor(m_customer, QStringLiteral("客户"), this));
    customerRow->addWidget(m_customer, 1);
    customerRow->addWidget(m_allCustomers);
    m_customer->setMinimumWidth(150);

    auto *model = new QGroupBox(QStringLiteral("型号条件"), this);
    auto *modelRow = new QHBoxLayout(model);
    modelRow->addWidget(m_model, 1);
    modelRow->addWidget(m_allModels);
    m_model->setAccessibleName(model->title());
    m_model->setMinimumWidth(120);

    auto *serial = new QGroupBox(QStringLiteral("查询单个串码的历史记录请直接直接串码后回车"), this);
    auto *serialRow = new QHBoxLayout(serial);
    serialRow->addWidget(m_serial);
    m_serial->setAccessibleName(serial->title());

    auto *buttons = new QHBoxLayout;
    for (QPushButton *each : {m_query, m_delete, m_export, m_quit})
        buttons->addWidget(each);

    auto *top = new QHBoxLayout;
    top->addWidget(stage);
    top->addStretch();
    top->addLayout(buttons);

    auto *middle = new QHBoxLayout;
    middle->addWidget(dates);
    middle->addStretch();

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(customer, 3);
    bottom->addWidget(model, 2);
    bottom->addWidget(serial, 2);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(2);
    layout->addLayout(top);
    layout->addLayout(middle);
    layout->addLayout(bottom);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_live);
    // Tight frames leave the list as many rows as the window can give it.
    for (QGroupBox *box : findChildren<QGroupBox *>())
        box->layout()->setContentsMargins(6, 2, 6, 2);
    // Runs after the loop above on purpose: the loop gives every group box, dateField included,
    // margins of 6 and 2, and dateField then drops its own to zero so it sits flush in its flat
    // frame.
    dateField->layout()->setContentsMargins(0, 0, 0, 0);
}

void Txiangxijilu::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // m_prepared is shared with showFiltered(), so prepare() runs exactly once, on whichever comes
    // first.
    if (!m_prepared) {
        m_prepared = true;
        prepare();
    }
}

void Txiangxijilu::prepare()
{
    // A Failure while reading the customers or models is shown, but the steps below still run, so
    // the dates, the default choices and the first query are set either way.
    try {
        m_allCustomers->setChecked(true);
        m_customer->clear();
        m_customer->addItems(HistoryStore::customers());
        m_customer->setCurrentIndex(0);
        m_allModels->setChecked(true);
        m_model->clear();
        m_model->addItems(HistoryStore::models());
        m_model->setCurrentIndex(0);
    } catch (const Failure &error) {
        GeneralError::show(this, error.message());
    }
    m_from->setDate(QDate::currentDate());
    m_to->setDate(QDate::currentDate());
    // With no stage given, stageButton returns the 显示全部手机 id, and with DateField::None no date
    // limits the first query.
    m_stage->button(stageButton(std::nullopt))->setChecked(true);
    m_dateField->button(int(HistoryStore::DateField::None))->setChecked(true);
    runQuery();
    // The serial box is emptied after the query, so a serial typed before opening never lingers.
    m_serial->clear();
}

HistoryStore::Filter Txiangxijilu::filter() const
{
    HistoryStore::Filter chosen;
    chosen.stage = stageOfButton(m_stage->checkedId());
    // When no date button is checked, checkedId() is -1, and std::max turns it into 0, the
    // DateField of the first button.
    chosen.dateField = HistoryStore::DateField(std::max(m_dateField->checkedId(), 0));
    chosen.from = m_from->date();
    chosen.to = m_to->date();
    // A ticked 显示全部… box leaves the field empty, and an empty field means no condition on it.
    if (!m_allCustomers->isChecked())
        chosen.customer = m_customer->currentText();
    if (!m_allModels->isChecked())
        chosen.model = m_model->currentText();
    return chosen;
}

void Txiangxijilu::runQuery() { load(HistoryStore::filtered(filter())); }

void Txiangxijilu::searchSerial() { load(HistoryStore::bySerial(m_serial->text())); }

void Txiangxijilu::showFiltered(const HistoryStore::Filter &chosen)
{
    // Filled as on opening first, so that the opening does not undo the filter later.
    if (!m_prepared) {
        m_prepared = true;
        prepare();
    }
    m_stage->button(stageButton(chosen.stage))->setChecked(true);
    m_dateField->button(int(chosen.dateField))->setChecked(true);
    // When no date field is chosen, the pickers keep their dates, because the filter's own dates
    // would not be used.
    if (chosen.dateField != HistoryStore::DateField::None) {
        m_from->setDate(chosen.from);
        m_to->setDate(chosen.to);
    }
    // The combo text is set only when a value is given. With none, the box keeps its text, but the
    // ticked checkbox makes filter() ignore it.
    m_allCustomers->setChecked(!chosen.customer);
    if (chosen.customer)
        m_customer->setEditText(*chosen.customer);
    m_allModels->setChecked(!chosen.model);
    if (chosen.model)
        m_model->setEditText(*chosen.model);
    runQuery();
}

void Txiangxijilu::load(const HistoryStore::ListQuery &query)
{
    try {
        // The query becomes the grid's statement, which reopen() and refreshInPlace() later run
        // again.
        m_grid->setQuery(query.statement, query.values);
    } catch (const Failure &error) {
        GeneralError::show(this, error.message());
    }
}

void Txiangxijilu::reopen()
{
    try {
        m_grid->refresh();
    } catch (const Failure &error) {
        GeneralError::show(this, error.message());
    }
}

QString Txiangxijilu::currentNumber() const { return Sql::text(m_grid->currentValue(QStringLiteral("编号"))); }

void Txiangxijilu::editRemark()
{
    // An empty optional means the clerk cancelled, and then nothing is stored and the list is not
    // read again.
    const std::optional<QString> remark =
        Prompt::input(this, QStringLiteral("请输入"), QStringLiteral("请输入维修备注          "));
    if (!remark)
        return;
    const QString number = currentNumber();
    if (!number.isEmpty()) {
        try {
            // Passes the remark the list currently shows for the row along with the typed one.
            HistoryStore::setRepairRemark(number, Sql::text(m_grid->currentValue(QStringLiteral("维修备注"))), *remark);
        } catch (const Failure &failure) {
            GeneralError::show(this, QStringLiteral("单据编号%1的维修备注没有保存：%2").arg(number, failure.message()));
        }
    }
    // Runs even after a failed save or an empty number, so the list always shows what the database
    // now holds.
    reopen();
}

void Txiangxijilu::deleteRecord()
{
    // Compares the logged-in operator's number with the administrator's number; every other
    // operator is refused before any row is looked at.
    if (Session::currentOperator() != QLatin1String(Session::AdministratorNumber)) {
        Prompt::message(this, QStringLiteral("对不起，只有系统管理员可以删除记录，请用系统管理员登陆进行删除！"),
                        QStringLiteral("提示"), Prompt::Icon::Error);
        return;
    }
    const int row = m_grid->currentRow();
    // -1 means the list has no current row, and then nothing is asked or deleted.
    if (row < 0)
        return;
    if (Prompt::message(this, QStringLiteral("确实删除该记录？该操作不可恢复！请谨慎操作！"), QStringLiteral("郑重提示"),
                        Prompt::Icon::Question, Prompt::Buttons::OkCancel)
        != Prompt::Answer::Ok)
        return;
    try {
        HistoryStore::deleteRecord(currentNumber());
        // The row after the deleted one takes its place, as the current row.
        m_grid->refreshInPlace();
    } catch (const Failure &error) {
        GeneralError::show(this, error.message());
    }
}

void Txiangxijilu::rollBack()
{
    const QString number = currentNumber();
    try {
        // An empty number never reaches the store and is treated like a record with no step to
        // undo, so it gets the same notPickedUpYet message.
        const HistoryStore::Rollback step = number.isEmpty() ? HistoryStore::Rollback::None : HistoryStore::nextRollback(number);
        if (step == HistoryStore::Rollback::None) {
            Prompt::message(this, notPickedUpYet, QStringLiteral("提示"), Prompt::Icon::Error);
            return;
        }
        if (Prompt::message(this, QStringLiteral("确实返回到上一流程？"), QStringLiteral("郑重提示"),
                            Prompt::Icon::Question, Prompt::Buttons::OkCancel)
            != Prompt::Answer::Ok)
            return;
        // A Failure here or from nextRollback returns before the success message and before the
        // list is read again.
        HistoryStore::rollBack(number, step);
    } catch (const Failure &error) {
        GeneralError::show(this, error.message());
        return;
    }
    Prompt::message(this, QStringLiteral("返回上一流程成功！"), QStringLiteral("提示"), Prompt::Icon::Information);
    // Reading the list again makes the first row current, not the rolled-back record.
    reopen();
}

void Txiangxijilu::exportList() { m_exporter.save(this, *m_grid, QStringLiteral("详细记录")); }

void Txiangxijilu::closeWindow() { Form::closeWithFrame(this); }
