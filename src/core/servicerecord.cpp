/*
 * Turns the static fields table into lookups and grid columns. Every helper resolves a name
 * through known(), which reads kind, headings and widths from the one Field entry. column() gives
 * the plain grid column, recordColumn() adds the record-grid heading, and listColumn() adds the
 * list heading, width and number alignment. The history and batch grids both walk historyFields()
 * in its own order, which differs from table order, and finish in withTotals().
 */
#include "servicerecord.h"

namespace ServiceRecord {
namespace {

QString textOf(const char *text) { return QString::fromUtf8(text); }

// Q_ASSERT_X only fires in debug builds; elsewhere an unknown name falls back to fields[0] (编号),
// so its kind and widths are used instead.
const Field &known(const QString &name)
{
    const Field *found = field(name);
    Q_ASSERT_X(found, "ServiceRecord", "no such column of 流水记录");
    return found ? *found : fields[0];
}

GridColumn recordColumn(const QString &name)
{
    const char *heading = known(name).heading;
    // With no record heading the name stays the title; for example, 已检测 is titled 已维修领机 and 型号
    // stays 型号.
    return heading ? column(name).titled(textOf(heading)) : column(name);
}

// Shared by historyFields() and batchColumns(), so the history lists the waybill and the batch
// grid drops exactly that entry.
const QString Waybill = QStringLiteral("快递单号");

} // namespace

const Field *field(const QString &name)
{
    // Linear search comparing the UTF-8 decoded name; the pointer returned points into the
    // constexpr fields array and stays valid for the whole run.
    for (const Field &column : fields) {
        if (name == textOf(column.name))
            return &column;
    }
    return nullptr;
}

QString columnList(const QStringList &names) { return names.join(QStringLiteral(", ")); }

GridColumn column(const QString &name) { return GridColumn(name, known(name).kind); }

GridColumn listColumn(const QString &name)
{
    const Field &definition = known(name);
    GridColumn shown = column(name).sized(definition.listWidth);
    if (definition.listHeading)
        shown = shown.titled(textOf(definition.listHeading));
    // Only Number fields are right-aligned; for example, 价格 shows at width 65 under its own name,
    // aligned right.
    if (definition.kind == GridColumn::Number)
        shown = shown.aligned(Qt::AlignRight | Qt::AlignVCenter);
    return shown;
}

QList<GridColumn> listColumns(const QStringList &names)
{
    QList<GridColumn> columns;
    for (const QString &name : names)
        columns << listColumn(name);
    return columns;
}

QStringList historyFields()
{
    static const QStringList names = {
        QStringLiteral("编号"),       QStringLiteral("串码"),       QStringLiteral("型号"),
        QStringLiteral("配件"),       QStringLiteral("颜色"),       QStringLiteral("价格"),
        QStringLiteral("顾客名称"),   QStringLiteral("电话"),       QStringLiteral("故障现象"),
        QStringLiteral("处理意见"),   QStringLiteral("客户要求"),   QStringLiteral("客户发货日期"),
        QStringLiteral("接机日期"),   QStringLiteral("接机经手人"), QStringLiteral("接机备注"),
        QStringLiteral("已检测"),     QStringLiteral("维修价格"),   QStringLiteral("检测日期"),
        QStringLiteral("检测经手人"), QStringLiteral("检测备注"),   QStringLiteral("已维修"),
        QStringLiteral("退货"),       QStringLiteral("维修工程师"), QStringLiteral("维修日期"),
        QStringLiteral("维修经手人"), QStringLiteral("维修备注"),   QStringLiteral("已换机"),
        QStringLiteral("新串码"),     QStringLiteral("新型号"),     QStringLiteral("新颜色"),
        QStringLiteral("新配件"),     QStringLiteral("新价格"),     QStringLiteral("已返回"),
        QStringLiteral("返回日期"),   Waybill,                      QStringLiteral("返回经手人"),
        QStringLiteral("返回备注"),
    };
    return names;
}

QList<GridColumn> historyColumns()
{
    QList<GridColumn> columns;
    for (const QString &name : historyFields())
        columns << recordColumn(name).sized(known(name).historyWidth).aligned(Qt::AlignCenter);
    return withTotals(columns);
}

QList<GridColumn> batchColumns()
{
    QList<GridColumn> columns;
    for (const QString &name : historyFields()) {
        // Besides dropping the waybill, these columns keep column()'s default width and alignment,
        // unlike the history grid.
        if (name != Waybill)
            columns << recordColumn(name);
    }
    return withTotals(columns);
}

QList<GridColumn> withTotals(QList<GridColumn> columns)
{
    // Matched by field name, so a grid lacking one of these columns simply gets no footer there.
    // In historyFields() order, 串码 precedes 型号 and 已检测 precedes 维修价格, so each label sits directly
    // left of its count or sum.
    for (GridColumn &column : columns) {
        if (column.field == QStringLiteral("串码"))
            column = column.footerLabel(QStringLiteral("合计数量"));
        else if (column.field == QStringLiteral("型号"))
            column = column.footerCount();
        else if (column.field == QStringLiteral("已检测"))
            column = column.footerLabel(QStringLiteral("合计维修价格"));
        else if (column.field == QStringLiteral("维修价格"))
            column = column.footerSum();
    }
    return columns;
}

} // namespace ServiceRecord
