/*
 * Builds the repair-outcome dialog and turns its entries into one StageStore::Outcome. setRecord
 * fills fourteen read-only fields from a record and keeps its 编号. Each show resets the entries,
 * and the exchange radio enables the frame of the new unit and prefills it from the record. save
 * checks the new serial, assembles the outcome from the entries and the read-only fields, and
 * writes it with recordOutcome. showEvent clears only the entries, so the record fields and 编号
 * stay those of the last setRecord.
 */
#include "weixiucaozuofrm.h"

#include "core/servicerecord.h"
#include "records/store/stagestore.h"
#include "widgets/generalerror.h"
#include "core/session.h"
#include "widgets/formhelpers.h"
#include "widgets/imeimark.h"
#include "widgets/priceedit.h"
#include "widgets/prompt.h"
#include "widgets/refreshingcombobox.h"
#include "sql/sql.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// One read-only field: its object name, its caption and the record column it shows. Caption and
// column differ only for 联系电话, which shows 电话.
struct RecordField {
    const char *name;
    const char *label;
    const char *field;
};

// Two columns of read-only fields, each top to bottom.
const RecordField recordFields[2][7] = {
    {{"Edit2", "串码", "串码"},
     {"Edit4", "型号", "型号"},
     {"Edit5", "配件", "配件"},
     {"Edit6", "颜色", "颜色"},
     {"Edit8", "价格", "价格"},
     {"Edit9", "顾客名称", "顾客名称"},
     {"Edit10", "联系电话", "电话"}},
    {{"Edit11", "故障现象", "故障现象"},
     {"Edit12", "处理意见", "处理意见"},
     {"Edit1", "接机日期", "接机日期"},
     {"Edit13", "接机备注", "接机备注"},
     {"Edit14", "检测日期", "检测日期"},
     {"Edit15", "检测备注", "检测备注"},
     {"Edit3", "维修价格", "维修价格"}},
};

// Creates a drop-down with the given object name whose items come from source.
RefreshingComboBox *dropDown(const char *name, RefreshingComboBox::Source source, QWidget *parent)
{
    auto *box = new RefreshingComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setSource(std::move(source));
    return box;
}

} // namespace

Tweixiucaozuo::Tweixiucaozuo(QWidget *parent)
    : EntryDialog(parent),
      m_exchangeChoice(new QGroupBox(QStringLiteral("是否换机？"), this)),
      m_notExchanged(new QRadioButton(QStringLiteral("未换机"), m_exchangeChoice)),
      m_exchanged(new QRadioButton(QStringLiteral("已经换机"), m_exchangeChoice)),
      m_exchangeFrame(new QGroupBox(QStringLiteral("换机信息"), this)),
      m_newSerial(new QLineEdit(this)),
      m_newModel(dropDown("ComboBox1", &StageStore::models, this)),
      m_newAccessories(dropDown("ComboBox2", &StageStore::accessories, this)),
      m_newColour(dropDown("ComboBox3", &StageStore::colours, this)),
      m_newPrice(new QLineEdit(this)),
      m_sentBack(new QCheckBox(QStringLiteral("退货处理"), this)),
      m_remark(new QLineEdit(this)),
      m_date(Form::datePicker(QStringLiteral("DateTimePicker1"), this)),
      m_save(new QPushButton(QStringLiteral("保存"), this)),
      m_quit(new QPushButton(QStringLiteral("退出"), this))
{
    setObjectName(QStringLiteral("weixiucaozuo"));
    setWindowTitle(QStringLiteral("手机维修处理"));

    m_exchangeChoice->setObjectName(QStringLiteral("RadioGroup1"));
    // The group's items, by their position in it.
    m_notExchanged->setObjectName(QStringLiteral("RadioGroup1_0"));
    m_exchanged->setObjectName(QStringLiteral("RadioGroup1_1"));
    m_exchangeChoice->setAccessibleName(m_exchangeChoice->title());
    // Ids 0 and 1 follow the items' positions, as their object names do, and the group keeps the
    // two buttons exclusive.
    auto *choices = new QButtonGroup(this);
    choices->addButton(m_notExchanged, 0);
    choices->addButton(m_exchanged, 1);
    m_exchangeFrame->setObjectName(QStringLiteral("GroupBox2"));
    m_newSerial->setObjectName(QStringLiteral("Edit16"));
    ImeiMark::watch(m_newSerial);
    m_newPrice->setObjectName(QStringLiteral("Edit17"));
    PriceEdit::acceptPriceKeys(m_newPrice);
    m_sentBack->setObjectName(QStringLiteral("CheckBox1"));
    m_remark->setObjectName(QStringLiteral("Edit18"));
    m_date->setAccessibleName(QStringLiteral("日期"));
    m_save->setObjectName(QStringLiteral("BitBtn1"));
    m_quit->setObjectName(QStringLiteral("BitBtn4"));

    Form::stack(this, {createRecordFields(), createEntries(), Form::buttonRow({m_save, m_quit})});

    // Enter walks this list. The filter is installed on every entry except the save button, so
    // Enter on the remark moves to save, and Enter on save gets no handling from this filter.
    m_enterOrder = {m_newSerial, m_newModel, m_newAccessories, m_newColour, m_newPrice, m_remark, m_save};
    for (QWidget *control : {static_cast<QWidget *>(m_newSerial), static_cast<QWidget *>(m_newModel),
                             static_cast<QWidget *>(m_newAccessories), static_cast<QWidget *>(m_newColour),
                             static_cast<QWidget *>(m_newPrice), static_cast<QWidget *>(m_remark)})
        control->installEventFilter(this);
    // toggled fires on both checking and unchecking, so chooseExchange also runs when the choice
    // goes back to 未换机.
    connect(m_exchanged, &QRadioButton::toggled, this, &Tweixiucaozuo::chooseExchange);
    connect(m_save, &QPushButton::clicked, this, &Tweixiucaozuo::save);
    connect(m_quit, &QPushButton::clicked, this, &QDialog::reject);
}

