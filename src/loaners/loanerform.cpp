/*
 * Small factories for the loaner windows. Each builds a widget owned by `parent`, sets the names
 * the header describes, and returns it for the caller to place in a layout.
 */
#include "loanerform.h"

#include "widgets/formhelpers.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLayout>
#include <QPushButton>

namespace LoanerForm {

QPushButton *button(const char *name, const QString &text, QWidget *parent)
{
    auto *created = new QPushButton(text, parent);
    created->setObjectName(QString::fromLatin1(name));
    created->setAccessibleName(text);
    created->setAutoDefault(true);
    return created;
}

QGroupBox *frame(const QString &title, QLayout *layout, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    box->setLayout(layout);
    if (!title.isEmpty())
        box->setAccessibleName(title);
    return box;
}

QDateEdit *datePicker(const char *name, QWidget *parent)
{
    QDateEdit *picker = Form::datePicker(QString::fromLatin1(name), parent);
    // The date is today when the picker is built, so a window that stays open past midnight keeps
    // the older date unless it sets the date again.
    picker->setDate(QDate::currentDate());
    return picker;
}

} // namespace LoanerForm
