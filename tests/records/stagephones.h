/*
 * Builds service records as a map from column name to value and writes them with bound parameters
 * through ProgramFixture::exec, while storedField and scratchNumbers read results back. A Phone
 * starts as a booked-in record, set() adds or replaces fields, and pickedUp() layers the pick-up
 * fields on top. insert() writes whatever the map holds at that moment, so every change must come
 * before it.
 */
#pragma once
// Service records for the pick-up and repair tests, written straight into 流水记录.

#include "fixture.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariantMap>

class Phone {
public:
    // A phone booked in on `intakeDate` (yyyy-MM-dd), waiting to be picked up.
    Phone(const QString &number, const QString &intakeDate)
    {
        // Defaults come from the number's tail. For 0000000007 the customer is 顾客07, the phone
        // 0755-0007, the model X7 and the serial 86000000000007.
        m_fields = {
            {QStringLiteral("编号"), number},
            {QStringLiteral("顾客名称"), QStringLiteral("顾客") + number.right(2)},
            {QStringLiteral("电话"), QStringLiteral("0755-") + number.right(4)},
            {QStringLiteral("型号"), QStringLiteral("X") + number.right(1)},
            {QStringLiteral("串码"), QStringLiteral("8600") + number},
            {QStringLiteral("颜色"), QStringLiteral("黑色")},
            {QStringLiteral("配件"), QStringLiteral("电池")},
            {QStringLiteral("价格"), 100.0},
            {QStringLiteral("故障现象"), QStringLiteral("不开机")},
            {QStringLiteral("处理意见"), QStringLiteral("保修")},
            {QStringLiteral("客户要求"), QStringLiteral("尽快")},
            {QStringLiteral("接机备注"), QStringLiteral("无")},
            {QStringLiteral("客户发货日期"), intakeDate},
            {QStringLiteral("接机日期"), intakeDate},
            {QStringLiteral("接机经手人"), QStringLiteral("0001")},
        };
    }

    Phone &set(const QString &field, const QVariant &value)
    {
        // A later set of the same field replaces the earlier value, and returning *this lets calls
        // chain.
        m_fields.insert(field, value);
        return *this;
    }
    // Picked up by a technician, waiting for the repair outcome.
    Phone &pickedUp()
    {
        // 检测日期 copies 接机日期 as it stands now, so change the intake date before this call; a later
        // set can still override it.
        return set(QStringLiteral("已检测"), 1)
            .set(QStringLiteral("检测日期"), m_fields.value(QStringLiteral("接机日期")))
            .set(QStringLiteral("维修工程师"), QStringLiteral("老王"))
            .set(QStringLiteral("检测备注"), QStringLiteral("先修"));
    }

    void insert() const
    {
        QStringList names;
        QStringList marks;
        QVariantList values;
        for (auto field = m_fields.cbegin(); field != m_fields.cend(); ++field) {
            // Names, placeholders and values are filled in one pass over the map, so the nth
            // quoted name always lines up with the nth bound value.
            names << QLatin1Char('"') + field.key() + QLatin1Char('"');
            marks << QStringLiteral("?");
            values << field.value();
        }
        ProgramFixture::exec(QStringLiteral("insert into 流水记录(%1) values (%2)")
                                 .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                             values);
    }

private:
    QVariantMap m_fields;
};

inline QVariant storedField(const QString &number, const QString &field)
{
    // Only the field name is spliced into the statement, quoted as an identifier; the record
    // number is bound.
    return ProgramFixture::scalar(QStringLiteral("select \"%1\" from 流水记录 where 编号 = ?").arg(field), {number});
}

// The record numbers in 临时, in the order they were written.
inline QStringList scratchNumbers()
{
    QStringList numbers;
    QSqlQuery query(QStringLiteral("select 编号 from 临时 order by 行号"));
    while (query.next())
        numbers << query.value(0).toString();
    return numbers;
}