QWidget *Tweixiucaozuo::createRecordFields()
{
    auto *box = new QGroupBox(QStringLiteral("手机信息"), this);
    auto *grid = new QGridLayout(box);
    // recordFields is indexed column first. Field [column][row] puts its caption in grid column
    // column*2 and its edit in column*2+1; for example, 维修价格 at [1][6] lands in row 6, columns 2
    // and 3.
    for (int column = 0; column < 2; ++column) {
        for (int row = 0; row < 7; ++row) {
            const RecordField &field = recordFields[column][row];
            auto *edit = new QLineEdit(box);
            edit->setObjectName(QString::fromLatin1(field.name));
            edit->setReadOnly(true);
            // Tab walks only what can be changed; a click still selects the text to copy.
            edit->setFocusPolicy(Qt::ClickFocus);
            // Shown on the window's colour, so that they read as not editable.
            QPalette palette = edit->palette();
            palette.setColor(QPalette::Base, palette.color(QPalette::Window));
            edit->setPalette(palette);
            edit->setMinimumWidth(180);
            grid->addWidget(Form::captionFor(edit, QString::fromUtf8(field.label), box), row, column * 2);
            grid->addWidget(edit, row, column * 2 + 1);
            // The edits are keyed by record column, so that setRecord and recordText can find each
            // one by field name.
            m_recordFields.insert(QString::fromUtf8(field.field), edit);
        }
    }
    // Only the edit columns, 1 and 3, stretch; the caption columns keep their width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return box;
}

QWidget *Tweixiucaozuo::createEntries()
{
    auto *choiceLayout = new QHBoxLayout(m_exchangeChoice);
    choiceLayout->addWidget(m_notExchanged);
    choiceLayout->addWidget(m_exchanged);
    choiceLayout->addStretch();

    auto *dateFrame = new QGroupBox(QStringLiteral("日期"), this);
    auto *dateLayout = new QHBoxLayout(dateFrame);
    dateLayout->addWidget(m_date);
    dateLayout->addStretch();

    auto *left = new QVBoxLayout;
    left->addWidget(m_exchangeChoice);
    left->addWidget(m_sentBack);
    auto *remarkRow = new QHBoxLayout;
    remarkRow->addWidget(Form::captionFor(m_remark, QStringLiteral("维修备注"), this));
    remarkRow->addWidget(m_remark, 1);
    left->addLayout(remarkRow);
    left->addWidget(dateFrame);
    left->addStretch();

    auto *entries = new QWidget(this);
    auto *layout = new QHBoxLayout(entries);
    layout->setContentsMargins(0, 0, 0, 0);
    // The left entries and the exchange frame share the width equally.
    layout->addLayout(left, 1);
    layout->addWidget(createExchangeFrame(), 1);
    return entries;
}

QWidget *Tweixiucaozuo::createExchangeFrame()
{
    auto *form = new QFormLayout(m_exchangeFrame);
    Form::addRows(form, m_exchangeFrame,
                  {{m_newSerial, QStringLiteral("新串码")},
                   {m_newModel, QStringLiteral("新型号")},
                   {m_newAccessories, QStringLiteral("新配件")},
                   {m_newColour, QStringLiteral("新颜色")},
                   {m_newPrice, QStringLiteral("新价格")}});
    return m_exchangeFrame;
}

