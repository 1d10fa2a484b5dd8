#pragma once
// The history tests' records: one phone at every stage, each with dates of its own.

#include "stagephones.h"

// One phone at every stage, each with its own dates:
//   01 booked in            05 sent back unrepaired
//   02 picked up            06 sent back, then returned to the customer
//   03 repaired             07 booked in, no customer name
//   04 exchanged and returned
inline void insertPhonesAtEveryStage()
{
    const auto phone = [](int n) {
        return Phone(QStringLiteral("00000000%1").arg(n, 2, 10, QLatin1Char('0')),
                     QStringLiteral("2024-03-%1").arg(n, 2, 10, QLatin1Char('0')));
    };
    const auto pickedUp = [&](int n) {
        return phone(n).pickedUp().set(QStringLiteral("检测日期"), QStringLiteral("2024-04-%1").arg(n, 2, 10, QLatin1Char('0')));
    };
    const auto repaired = [&](int n) {
        return pickedUp(n)
            .set(QStringLiteral("已维修"), 1)
            .set(QStringLiteral("维修价格"), 10.0 * n)
            .set(QStringLiteral("维修日期"), QStringLiteral("2024-05-%1").arg(n, 2, 10, QLatin1Char('0')));
    };
    const auto sentBack = [&](int n) {
        return pickedUp(n).set(QStringLiteral("已维修"), 1).set(QStringLiteral("退货"), 1);
    };
    const auto returned = [](Phone handled, int n) {
        return handled.set(QStringLiteral("已返回"), 1)
            .set(QStringLiteral("返回日期"), QStringLiteral("2024-06-%1").arg(n, 2, 10, QLatin1Char('0')))
            .set(QStringLiteral("快递单号"), QStringLiteral("SF%1").arg(n));
    };
    phone(1).set(QStringLiteral("顾客名称"), QStringLiteral("华强北一店")).insert();
    pickedUp(2).set(QStringLiteral("顾客名称"), QStringLiteral("华强北二店")).insert();
    repaired(3).set(QStringLiteral("顾客名称"), QStringLiteral("罗湖店")).insert();
    returned(repaired(4), 4)
        .set(QStringLiteral("型号"), QStringLiteral("D400"))
        .set(QStringLiteral("已换机"), 1)
        .set(QStringLiteral("新型号"), QStringLiteral("Z900"))
        .set(QStringLiteral("新串码"), QStringLiteral("359900004444"))
        .insert();
    sentBack(5).insert();
    returned(sentBack(6), 6).insert();
    phone(7).set(QStringLiteral("顾客名称"), QVariant()).insert();
}
