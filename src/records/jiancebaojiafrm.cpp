/*
 * Builds the "检测报价" dialog from three line edits, which setQuote fills and quote() reads back as
 * they stand. An event filter on each edit catches Enter and moves the focus from the fault to the
 * opinion to the price, and then calls confirm. confirm refuses an empty or unreadable price and
 * rewrites a good one as a plain number. Only then does it set m_confirmed and accept. showEvent
 * clears m_confirmed on every showing, so confirmed() after exec tells only how that showing
 * ended.
 */
#include "jiancebaojiafrm.h"

#include "widgets/formhelpers.h"
#include "sql/gridcolumn.h"
#include "widgets/priceedit.h"
#include "widgets/prompt.h"
#include "sql/sql.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

Tjiancebaojia::Tjiancebaojia(QWidget *parent)
    : EntryDialog(parent),
      m_fault(new QLineEdit(this)),
      m_opinion(new QLineEdit(this)),
      m_price(new QLineEdit(this)),
      m_confirm(new QPushButton(QStringLiteral("确定"), this)),
      m_quit(new QPushButton(QStringLiteral("退出"), this))
{
    setObjectName(QStringLiteral("jiancebaojia"));
    setWindowTitle(QStringLiteral("检测报价"));

    m_fault->setObjectName(QStringLiteral("Edit1"));
    m_opinion->setObjectName(QStringLiteral("Edit2"));
    m_price->setObjectName(QStringLiteral("Edit3"));
    PriceEdit::acceptPriceKeys(m_price);
    m_confirm->setObjectName(QStringLiteral("BitBtn1"));
    m_quit->setObjectName(QStringLiteral("BitBtn2"));

    auto *priceRow = new QHBoxLayout;
    priceRow->addWidget(m_price);
    priceRow->addWidget(new QLabel(QStringLiteral("元"), this));
    auto *form = new QFormLayout;
    Form::addRows(form, this,
                  {{m_fault, QStringLiteral("故障现象")},
                   {m_opinion, QStringLiteral("处理意见")}});
    form->addRow(Form::captionFor(m_price, QStringLiteral("维修价格"), this), priceRow);
    Form::stack(this, {form, Form::buttonRow({m_confirm, m_quit})});
    setMinimumWidth(380);

    // Without these filters Enter would stay inside the line edits and never reach eventFilter's
    // focus walk.
    for (QLineEdit *edit : {m_fault, m_opinion, m_price})
        edit->installEventFilter(this);
    connect(m_confirm, &QPushButton::clicked, this, &Tjiancebaojia::confirm);
    connect(m_quit, &QPushButton::clicked, this, &QDialog::reject);
}

void Tjiancebaojia::setQuote(const Quote &quote)
{
    m_fault->setText(quote.fault);
    m_opinion->setText(quote.opinion);
    m_price->setText(quote.price);
}

Tjiancebaojia::Quote Tjiancebaojia::quote() const
{
    return {m_fault->text(), m_opinion->text(), m_price->text()};
}

void Tjiancebaojia::showEvent(QShowEvent *event)
{
    EntryDialog::showEvent(event);
    Form::centreOnScreen(this);
    // Cleared on each showing so that a "确定" from an earlier showing of the same dialog does not
    // read as a confirm now.
    m_confirmed = false;
    m_fault->setFocus();
}

bool Tjiancebaojia::eventFilter(QObject *watched, QEvent *event)
{
    if (Form::isEnterKey(event)) {
        if (watched == m_fault) {
            m_opinion->setFocus();
            return true;
        }
        if (watched == m_opinion) {
            m_price->setFocus();
            return true;
        }
        if (watched == m_price) {
            confirm();
            return true;
        }
    }
    // Other keys, and Enter on any other widget, go on to EntryDialog unchanged.
    return EntryDialog::eventFilter(watched, event);
}

void Tjiancebaojia::confirm()
{
    // The empty case is caught first, with its own message, before the text is parsed as a number.
    if (m_price->text().isEmpty()) {
        Prompt::message(this, QStringLiteral("请填写维修金额！"), QStringLiteral("提示"), Prompt::Icon::Error);
        m_price->setFocus();
        return;
    }
    // A price the save would refuse is refused here, where it can be corrected; a good one
    // goes on as the list shows numbers ("１２．５" as 12.5).
    try {
        m_price->setText(GridColumn::numberText(Sql::userNumber(m_price->text(), QStringLiteral("维修价格"))));
    } catch (const Failure &error) {
        Prompt::message(this, error.message(), QStringLiteral("提示"), Prompt::Icon::Error);
        m_price->setFocus();
        return;
    }
    // Set before accept() so that confirmed() already reads true when the caller's exec returns.
    m_confirmed = true;
    accept();
}
