#pragma once
// The keys a price box takes: digits, the point and the minus sign, in their plain and
// full-width forms (a Chinese input method types the latter). Whether the text is a price
// is decided by Sql::userNumber when it is used.

class QLineEdit;

namespace PriceEdit {

void acceptPriceKeys(QLineEdit *edit);

} // namespace PriceEdit
