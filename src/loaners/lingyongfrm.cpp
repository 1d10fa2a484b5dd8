/*
 * Lends a spare phone to a customer. The clerk either scans or types a serial and presses Enter
 * (lookUp()), or searches free phones by the text in one of the brand, model, colour or
 * accessories boxes (searchFree()). The search results lie over the form until a row is picked.
 * Either way showPhone() fills the phone's boxes from LoanerStore's record. confirm() requires a
 * chosen phone and a customer, lets ImeiMark confirm the faulty phone's serial, then records the
 * loan with LoanerStore::lend() and resets the form. Failures thrown by the lookups, the search
 * and the loan are shown in a prompt.
 */
#include "lingyongfrm.h"

#include "loanerform.h"
#include "base/programtitle.h"
#include "grid/datagrid.h"
#include "widgets/enterchain.h"
#include "widgets/formhelpers.h"
#include "widgets/imeimark.h"
#include "widgets/prompt.h"
#include "widgets/unsavedwork.h"
#include "sql/sql.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString hint = QStringLiteral("提示");
const QString systemHint = QStringLiteral("系统提示");

QLineEdit *field(const char *name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMinimumWidth(200);
    return edit;
}

} // namespace

Tlingyong::Tlingyong(QWidget *parent)
    : QWidget(parent),
      m_scan(field("Edit1", this)),
      m_serial(field("Edit2", this)),
      m_brand(field("Edit3", this)),
      m_model(field("Edit4", this)),
      m_colour(field("Edit5", this)),
      m_accessories(field("Edit6", this)),
      m_customer(field("Edit7", this)),
      m_faultySerial(field("Edit8", this)),
      m_faultyModel(new QComboBox(this)),
      m_remark(field("Edit9", this)),
      m_date(LoanerForm::datePicker("DateTimePicker1", this)),
      m_resultPanel(new QWidget(this)),
      m_result(new DataGrid(m_resultPanel)),
      m_hide(LoanerForm::button("BitBtn3", QStringLiteral("隐藏"), m_resultPanel)),
      m_confirm(LoanerForm::button("BitBtn1", QStringLiteral("确定领用"), this)),
      m_quit(LoanerForm::button("BitBtn2", QStringLiteral("退出"), this))
{
    setObjectName(QStringLiteral("lingyong"));
    setWindowTitle(QStringLiteral("备用手机领用"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint
                   | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);

    auto *scanLabel = Form::captionFor(m_scan, QStringLiteral("扫描串码或输入串码后回车"), this);
    scanLabel->setObjectName(QStringLiteral("Label1"));
    scanLabel->setStyleSheet(QStringLiteral("color: blue; font-size: 22pt; font-weight: bold;"));
    QFont scanFont = m_scan->font();
    scanFont.setPointSize(16);
    m_scan->setFont(scanFont);
    m_scan->setMaximumWidth(420);
    ImeiMark::watch(m_scan);
    ImeiMark::watch(m_faultySerial);
    // Read-only and painted in the window colour: only showPhone() fills it, and confirm() takes a
    // filled serial to mean that a phone was chosen from the stock.
    m_serial->setReadOnly(true);
    QPalette readOnly = m_serial->palette();
    readOnly.setColor(QPalette::Base, readOnly.color(QPalette::Window));
    m_serial->setPalette(readOnly);
    m_faultyModel->setObjectName(QStringLiteral("ComboBox1"));
    // Editable with NoInsert: a typed model is not added to the choices, and confirm() records
    // whatever text the box shows.
    m_faultyModel->setEditable(true);
    m_faultyModel->setInsertPolicy(QComboBox::NoInsert);
    m_faultyModel->setMinimumWidth(200);

    // The form and the search result share one cell; the result lies on top while shown.
    auto *form = new QWidget(this);
    auto *formLayout = new QHBoxLayout(form);
    formLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->addWidget(createPhoneFields(), 1);
    formLayout->addWidget(createCustomerFields(), 1);
    auto *stack = new QGridLayout;
    stack->addWidget(form, 0, 0);
    // Added after the form in the same cell, so the result panel lies above it; it starts hidden,
    // and searchFree() raises it again.
    stack->addWidget(createResultPanel(), 0, 0);

    auto *buttons = Form::buttonRow({m_confirm, m_quit});

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(scanLabel, 0, Qt::AlignHCenter);
    layout->addWidget(m_scan, 0, Qt::AlignHCenter);
    layout->addLayout(stack, 1);
    layout->addLayout(buttons);
    resize(860, 440);

    // The scan box is not in this list; its Enter runs lookUp() instead.
    new EnterChain({m_customer, m_faultySerial, m_faultyModel, m_remark, m_date, m_confirm}, this);
    // Enter in the result list reaches eventFilter(), which picks the current row.
    m_result->view()->installEventFilter(this);
    connect(m_scan, &QLineEdit::returnPressed, this, &Tlingyong::lookUp);
    connect(m_result, &DataGrid::rowActivated, this, &Tlingyong::pickResult);
    connect(m_hide, &QPushButton::clicked, m_resultPanel, &QWidget::hide);
    connect(m_confirm, &QPushButton::clicked, this, &Tlingyong::confirm);
    connect(m_quit, &QPushButton::clicked, this, [this] { Form::closeWithFrame(this); });
}

QWidget *Tlingyong::createPhoneFields()
{
    // Each search row holds its box, its button's object name, its caption and the field it
    // searches.
    const struct {
        QLineEdit *box;
        const char *button;
        const char *caption;
        LoanerStore::PhoneField field;
    } searches[] = {
        {m_brand, "BitBtn5", "品牌", LoanerStore::PhoneField::Brand},
        {m_model, "BitBtn6", "型号", LoanerStore::PhoneField::Model},
        {m_colour, "BitBtn7", "颜色", LoanerStore::PhoneField::Colour},
        {m_accessories, "BitBtn8", "配件", LoanerStore::PhoneField::Accessories},
    };
    auto *form = new QFormLayout;
    form->addRow(Form::captionFor(m_serial, QStringLiteral("串码"), this), m_serial);
    for (const auto &search : searches) {
        const QString caption = QString::fromUtf8(search.caption);
        auto *button = LoanerForm::button(search.button, QStringLiteral("模糊查找"), this);
        button->setAccessibleName(QStringLiteral("模糊查找%1").arg(caption));
        button->setToolTip(QStringLiteral("模糊查找"));
        auto *row = new QHBoxLayout;
        row->addWidget(search.box, 1);
        row->addWidget(button);
        form->addRow(Form::captionFor(search.box, caption, this), row);
        const LoanerStore::PhoneField searched = search.field;
        // The field is captured by value, so each button and each box's Enter search their own
        // field.
        connect(button, &QPushButton::clicked, this, [this, searched] { searchFree(searched); });
        connect(search.box, &QLineEdit::returnPressed, this, [this, searched] { searchFree(searched); });
    }
    return LoanerForm::frame(QStringLiteral("备用手机信息"), form, this);
}

QWidget *Tlingyong::createCustomerFields()
{
    auto *form = new QFormLayout;
    Form::addRows(form, this,
                  {{m_customer, QStringLiteral("顾客姓名")},
                   {m_faultySerial, QStringLiteral("故障机串码")},
                   {m_faultyModel, QStringLiteral("故障机型号")},
                   {m_remark, QStringLiteral("说明")},
                   {m_date, QStringLiteral("领用日期")}});
    return LoanerForm::frame(QStringLiteral("领用顾客信息"), form, this);
}

QWidget *Tlingyong::createResultPanel()
{
    m_resultPanel->setObjectName(QStringLiteral("Panel1"));
    // Filled background, so the form beneath does not show through while the panel lies on top of
    // it.
    m_resultPanel->setAutoFillBackground(true);
    m_result->setObjectName(QStringLiteral("DBGridEh1"));
    m_result->view()->setObjectName(QStringLiteral("DBGridEh1View"));
    m_result->setAccessibleName(QStringLiteral("查找到的备用手机"));
    m_result->setColumns({GridColumn(QStringLiteral("串码")), GridColumn(QStringLiteral("品牌")),
                          GridColumn(QStringLiteral("型号")), GridColumn(QStringLiteral("颜色"))});
    // The columns stretch to share the panel's whole width.
    m_result->view()->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("双击或回车选取备用手机"), m_resultPanel));
    bar->addStretch();
    bar->addWidget(m_hide);
    auto *layout = new QVBoxLayout(m_resultPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(m_result, 1);
    m_resultPanel->hide();
    return m_resultPanel;
}

