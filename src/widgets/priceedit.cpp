#include "priceedit.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace PriceEdit {

void acceptPriceKeys(QLineEdit *edit)
{
    // U+FF10 to U+FF19 the full-width digits, U+FF0E the full-width point, U+FF0D the
    // full-width minus.
    static const QRegularExpression keys(QStringLiteral("[0-9.\\-\\x{FF10}-\\x{FF19}\\x{FF0E}\\x{FF0D}]*"));
    edit->setValidator(new QRegularExpressionValidator(keys, edit));
}

} // namespace PriceEdit
