/*
 * Shows one loan row in ten read-only fields and closes that loan with a return date and a remark.
 * The owner calls setLoan with a row of 领用记录 before exec. Each showing then clears the remark,
 * sets today's date and puts the focus on the date. confirm passes the id, date and remark to
 * LoanerStore::returnLoan and accepts the dialog only when that call does not throw. Enter moves
 * from the date to the remark and then to the confirm button.
 */
#include "shoujifanhuancaozuofrm.h"

#include "loanerform.h"
#include "loaners/store/loanerstore.h"
#include "widgets/generalerror.h"
#include "widgets/enterchain.h"
#include "widgets/formhelpers.h"
#include "sql/gridcolumn.h"
#include "widgets/prompt.h"
#include "sql/sql.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// One read-only field: its object name, the 领用记录 column it shows and that also captions it, and
// how GridColumn formats the value.
struct LoanField {
    const char *name;
    const char *field;
    GridColumn::Kind kind;
};

// Two columns of five, each top to bottom: the customer's side, then the spare phone.
const LoanField loanFields[10] = {
    {"Edit1", "顾客", GridColumn::Text},         {"Edit2", "故障机串码", GridColumn::Text},
    {"Edit3", "故障机型号", GridColumn::Text},   {"Edit4", "说明", GridColumn::Text},
    {"Edit5", "领用日期", GridColumn::Date},     {"Edit6", "备用机串码", GridColumn::Text},
    {"Edit7", "备用机品牌", GridColumn::Text},   {"Edit8", "备用机型号", GridColumn::Text},
    {"Edit9", "备用机颜色", GridColumn::Text},   {"Edit10", "备用机配件", GridColumn::Text},
};

} // namespace

Tshoujifanhuancaozuo::Tshoujifanhuancaozuo(QWidget *parent)
    : EntryDialog(parent),
      m_date(LoanerForm::datePicker("DateTimePicker1", this)),
      m_remark(new QLineEdit(this)),
      m_confirm(LoanerForm::button("BitBtn1", QStringLiteral("确定返还"), this)),
      m_quit(LoanerForm::button("BitBtn4", QStringLiteral("退出"), this))
{
    setObjectName(QStringLiteral("shoujifanhuancaozuo"));
    setWindowTitle(QStringLiteral("备用手机返还"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_remark->setObjectName(QStringLiteral("Edit11"));

    Form::stack(this, {createLoanFields(), createReturnFields(), Form::buttonRow({m_confirm, m_quit})});

    new EnterChain({m_date, m_remark, m_confirm}, this);
    connect(m_confirm, &QPushButton::clicked, this, &Tshoujifanhuancaozuo::confirm);
    connect(m_quit, &QPushButton::clicked, this, &QDialog::reject);
}

QWidget *Tshoujifanhuancaozuo::createLoanFields()
{
    auto *grid = new QGridLayout;
    for (int i = 0; i < 10; ++i) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(loanFields[i].name));
        edit->setReadOnly(true);
        // Shown on the window's colour, so that they read as not editable.
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Window));
        edit->setPalette(palette);
        edit->setMinimumWidth(200);
        // i / 5 * 2 puts fields 0–4 in grid columns 0–1 and fields 5–9 in columns 2–3. For
        // example, i = 7 gives the caption column 2, the edit column 3 and row 2.
        const int column = i / 5 * 2;
        grid->addWidget(Form::captionFor(edit, QString::fromUtf8(loanFields[i].field), this), i % 5, column);
        grid->addWidget(edit, i % 5, column + 1);
        m_loanFields << edit;
    }
    // Only the two edit columns stretch, so the captions keep their width when the dialog gets
    // wider.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return LoanerForm::frame(QString(), grid, this);
}

QWidget *Tshoujifanhuancaozuo::createReturnFields()
{
    m_remark->setMinimumWidth(300);
    auto *row = new QHBoxLayout;
    row->addWidget(Form::captionFor(m_date, QStringLiteral("返还日期"), this));
    row->addWidget(m_date);
    row->addSpacing(16);
    row->addWidget(Form::captionFor(m_remark, QStringLiteral("返还说明"), this));
    row->addWidget(m_remark, 1);
    return LoanerForm::frame(QStringLiteral("返还信息"), row, this);
}

void Tshoujifanhuancaozuo::setLoan(const QSqlRecord &loan)
{
    // The id must be set before confirm runs. A record without 序号 leaves it 0.
    m_id = loan.value(QStringLiteral("序号")).toLongLong();
    for (int i = 0; i < 10; ++i) {
        const QString name = QString::fromUtf8(loanFields[i].field);
        // Each value is formatted through the same GridColumn kind the list uses, so 领用日期 reads as
        // a date and not as the raw value.
        m_loanFields.at(i)->setText(GridColumn(name, loanFields[i].kind).text(loan.value(name)));
    }
}

void Tshoujifanhuancaozuo::showEvent(QShowEvent *event)
{
    EntryDialog::showEvent(event);
    Form::centreOnScreen(this);
    // The remark is cleared on every showing because one dialog is reused for each return. Without
    // this, a remark typed for an earlier loan would carry over.
    m_remark->clear();
    m_date->setDate(QDate::currentDate());
    m_date->setFocus();
}

void Tshoujifanhuancaozuo::confirm()
{
    try {
        LoanerStore::returnLoan(m_id, m_date->date(), m_remark->text());
    } catch (const Failure &error) {
        // On a Failure only the message is shown and the dialog stays open. exec therefore does
        // not return Accepted, and the list window does not refresh.
        GeneralError::show(this, error.message());
        return;
    }
    Prompt::message(this, QStringLiteral("备用手机返还操作成功！"), QStringLiteral("提示"), Prompt::Icon::Information);
    accept();
}