void Tlingyong::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show resets the form, so hiding and showing the window again keeps a
    // half-entered loan.
    if (!m_prepared) {
        m_prepared = true;
        reset();
    }
}

bool Tlingyong::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_result->view() && Form::isEnterKey(event)) {
        // Returning true keeps the Enter key from reaching the view itself.
        pickResult();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void Tlingyong::closeEvent(QCloseEvent *event)
{
    // A loan saved empties the boxes; the spare phone's own fields are looked up, not typed.
    bool typed = !m_faultyModel->currentText().isEmpty();
    // Customer, faulty serial and remark join the faulty model here. The date is left out, since
    // reset() sets it to today anyway.
    for (const QLineEdit *edit : {m_customer, m_faultySerial, m_remark})
        typed = typed || !edit->text().isEmpty();
    if (UnsavedWork::mayClose(this, event, typed ? QStringLiteral("领用登记还没有保存") : QString()))
        QWidget::closeEvent(event);
}

void Tlingyong::reset()
{
    emptyFieldsBut(nullptr);
    m_resultPanel->hide();
    m_scan->setFocus();
}

void Tlingyong::emptyFieldsBut(QLineEdit *kept)
{
    // The kept box is the one being searched, so its text survives while everything else is
    // emptied, including the chosen phone and the customer's entries.
    for (QLineEdit *edit : {m_scan, m_serial, m_brand, m_model, m_colour, m_accessories, m_customer, m_faultySerial,
                            m_remark}) {
        if (edit != kept)
            edit->clear();
    }
    m_faultyModel->clear();
    m_faultyModel->clearEditText();
    m_date->setDate(QDate::currentDate());
}

void Tlingyong::refuseScan(const QString &message, const QString &caption)
{
    Prompt::message(this, message, caption, Prompt::Icon::Error);
    m_scan->clear();
    m_scan->setFocus();
}

void Tlingyong::lookUp()
{
    std::optional<LoanerStore::SparePhone> phone;
    try {
        phone = LoanerStore::phone(m_scan->text());
    } catch (const Failure &error) {
        Prompt::message(this, error.message(), ProgramTitle::name(), Prompt::Icon::None);
        return;
    }
    // A serial not in the stock and one already lent are refused with different captions; only a
    // free phone reaches showPhone().
    if (!phone) {
        refuseScan(QStringLiteral("此串码不存在！"), hint);
        return;
    }
    if (phone->lent) {
        refuseScan(QStringLiteral("此串码的手机已经领用！"), systemHint);
        return;
    }
    showPhone(*phone);
}

void Tlingyong::showPhone(const LoanerStore::SparePhone &phone)
{
    // The scan box shows the serial too, so after a pick from the search list it shows what was
    // picked.
    m_scan->setText(phone.serial);
    m_serial->setText(phone.serial);
    m_brand->setText(phone.brand);
    m_model->setText(phone.model);
    m_colour->setText(phone.colour);
    m_accessories->setText(phone.accessories);
    // Focus goes to the customer's name, the first of the loan entries.
    m_customer->setFocus();
}

void Tlingyong::searchFree(LoanerStore::PhoneField field)
{
    // int(field) indexes this list, so Brand must be 0, Model 1, Colour 2 and Accessories 3 for
    // the right box to be searched.
    QLineEdit *box = QList<QLineEdit *>{m_brand, m_model, m_colour, m_accessories}.at(int(field));
    emptyFieldsBut(box);
    const LoanerStore::ListQuery query = LoanerStore::freePhones(field, box->text());
    try {
        m_result->setQuery(query.statement, query.values);
    } catch (const Failure &error) {
        Prompt::message(this, error.message(), ProgramTitle::name(), Prompt::Icon::None);
        return;
    }
    // The panel is raised above the form and the list takes the focus, so arrow keys and Enter
    // work on the results at once.
    m_resultPanel->show();
    m_resultPanel->raise();
    m_result->setFocus();
}

void Tlingyong::pickResult()
{
    // An empty result has no current row, so the panel just closes.
    if (m_result->currentRow() < 0) {
        m_resultPanel->hide();
        return;
    }
    std::optional<LoanerStore::SparePhone> phone;
    try {
        // The phone is read again by the chosen row's serial, so the form shows the stock's
        // record; the list's shown columns lack the accessories.
        phone = LoanerStore::phone(Sql::text(m_result->currentValue(QStringLiteral("串码"))));
    } catch (const Failure &error) {
        Prompt::message(this, error.message(), ProgramTitle::name(), Prompt::Icon::None);
        return;
    }
    // A failing read keeps the panel open; once the read returns, the panel closes whether or not
    // the phone was found.
    m_resultPanel->hide();
    if (!phone) {
        refuseScan(QStringLiteral("此串码不存在！"), hint);
        return;
    }
    showPhone(*phone);
}

void Tlingyong::confirm()
{
    // An empty serial means neither lookUp() nor pickResult() has shown a phone, since the box is
    // read-only.
    if (m_serial->text().isEmpty()) {
        Prompt::message(this, QStringLiteral("备用手机串码不能为空！"), hint, Prompt::Icon::Error);
        m_scan->setFocus();
        return;
    }
    if (m_customer->text().isEmpty()) {
        Prompt::message(this, QStringLiteral("顾客姓名不能为空！"), hint, Prompt::Icon::Error);
        m_customer->setFocus();
        return;
    }
    // The spare phone's serial comes from the stock; the faulty phone's is typed here.
    if (!ImeiMark::confirm(this, m_faultySerial))
        return;
    LoanerStore::Loan loan;
    loan.customer = m_customer->text();
    loan.faultySerial = m_faultySerial->text();
    loan.faultyModel = m_faultyModel->currentText();
    loan.remark = m_remark->text();
    loan.date = m_date->date();
    // The phone's fields are taken from the boxes as they stand; brand, model, colour and
    // accessories stay editable after the lookup.
    loan.phone = {m_serial->text(), m_brand->text(), m_model->text(), m_colour->text(), m_accessories->text()};
    try {
        LoanerStore::lend(loan);
    } catch (const Failure &error) {
        // A failed loan keeps every entry, so the clerk can try again.
        Prompt::message(this, error.message(), ProgramTitle::name(), Prompt::Icon::None);
        return;
    }
    Prompt::message(this, QStringLiteral("备用手机领用录入成功！"), systemHint, Prompt::Icon::Question);
    reset();
}
