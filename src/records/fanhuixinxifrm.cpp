/*
 * Builds the return-details dialog: a date, a waybill and a remark in a form, with the controls
 * chained through EnterChain in form order ending at 确定. Only 确定 sets the confirmed flag before
 * accepting. Each showing clears the fields and the flag, so the caller checks confirmed() and
 * reads the values after exec returns.
 */
#include "fanhuixinxifrm.h"

#include "widgets/enterchain.h"
#include "widgets/formhelpers.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

Tfanhuixinxi::Tfanhuixinxi(QWidget *parent)
    : EntryDialog(parent),
      m_date(Form::datePicker(QStringLiteral("DateTimePicker1"), this)),
      m_waybill(new QLineEdit(this)),
      m_remark(new QLineEdit(this)),
      m_confirm(new QPushButton(QStringLiteral("确定"), this)),
      m_quit(new QPushButton(QStringLiteral("退出"), this))
{
    setObjectName(QStringLiteral("fanhuixinxi"));
    setWindowTitle(QStringLiteral("返回详细信息"));
    // A title bar with a close button only, without minimize or maximize.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    m_waybill->setObjectName(QStringLiteral("Edit1"));
    m_remark->setObjectName(QStringLiteral("Edit2"));
    m_confirm->setObjectName(QStringLiteral("BitBtn1"));
    m_quit->setObjectName(QStringLiteral("BitBtn2"));
    // Screen readers announce each button by its caption.
    for (QPushButton *button : {m_confirm, m_quit})
        button->setAccessibleName(button->text());

    auto *form = new QFormLayout;
    Form::addRows(form, this,
                  {{m_date, QStringLiteral("日期")},
                   {m_waybill, QStringLiteral("快递单号")},
                   {m_remark, QStringLiteral("备注")}});
    Form::stack(this, {form, Form::buttonRow({m_confirm, m_quit})});
    setMinimumWidth(360);

    new EnterChain({m_date, m_waybill, m_remark, m_confirm}, this);
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        // Set before accept so the flag is in place when exec returns; 退出 or the close button
        // rejects and leaves it false.
        m_confirmed = true;
        accept();
    });
    connect(m_quit, &QPushButton::clicked, this, &QDialog::reject);
}

QDate Tfanhuixinxi::date() const { return m_date->date(); }
QString Tfanhuixinxi::waybill() const { return m_waybill->text(); }
QString Tfanhuixinxi::remark() const { return m_remark->text(); }

void Tfanhuixinxi::showEvent(QShowEvent *event)
{
    EntryDialog::showEvent(event);
    Form::centreOnScreen(this);
    // Cleared on every showing; the date goes back to today and the text fields are emptied.
    m_confirmed = false;
    m_date->setDate(QDate::currentDate());
    m_waybill->clear();
    m_remark->clear();
    m_date->setFocus();
}
