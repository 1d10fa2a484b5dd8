#pragma once
// Spare phones and loans for the loaner tests, and reading what a data grid lists.

#include "fixture.h"
#include "grid/datagrid.h"
#include "sql/sql.h"

#include <QDate>
#include <QHeaderView>
#include <QTableView>
#include <QTest>

// A spare phone in stock; lent to `customer` on `lentOn` when a customer is given.
inline void addSparePhone(const QString &serial, const QString &brand = QStringLiteral("华为"),
                          const QString &model = QStringLiteral("P30"), const QString &colour = QStringLiteral("黑"),
                          const QString &accessories = QStringLiteral("充电器"), const QString &customer = QString(),
                          const QString &lentOn = QString())
{
    ProgramFixture::exec(QStringLiteral("insert into 备用机库(串码, 品牌, 型号, 颜色, 配件, 领用, 顾客姓名, 领用日期)"
                                        " values (?, ?, ?, ?, ?, ?, ?, ?)"),
                         {serial, brand, model, colour, accessories, customer.isEmpty() ? 0 : 1,
                          customer.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : customer,
                          lentOn.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : lentOn});
}

// A loan row as the lending writes it; returned on `returnedOn` when given.
inline void addLoan(const QString &customer, const QString &spareSerial, const QString &lentOn,
                    const QString &returnedOn = QString())
{
    ProgramFixture::exec(QStringLiteral("insert into 领用记录(顾客, 故障机串码, 故障机型号, 说明, 领用日期, 备用机串码,"
                                        " 备用机品牌, 备用机型号, 备用机颜色, 备用机配件, 已返还, 返还日期)"
                                        " values (?, 'F-' || ?, 'X1', '', ?, ?, '华为', 'P30', '黑', '充电器', ?, ?)"),
                         {customer, spareSerial, lentOn, spareSerial, returnedOn.isEmpty() ? 0 : 1,
                          returnedOn.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : returnedOn});
}

// A trigger that makes every change of a spare phone's lent flag fail.
inline void failStockUpdates()
{
    ProgramFixture::refuseWrites(QStringLiteral("测试_库存失败"), QStringLiteral("update of 领用"), QStringLiteral("备用机库"),
                                 QStringLiteral("1 = 1"), QStringLiteral("库存写入失败"));
}

// The stored values of `field` in every row the grid lists, in order.
inline QStringList gridValues(const DataGrid *grid, const QString &field)
{
    QStringList values;
    const int rows = grid->rowCount();
    for (int row = 0; row < rows; ++row)
        values << Sql::text(grid->value(row, field));
    return values;
}

inline QStringList gridTitles(const DataGrid *grid)
{
    QStringList titles;
    for (int column = 0; column < grid->view()->model()->columnCount(); ++column)
        titles << grid->view()->model()->headerData(column, Qt::Horizontal).toString();
    return titles;
}

inline void doubleClickGridRow(DataGrid *grid, int row)
{
    grid->setCurrentRow(row);
    const QRect cell = grid->view()->visualRect(grid->view()->model()->index(row, 0));
    QTest::mouseDClick(grid->view()->viewport(), Qt::LeftButton, {}, cell.center());
}
