/*
 * Gives out record and batch numbers as the largest stored value plus one, under a lock that the
 * SQL dialect may supply.
 */
#include "recordnumber.h"

#include "sql/dialect.h"
#include "sql/sql.h"

#include <limits>

namespace RecordNumber {

QString after(const QString &maximum)
{
    const QString base = (maximum.isEmpty() || maximum == QLatin1String(" "))
                             ? QStringLiteral("0000000000")
                             : maximum.left(10);
    bool ok = false;
    const qint64 value = base.toLongLong(&ok);
    if (!ok || value < 0 || value >= std::numeric_limits<qint32>::max())
        throw Refusal(QStringLiteral("“%1”不是有效的单据编号").arg(base));
    // Only the first ten characters count: "0000000041xyz" gives 41 and then "0000000042";
    // 2147483647 or more is refused, so the result never exceeds ten digits.
    return QStringLiteral("%1").arg(value + 1, 10, 10, QLatin1Char('0'));
}

void takeNumbering()
{
    const QString lock = Sql::dialect().numberingLock();
    if (!lock.isEmpty())
        Sql::exec(lock);
}

QString nextRecord()
{
    return after(Sql::text(Sql::scalar(QStringLiteral("select max(编号) as 最大编号 from 流水记录"))));
}

QString nextBatch()
{
    return after(Sql::text(Sql::scalar(QStringLiteral("select max(编号1) as 最大编号1 from 流水记录"))));
}

} // namespace RecordNumber
