/*
 * Adds spare phones to the loaner stock, deletes them, and lists and searches the stock. The first
 * show runs prepare(), which empties the entries, fills the search-field choices from LoanerStore
 * and loads the whole stock. A serial is checked against the stock when the clerk leaves its box
 * and again at saving. A save that passes ImeiMark::confirm() calls LoanerStore::addPhone(),
 * resets the form and reloads the list. m_checking stops the refusal's own prompt and focus moves
 * from starting a second check.
 */
#include "beiyongshoujifrm.h"

#include "loanerform.h"
#include "loaners/store/loanerstore.h"
#include "widgets/generalerror.h"
#include "base/programtitle.h"
#include "grid/datagrid.h"
#include "widgets/enterchain.h"
#include "widgets/formhelpers.h"
#include "widgets/imeimark.h"
#include "widgets/prompt.h"
#include "widgets/refreshingcombobox.h"
#include "widgets/unsavedwork.h"
#include "sql/sql.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString hint = QStringLiteral("提示");

// A drop-down whose choices come from the LoanerStore function `source`; prepare() and resetForm()
// empty all four of them with clearAll().
RefreshingComboBox *dropDown(const char *name, RefreshingComboBox::Source source, QWidget *parent)
{
    auto *box = new RefreshingComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setSource(std::move(source));
    box->setMinimumWidth(150);
    return box;
}

// The stock list's columns in display order. The footer row puts its label under the serial column
// and a count under the brand column next to it.
QList<GridColumn> stockColumns()
{
    return {
        GridColumn(QStringLiteral("串码"))
            .sized(160)
            .footerLabel(QStringLiteral("合计数量"))
            .footerAligned(Qt::AlignRight | Qt::AlignVCenter),
        GridColumn(QStringLiteral("品牌")).sized(100).footerCount(),
        GridColumn(QStringLiteral("型号")).sized(120),
        GridColumn(QStringLiteral("颜色")).sized(80),
        GridColumn(QStringLiteral("配件")).sized(160),
        GridColumn(QStringLiteral("领用"), GridColumn::YesNo).sized(50).aligned(Qt::AlignCenter),
        GridColumn(QStringLiteral("顾客姓名")).sized(120),
        GridColumn(QStringLiteral("领用日期"), GridColumn::Date).sized(100),
    };
}

} // namespace

