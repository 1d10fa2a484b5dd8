#pragma once
// The table 流水记录, one row per phone booked in, defined once: every column with its kind
// (which decides its SQL type and how a grid shows it), its headings, its widths and the
// schema version that added it. The create statement of the table and the steps that add
// its later columns, the column lists of the stores and the columns of the lists and grids
// are all made from this table.
//
// It lives beside the other tables (core/tables.cpp) and the schema (core/schema.cpp), which
// makes the statements from them, so that the stores and windows above all read the one table.

#include "sql/gridcolumn.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace ServiceRecord {

struct Field {
    const char *name;
    GridColumn::Kind kind;
    const char *heading;      // in the record grids (history, saved batch); nullptr: the name
    const char *listHeading;  // in the waiting lists; nullptr: the name
    int listWidth;            // in the waiting lists
    int historyWidth;         // in the history grid
    bool offersValues;        // its stored values fill drop-downs; it has an index of its own
    int since = 0;            // the schema version that added it (core/schema.cpp)
};

inline constexpr const char *TableName = "流水记录";

// In table order; 临时 has the same columns.
inline constexpr Field fields[] = {
    {"编号", GridColumn::Text, "单据编号", "单据编号", 100, 80, false},
    {"编号1", GridColumn::Text, nullptr, nullptr, 80, 80, false},
    {"顾客名称", GridColumn::Text, nullptr, nullptr, 110, 60, true},
    {"电话", GridColumn::Text, nullptr, nullptr, 105, 100, true},
    {"型号", GridColumn::Text, nullptr, nullptr, 75, 70, true},
    {"串码", GridColumn::Text, nullptr, nullptr, 125, 100, false},
    {"颜色", GridColumn::Text, nullptr, nullptr, 50, 40, true},
    {"配件", GridColumn::Text, nullptr, nullptr, 80, 70, true},
    {"价格", GridColumn::Number, nullptr, nullptr, 65, 60, false},
    {"故障现象", GridColumn::Text, nullptr, nullptr, 90, 70, true},
    {"处理意见", GridColumn::Text, nullptr, nullptr, 80, 70, true},
    {"客户要求", GridColumn::Text, nullptr, nullptr, 80, 80, true},
    {"接机备注", GridColumn::Text, nullptr, nullptr, 80, 80, true},
    {"客户发货日期", GridColumn::Date, nullptr, "来货日期", 80, 80, false},
    {"接机日期", GridColumn::Date, nullptr, nullptr, 80, 80, false},
    {"接机经手人", GridColumn::Text, nullptr, nullptr, 80, 70, false},
    {"已检测", GridColumn::YesNo, "已维修领机", nullptr, 80, 80, false},
    {"检测日期", GridColumn::Date, "领机日期", nullptr, 80, 80, false},
    {"检测经手人", GridColumn::Text, "领机经手人", nullptr, 80, 70, false},
    {"检测备注", GridColumn::Text, "领机备注", nullptr, 80, 70, false},
    {"维修工程师", GridColumn::Text, "维修人", "维修人", 65, 80, true},
    {"维修价格", GridColumn::Number, nullptr, nullptr, 65, 60, false},
    {"已维修", GridColumn::YesNo, nullptr, nullptr, 80, 50, false},
    {"维修日期", GridColumn::Date, nullptr, nullptr, 80, 80, false},
    {"维修经手人", GridColumn::Text, nullptr, nullptr, 80, 70, false},
    {"维修备注", GridColumn::Text, nullptr, nullptr, 80, 80, true},
    {"已换机", GridColumn::YesNo, nullptr, nullptr, 50, 45, false},
    {"新串码", GridColumn::Text, nullptr, nullptr, 125, 100, false},
    {"新型号", GridColumn::Text, nullptr, nullptr, 75, 60, false},
    {"新配件", GridColumn::Text, nullptr, nullptr, 80, 65, false},
    {"新颜色", GridColumn::Text, nullptr, nullptr, 50, 50, false},
    {"新价格", GridColumn::Number, nullptr, nullptr, 65, 60, false},
    {"退货", GridColumn::YesNo, nullptr, nullptr, 80, 50, false},
    {"已返回", GridColumn::YesNo, nullptr, nullptr, 80, 50, false},
    {"返回日期", GridColumn::Date, nullptr, nullptr, 80, 80, false},
    {"返回经手人", GridColumn::Text, nullptr, nullptr, 80, 70, false},
    {"返回备注", GridColumn::Text, nullptr, nullptr, 80, 80, false},
    {"快递单号", GridColumn::Text, nullptr, nullptr, 80, 80, false},
};

// The column of that name; nullptr for a name that is no column of 流水记录.
const Field *field(const QString &name);

// The names as a column list of a statement: "编号, 串码, 型号".
QString columnList(const QStringList &names);

// A grid column of the field: its name as the title, its kind, the default width.
GridColumn column(const QString &name);

// A column of a waiting list (pick-up, repair, return): its list heading and width, numbers
// right-aligned.
GridColumn listColumn(const QString &name);
QList<GridColumn> listColumns(const QStringList &names);

// The fields of the history list, in its order.
QStringList historyFields();
// The history grid: every field of historyFields() under its heading, centred, at its
// history width, with the totals.
QList<GridColumn> historyColumns();
// The grid a saved batch is exported from: the history's fields without the waybill, under
// their headings, with the totals.
QList<GridColumn> batchColumns();

// The totals of a record grid in its footer: the number of phones under "合计数量" and the
// sum of the repair prices under "合计维修价格", each where its fields stand.
QList<GridColumn> withTotals(QList<GridColumn> columns);

} // namespace ServiceRecord