void Tweixiucaozuo::setRecord(const QSqlRecord &record)
{
    // Kept for save, which writes the outcome to this number.
    m_number = Sql::text(record.value(QStringLiteral("编号")));
    for (const auto &column : recordFields) {
        for (const RecordField &field : column) {
            const QString name = QString::fromUtf8(field.field);
            // Each value is turned into text by its column's kind, so dates and prices read as
            // they do in the lists. Every field of recordFields has an edit, so value() always
            // finds one here.
            m_recordFields.value(name)->setText(ServiceRecord::column(name).text(record.value(name)));
        }
    }
}

QString Tweixiucaozuo::recordText(const char *field) const
{
    // field must be a column of recordFields. The text returned is the shown one, as setRecord
    // formatted it.
    return m_recordFields.value(QString::fromUtf8(field))->text();
}

void Tweixiucaozuo::showEvent(QShowEvent *event)
{
    // The dialog object outlives each exec, so every show clears the entries left by the last one;
    // the read-only fields keep what setRecord put there.
    EntryDialog::showEvent(event);
    Form::centreOnScreen(this);
    m_newSerial->clear();
    m_newPrice->clear();
    m_remark->clear();
    for (RefreshingComboBox *box : {m_newModel, m_newAccessories, m_newColour})
        box->clearAll();
    // Checking 未换机 calls chooseExchange only when 已经换机 was checked, so the frame is also disabled
    // here for the first show, when neither button is checked.
    m_notExchanged->setChecked(true);
    m_exchangeFrame->setEnabled(false);
    m_sentBack->setChecked(false);
    m_date->setDate(QDate::currentDate());
    m_remark->setFocus();
}

void Tweixiucaozuo::chooseExchange(bool exchanged)
{
    m_newSerial->clear();
    m_newPrice->clear();
    // An exchange starts from the old unit's model, accessories and colour, so only what differs
    // needs changing; the serial and price are always entered anew.
    if (exchanged) {
        m_newModel->setEditText(recordText("型号"));
        m_newAccessories->setEditText(recordText("配件"));
        m_newColour->setEditText(recordText("颜色"));
    } else {
        for (RefreshingComboBox *box : {m_newModel, m_newAccessories, m_newColour})
            box->clearAll();
    }
    m_exchangeFrame->setEnabled(exchanged);
    if (exchanged)
        m_newSerial->setFocus();
    else
        m_remark->setFocus();
}

bool Tweixiucaozuo::eventFilter(QObject *watched, QEvent *event)
{
    if (Form::isEnterKey(event)) {
        // Enter on a listed entry moves the focus to the next one and is consumed. Other events,
        // and Enter on a control outside the list, go on to EntryDialog.
        const int position = m_enterOrder.indexOf(static_cast<QWidget *>(watched));
        if (position >= 0 && position + 1 < m_enterOrder.size()) {
            m_enterOrder.at(position + 1)->setFocus();
            return true;
        }
    }
    return EntryDialog::eventFilter(watched, event);
}

void Tweixiucaozuo::save()
{
    // The new serial is stored only for an exchange.
    if (m_exchanged->isChecked() && !m_sentBack->isChecked() && !ImeiMark::confirm(this, m_newSerial))
        return;
    // An unconfirmed serial has already returned above with nothing written. An empty price is
    // shown as 0 in its box, matching the 0 the store takes for it.
    if (m_newPrice->text().isEmpty())
        m_newPrice->setText(QStringLiteral("0"));
    StageStore::Outcome outcome;
    outcome.number = m_number;
    outcome.sentBack = m_sentBack->isChecked();
    outcome.exchanged = m_exchanged->isChecked();
    outcome.date = m_date->date();
    outcome.operatorNumber = Session::currentOperator();
    outcome.remark = m_remark->text();
    // The record's own values go back as the read-only fields show them, in their formatted text.
    outcome.fault = recordText("故障现象");
    outcome.opinion = recordText("处理意见");
    outcome.repairPrice = recordText("维修价格");
    outcome.newSerial = m_newSerial->text();
    outcome.newModel = m_newModel->currentText();
    outcome.newAccessories = m_newAccessories->currentText();
    outcome.newColour = m_newColour->currentText();
    outcome.newPrice = m_newPrice->text();
    try {
        StageStore::recordOutcome(outcome);
    } catch (const Failure &error) {
        GeneralError::show(this, error.message());
        return;
    }
    // accept closes the dialog only after the write has succeeded.
    Prompt::message(this, QStringLiteral("手机维修操作成功！"), QStringLiteral("提示"), Prompt::Icon::Information);
    accept();
}
