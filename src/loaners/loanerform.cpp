#include "loanerform.h"

#include "platform/dateformat.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLayout>
#include <QPushButton>

namespace LoanerForm {

QString programTitle() { return QStringLiteral("手机厂Brenvik"); }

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
    auto *picker = new QDateEdit(QDate::currentDate(), parent);
    picker->setObjectName(QString::fromLatin1(name));
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(DateFormat::pattern());
    return picker;
}

} // namespace LoanerForm
