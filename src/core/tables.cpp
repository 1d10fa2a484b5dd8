/*
 * Builds the seven table definitions once and turns them into SQL through a Dialect. 流水记录 is
 * derived from ServiceRecord::fields, and 临时 copies those columns without the key and adds a line
 * number and desk. createStatement emits only the columns of version 0, and addedColumns emits
 * ALTER TABLE ADD COLUMN for those of a given version. Running one create and then every version's
 * additions therefore yields the same columns as any upgrade path.
 */
#include "tables.h"

#include "servicerecord.h"

namespace Tables {
namespace {

using Type = ColumnType;

ColumnType storedAs(GridColumn::Kind kind)
{
    // Number is stored as Money; Text and any value outside the four kinds both reach the final
    // return and are stored as Text.
    switch (kind) {
    case GridColumn::Number:
        return Type::Money;
    case GridColumn::YesNo:
        return Type::YesNo;
    case GridColumn::Date:
        return Type::Date;
    case GridColumn::Text:
        break;
    }
    return Type::Text;
}

QList<Column> serviceRecordColumns()
{
    QList<Column> columns;
    for (const ServiceRecord::Field &field : ServiceRecord::fields) {
        const QString name = QString::fromUtf8(field.name);
        // Only 编号 becomes the natural key (NOT NULL UNIQUE); every column keeps the field's since.
        columns.append({name, storedAs(field.kind), field.since, name == QStringLiteral("编号")});
    }
    return columns;
}

// 临时 and 装箱单 are filled by a batch and read back in the order it wrote them.
Column lineNumber() { return {QStringLiteral("行号"), Type::Counter, 8}; }
// Desks sharing a server each fill and read their own rows of them.
Column desk() { return {QStringLiteral("服务台"), Type::Text, 9}; }

QList<Column> scratchColumns()
{
    QList<Column> columns = serviceRecordColumns();
    // The key is cleared, so 编号 in 临时 carries no NOT NULL UNIQUE constraint and may repeat. 行号 and
    // 服务台 then arrive through addedColumns at versions 8 and 9.
    for (Column &column : columns)
        column.unique = false;
    return columns << lineNumber() << desk();
}

QList<Column> textColumns(std::initializer_list<const char *> names, Type type = Type::Text)
{
    QList<Column> columns;
    // Each column gets since 0 and no key, so it is part of the create statement.
    for (const char *name : names)
        columns.append({QString::fromUtf8(name), type});
    return columns;
}

QList<Table> makeTables()
{
    const QList<Column> packingList =
        textColumns({"串码", "型号", "配件", "颜色", "顾客名称", "客户要求"})
        << Column{QStringLiteral("客户发货日期"), Type::Date}
        << textColumns({"处理意见", "维修工程师", "新串码"}) << lineNumber() << desk();
    const QList<Column> loanerStock = QList<Column>{{QStringLiteral("串码"), Type::Text, 0, true}}
        << textColumns({"品牌", "型号", "颜色", "配件"}) << Column{QStringLiteral("领用"), Type::YesNo}
        << Column{QStringLiteral("顾客姓名"), Type::Text} << Column{QStringLiteral("领用日期"), Type::Date};
    const QList<Column> loans = QList<Column>{{QStringLiteral("序号"), Type::Identity}}
        << textColumns({"顾客", "故障机串码", "故障机型号", "说明"}) << Column{QStringLiteral("领用日期"), Type::Date}
        << textColumns({"备用机串码", "备用机品牌", "备用机型号", "备用机颜色", "备用机配件"})
        << Column{QStringLiteral("已返还"), Type::YesNo} << Column{QStringLiteral("返还日期"), Type::Date}
        << Column{QStringLiteral("返还说明"), Type::Text};
    // Operators are listed in the order they were added.
    const QList<Column> operators = QList<Column>{{QStringLiteral("操作员"), Type::Text, 0, true}}
        << textColumns({"姓名", "密码"}) << Column{QStringLiteral("序号"), Type::Counter, 8};
    const QList<Column> permissions = QList<Column>{{QStringLiteral("xuhao"), Type::Sequence}}
        << textColumns({"bianhao", "quanxianming"});
    // This order is the creation order, and addedColumns follows it. 备用机库 is keyed by 串码, 操作员 by
    // 操作员.
    return {
        {QString::fromUtf8(ServiceRecord::TableName), serviceRecordColumns()},
        {QStringLiteral("临时"), scratchColumns()},
        {QStringLiteral("装箱单"), packingList},
        {QStringLiteral("备用机库"), loanerStock},
        {QStringLiteral("领用记录"), loans},
        {QStringLiteral("操作员"), operators},
        {QStringLiteral("权限清单"), permissions},
    };
}

// Double quotes make the Chinese names SQL identifiers on both engines; the same quoting is passed
// to columnType.
QString quoted(const QString &name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

} // namespace

const QList<Table> &all()
{
    // A function-local static, built on the first call (initialisation is thread-safe in C++11);
    // table() returns pointers into it.
    static const QList<Table> tables = makeTables();
    return tables;
}

QStringList names()
{
    QStringList list;
    for (const Table &table : all())
        list << table.name;
    return list;
}

const Table *table(const QString &name)
{
    for (const Table &table : all()) {
        if (table.name == name)
            return &table;
    }
    return nullptr;
}

QString columnDefinition(const Column &column, const Dialect &dialect)
{
    // For example, the 编号 column yields "编号" followed by the dialect's text type and NOT NULL
    // UNIQUE.
    QString definition = quoted(column.name) + QLatin1Char(' ') + dialect.columnType(column.type, quoted(column.name));
    if (column.unique)
        definition += QStringLiteral(" NOT NULL UNIQUE");
    return definition;
}

QString createStatement(const Table &table, const Dialect &dialect)
{
    QStringList definitions;
    for (const Column &column : table.columns) {
        // Columns with a later since are left out here; they are added by addedColumns, so a new
        // database is built by the same steps as an upgraded one.
        if (column.since == 0)
            definitions << columnDefinition(column, dialect);
    }
    return QStringLiteral("CREATE TABLE %1 (\n  %2\n)%3")
        .arg(quoted(table.name), definitions.join(QStringLiteral(",\n  ")), dialect.tableOptions());
}

QStringList addedColumns(int version, const Dialect &dialect)
{
    QStringList statements;
    for (const Table &table : all()) {
        for (const Column &column : table.columns) {
            // For version 8 this yields three statements, adding 临时.行号, 装箱单.行号 and 操作员.序号 in that
            // order. For version 9 it yields two, adding 服务台 to 临时 and 装箱单. A version with no
            // columns gives an empty list.
            if (column.since == version)
                statements << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                                  .arg(quoted(table.name), columnDefinition(column, dialect));
        }
    }
    return statements;
}

} // namespace Tables
