#pragma once
// The program's seven tables, every column with how it is stored and the schema version that
// added it. The schema (core/schema.cpp) makes each engine's create statements and the
// steps that add later columns from this one definition; 流水记录's columns come from its
// own definition (core/servicerecord.h).

#include "sql/dialect.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace Tables {

struct Column {
    QString name;
    ColumnType type;
    int since = 0;        // the schema version that added it
    bool unique = false;  // the table's natural key
};

struct Table {
    QString name;
    QList<Column> columns;
};

// The seven tables in the order they are created.
const QList<Table> &all();
QStringList names();
const Table *table(const QString &name);

// A column's definition in a create statement or an added column, on `dialect`.
QString columnDefinition(const Column &column, const Dialect &dialect);
// The create statement of `table` with the columns of version 0.
QString createStatement(const Table &table, const Dialect &dialect);
// The statements adding the columns that came with `version`, in table order.
QStringList addedColumns(int version, const Dialect &dialect);

} // namespace Tables