Tbeiyongshouji::Tbeiyongshouji(QWidget *parent)
    : QWidget(parent),
      m_serial(new QLineEdit(this)),
      m_brand(dropDown("ComboBox1", &LoanerStore::brands, this)),
      m_model(dropDown("ComboBox2", &LoanerStore::models, this)),
      m_colour(dropDown("ComboBox4", &LoanerStore::colours, this)),
      m_accessories(dropDown("ComboBox5", &LoanerStore::accessories, this)),
      m_save(LoanerForm::button("BitBtn1", QStringLiteral("保存"), this)),
      m_delete(LoanerForm::button("BitBtn3", QStringLiteral("删除"), this)),
      m_quit(LoanerForm::button("BitBtn4", QStringLiteral("退出"), this)),
      m_searchField(new QComboBox(this)),
      m_searchText(new QLineEdit(this)),
      m_grid(new DataGrid(this))
{
    setObjectName(QStringLiteral("beiyongshouji"));
    setWindowTitle(QStringLiteral("备用手机档案管理"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint
                   | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    m_serial->setObjectName(QStringLiteral("Edit1"));
    m_serial->setMinimumWidth(180);
    ImeiMark::watch(m_serial);
    m_searchField->setObjectName(QStringLiteral("ComboBox3"));
    // Editable with NoInsert: a typed name is not added to the choices, but it still reaches
    // search() as the current text, so search() must cope with a field LoanerStore cannot search.
    m_searchField->setEditable(true);
    m_searchField->setInsertPolicy(QComboBox::NoInsert);
    m_searchField->setMinimumContentsLength(6);
    m_searchText->setObjectName(QStringLiteral("Edit7"));
    m_searchText->setMinimumWidth(200);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->view()->setObjectName(QStringLiteral("DBGridEh1View"));
    m_grid->setColumns(stockColumns());

    auto *listLayout = new QVBoxLayout;
    listLayout->addWidget(m_grid);
    QGroupBox *listFrame = LoanerForm::frame(QStringLiteral("备用手机列表"), listLayout, this);
    m_grid->setAccessibleName(listFrame->title());

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_save);
    buttons->addWidget(m_delete);
    buttons->addWidget(m_quit);
    buttons->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(createEntries());
    top->addLayout(buttons);
    top->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(createSearch());
    layout->addWidget(listFrame, 1);
    resize(1000, 600);

    new EnterChain({m_serial, m_brand, m_model, m_colour, m_accessories, m_save}, this);
    // Focus-outs of the serial box come to eventFilter(), which runs the duplicate check.
    m_serial->installEventFilter(this);
    connect(m_save, &QPushButton::clicked, this, &Tbeiyongshouji::save);
    connect(m_delete, &QPushButton::clicked, this, &Tbeiyongshouji::deleteSelected);
    connect(m_quit, &QPushButton::clicked, this, [this] { Form::closeWithFrame(this); });
    connect(m_searchText, &QLineEdit::textChanged, this, &Tbeiyongshouji::search);
}

QWidget *Tbeiyongshouji::createEntries()
{
    auto *grid = new QGridLayout;
    grid->addWidget(Form::captionFor(m_serial, QStringLiteral("串码"), this), 0, 0);
    grid->addWidget(m_serial, 0, 1);
    grid->addWidget(Form::captionFor(m_brand, QStringLiteral("品牌"), this), 0, 2);
    grid->addWidget(m_brand, 0, 3);
    grid->addWidget(Form::captionFor(m_model, QStringLiteral("型号"), this), 0, 4);
    grid->addWidget(m_model, 0, 5);
    grid->addWidget(Form::captionFor(m_colour, QStringLiteral("颜色"), this), 1, 2);
    grid->addWidget(m_colour, 1, 3);
    grid->addWidget(Form::captionFor(m_accessories, QStringLiteral("配件"), this), 1, 4);
    grid->addWidget(m_accessories, 1, 5);
    return LoanerForm::frame(QString(), grid, this);
}

QWidget *Tbeiyongshouji::createSearch()
{
    m_searchField->setAccessibleName(QStringLiteral("检索的项目"));
    auto *row = new QHBoxLayout;
    row->addWidget(m_searchField);
    row->addWidget(Form::captionFor(m_searchText, QStringLiteral("包含"), this));
    row->addWidget(m_searchText);
    row->addStretch();
    return LoanerForm::frame(QStringLiteral("快速检索"), row, this);
}

void Tbeiyongshouji::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show prepares the form, so hiding and showing the window again keeps the
    // entries, the search and the list.
    if (!m_prepared) {
        m_prepared = true;
        prepare();
    }
}

void Tbeiyongshouji::prepare()
{
    for (RefreshingComboBox *box : {m_brand, m_model, m_colour, m_accessories})
        box->clearAll();
    m_serial->clear();
    {
        // Blocked so that emptying the text does not run search() before the search fields below
        // are filled; showAll() loads the list instead.
        const QSignalBlocker blocker(m_searchText);
        m_searchText->clear();
    }
    m_searchField->clear();
    m_searchField->addItems(LoanerStore::stockSearchFields());
    m_searchField->setCurrentIndex(0);
    showAll();
    m_serial->setFocus();
}

void Tbeiyongshouji::showAll()
{
    const LoanerStore::ListQuery query = LoanerStore::stock();
    load(query.statement, query.values);
}

void Tbeiyongshouji::load(const QString &statement, const QVariantList &values)
{
    // Every listing goes through here, so a statement that fails is shown to the clerk instead of
    // escaping the slot.
    try {
        m_grid->setQuery(statement, values);
    } catch (const Failure &error) {
        GeneralError::show(this, error.message());
    }
}

bool Tbeiyongshouji::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving for another window or a menu is no leaving of the box: a message box of its
    // own would otherwise set off the check again.
    if (watched == m_serial && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            checkSerialOnLeaving();
    }
    return QWidget::eventFilter(watched, event);
}

void Tbeiyongshouji::checkSerialOnLeaving()
{
    // An empty box is not checked: leaving it blank is allowed until save(), and refuseSerial()
    // itself leaves it empty.
    if (m_checking || m_serial->text().isEmpty())
        return;
    try {
        if (LoanerStore::serialExists(m_serial->text()))
            refuseSerial(QStringLiteral("此串号已经存在！"));
    } catch (const Failure &error) {
        GeneralError::show(this, error.message());
    }
}

