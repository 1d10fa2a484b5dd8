/*
 * Describes the two serial indexes as SubstringIndex values, each built once on first call and
 * returned by reference: one over 串码 and 新串码 of 流水记录, one over 备用机串码 of 领用记录.
 */
#include "serialindex.h"

namespace SerialIndex {

const SubstringIndex &records()
{
    static const SubstringIndex index{QStringLiteral("流水记录"), QStringLiteral("串码索引"), QStringLiteral("rowid"),
                                      {QStringLiteral("串码"), QStringLiteral("新串码")}};
    return index;
}

const SubstringIndex &loans()
{
    static const SubstringIndex index{QStringLiteral("领用记录"), QStringLiteral("领用记录_串码索引"), QStringLiteral("序号"),
                                      {QStringLiteral("备用机串码")}};
    return index;
}

} // namespace SerialIndex
