#pragma once
// The values the drop-downs offer: the distinct non-empty values stored in a column of
// 流水记录, in order.

#include <QString>
#include <QStringList>

namespace RecordValues {

// Only the columns that drop-downs offer are allowed; any other name gives an empty list.
QStringList distinct(const QString &column);

} // namespace RecordValues