void Tbeiyongshouji::refuseSerial(const QString &message)
{
    // Set across the prompt and the focus moves after it, so any focus-out they cause returns
    // early from checkSerialOnLeaving().
    m_checking = true;
    Prompt::message(this, message, hint, Prompt::Icon::Error);
    m_serial->clear();
    m_serial->setFocus();
    m_checking = false;
}

void Tbeiyongshouji::save()
{
    const QString serial = m_serial->text();
    if (serial.isEmpty()) {
        Prompt::message(this, QStringLiteral("串码不能为空!"), QStringLiteral("系统提示"), Prompt::Icon::Question);
        m_serial->setFocus();
        return;
    }
    try {
        // Checked again here because the focus-out check is skipped when the clerk leaves the box
        // for another window or a popup.
        if (LoanerStore::serialExists(serial)) {
            refuseSerial(QStringLiteral("此串码已经存在！"));
            return;
        }
        if (!ImeiMark::confirm(this, m_serial))
            return;
        // The drop-downs give their current text, which may be empty; only the serial is required.
        LoanerStore::addPhone({serial, m_brand->currentText(), m_model->currentText(), m_colour->currentText(),
                               m_accessories->currentText()});
    } catch (const Failure &error) {
        Prompt::message(this, error.message(), ProgramTitle::name(), Prompt::Icon::None);
        return;
    }
    Prompt::message(this, QStringLiteral("新增备用手机成功！"), hint, Prompt::Icon::Information);
    // The form is emptied and the list reloaded only after the save has succeeded, so the new
    // phone shows up; a failure keeps everything typed.
    resetForm();
    showAll();
}

void Tbeiyongshouji::closeEvent(QCloseEvent *event)
{
    // A save empties the boxes: what they hold is typed and not saved.
    bool typed = !m_serial->text().isEmpty();
    for (const RefreshingComboBox *box : {m_brand, m_model, m_colour, m_accessories})
        typed = typed || !box->currentText().isEmpty();
    // Only the serial and the four drop-downs count as typed; the search box does not.
    if (UnsavedWork::mayClose(this, event, typed ? QStringLiteral("新备用手机的资料还没有保存") : QString()))
        QWidget::closeEvent(event);
}

void Tbeiyongshouji::resetForm()
{
    // The search field goes back to the first choice before the text is cleared. Clearing emits
    // textChanged, so search() runs with that field and an empty text, not with a name the clerk
    // may have typed.
    m_searchField->setCurrentIndex(0);
    m_serial->clear();
    m_searchText->clear();
    for (RefreshingComboBox *box : {m_brand, m_model, m_colour, m_accessories})
        box->clearAll();
    m_serial->setFocus();
}

void Tbeiyongshouji::deleteSelected()
{
    const int row = m_grid->currentRow();
    if (row < 0)
        return;
    // Any answer but Ok deletes nothing.
    if (Prompt::message(this, QStringLiteral("确实删除备用手机？该操作不可恢复！请谨慎操作！"), hint,
                        Prompt::Icon::Question, Prompt::Buttons::OkCancel)
        != Prompt::Answer::Ok)
        return;
    try {
        // The phone is found by the serial in the current row, not by the row number.
        LoanerStore::deletePhone(Sql::text(m_grid->currentValue(QStringLiteral("串码"))));
        m_grid->refresh();
        // The cursor keeps its position, clamped to the new end: deleting row 9, the last of 10,
        // leaves 9 rows, so qMin(9, 8) selects row 8, the new last row.
        if (const int rows = m_grid->rowCount(); rows > 0)
            m_grid->setCurrentRow(qMin(row, rows - 1));
    } catch (const Failure &error) {
        GeneralError::show(this, error.message());
        return;
    }
    Prompt::message(this, QStringLiteral("删除成功！"), hint, Prompt::Icon::Information);
}

void Tbeiyongshouji::search()
{
    const QString field = m_searchField->currentText();
    // searchStock() gives nothing for a field it cannot search; the box is editable, so the clerk
    // can type any name. The list is then emptied with noStock(), and the clerk is asked to pick a
    // field from the choices.
    if (const auto query = LoanerStore::searchStock(field, m_searchText->text())) {
        load(query->statement, query->values);
        return;
    }
    const LoanerStore::ListQuery none = LoanerStore::noStock();
    load(none.statement, none.values);
    Prompt::message(this, QStringLiteral("“%1”不能用于检索，请从下拉列表中选择检索的项目！").arg(field), hint,
                    Prompt::Icon::Error);
}
