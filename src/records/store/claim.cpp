/*
 * Builds the two refusal texts for records another desk changed, and throws the first as a Refusal
 * when an update did not change exactly one record.
 */
#include "claim.h"

#include "base/failure.h"

namespace Claim {

QString handledAlready(const QString &number)
{
    return QStringLiteral("单据编号%1的手机已经处理过，请刷新显示全部数据后再操作！\n"
                          "（它在本窗口读取列表之后已被处理，可能是其他服务台；本次操作没有保存。）")
        .arg(number);
}

QString changedMeanwhile(const QString &number)
{
    return QStringLiteral("单据编号%1的记录在本窗口读取之后已被修改（可能是其他服务台），本次修改没有保存。"
                          "列表将重新读取，请核对后再修改。")
        .arg(number);
}

void require(const QSqlQuery &update, const QString &number)
{
    if (update.numRowsAffected() != 1)
        throw Refusal(handledAlready(number));
}

} // namespace Claim
