#include "fixture.h"
#include "sql/rowstore.h"
#include "sql/sql.h"

#include <QTest>

namespace {

RowStore appendAll(const QString &statement, const QVariantList &values)
{
    QSqlQuery query = Sql::exec(statement, values);
    RowStore rows;
    rows.reset(query.record());
    while (query.next())
        rows.append(query);
    return rows;
}

RowStore readAll(const QString &statement, const QVariantList &values)
{
    RowStore rows;
    rows.read(statement, values);
    return rows;
}

} // namespace

class TestRowStore : public QObject {
    Q_OBJECT
private slots:
    void valuesComeBackAsTheDriverReadsThem_data()
    {
        QTest::addColumn<bool>("direct");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QVariant>("value");
        const QString expression = QStringLiteral("select ?, 'after'");
        // A null in a REAL column, through an outer join that finds nothing.
        const QString realColumn =
            QStringLiteral("select b.xuhao, 'after' from 操作员 left join 权限清单 b on 0 where ? is null");
        const struct {
            const char *name;
            QString statement;
            QVariant value;
        } cases[] = {
            {"integer", expression, qlonglong(-5000000000LL)},
            {"yes as bound", expression, true},
            {"real", expression, 12.5},
            {"text", expression, QStringLiteral("诺基亚 N95 😀")},
            {"digits as text", expression, QStringLiteral("0012")},
            {"empty text", expression, QStringLiteral("")},
            {"null", expression, QVariant(QMetaType(QMetaType::QString))},
            {"blob", expression, QByteArray("\0\1x", 3)},
            {"null in a REAL column", realColumn, QVariant(QMetaType(QMetaType::QString))},
        };
        for (const auto &c : cases) {
            QTest::addRow("%s, through QSqlQuery", c.name) << false << c.statement << c.value;
            QTest::addRow("%s, read directly", c.name) << true << c.statement << c.value;
        }
    }
    void valuesComeBackAsTheDriverReadsThem()
    {
        QFETCH(bool, direct);
        QFETCH(QString, statement);
        QFETCH(QVariant, value);
        ProgramFixture fixture;
        QSqlQuery query = Sql::exec(statement, {value});
        QVERIFY(query.next());
        const QVariant expected = query.value(0);
        const RowStore rows = direct ? readAll(statement, {value}) : appendAll(statement, {value});
        QCOMPARE(rows.rowCount(), 1);
        QCOMPARE(rows.value(0, 0), expected);
        QCOMPARE(rows.value(0, 0).isNull(), expected.isNull());
        QCOMPARE(rows.value(0, 0).typeId(), expected.typeId());
        QCOMPARE(rows.value(0, 1).toString(), QStringLiteral("after"));
    }

    void rowsAndFieldsOfAStatement_data()
    {
        QTest::addColumn<bool>("direct");
        QTest::newRow("through QSqlQuery") << false;
        QTest::newRow("read directly") << true;
    }
    void rowsAndFieldsOfAStatement()
    {
        QFETCH(bool, direct);
        ProgramFixture fixture;
        ProgramFixture::exec(QStringLiteral("insert into 流水记录(编号, 型号, 维修价格, 已检测) values "
                                            "('1', '甲', 2.5, 1), ('2', null, 0, 0), ('3', '乙', 1, 1)"));
        const QString statement =
            QStringLiteral("select * from 流水记录 where 已检测 = ? or 编号 = ? order by 编号");
        const QVariantList values{1, QStringLiteral("2")};
        const RowStore rows = direct ? readAll(statement, values) : appendAll(statement, values);
        QCOMPARE(rows.rowCount(), 3);
        const int model = rows.fieldIndex(QStringLiteral("型号"));
        QCOMPARE(rows.value(0, model).toString(), QStringLiteral("甲"));
        QVERIFY(rows.value(1, model).isNull());
        QCOMPARE(rows.value(2, model).toString(), QStringLiteral("乙"));
        QCOMPARE(rows.value(0, rows.fieldIndex(QStringLiteral("维修价格"))).toDouble(), 2.5);
        QCOMPARE(rows.value(1, rows.fieldIndex(QStringLiteral("编号"))).toString(), QStringLiteral("2"));
        QCOMPARE(rows.value(0, rows.fieldIndex(QStringLiteral("已检测"))).toInt(), 1);
        QCOMPARE(rows.value(1, rows.fieldIndex(QStringLiteral("返回备注"))).toString(), QString());
        QCOMPARE(rows.fieldIndex(QStringLiteral("返回备注")), 36);
        QVERIFY(!rows.value(3, model).isValid());
        QVERIFY(!rows.value(0, rows.fieldIndex(QStringLiteral("没有的列"))).isValid());
    }

    void refusedStatementLeavesTheRowsAsTheyWere()
    {
        ProgramFixture fixture;
        RowStore rows;
        rows.read(QStringLiteral("select 1 as a union all select 2"));
        QVERIFY_THROWS_EXCEPTION(SqlError, rows.read(QStringLiteral("select * from 没有的表")));
        // Fails on its second row, after the first was read.
        QVERIFY_THROWS_EXCEPTION(SqlError, rows.read(QStringLiteral(
                                               "select 1 union all select abs(-9223372036854775807 - 1)")));
        QCOMPARE(rows.rowCount(), 2);
        QCOMPARE(rows.value(1, rows.fieldIndex(QStringLiteral("a"))).toInt(), 2);
    }
};

QTEST_MAIN(TestRowStore)
#include "tst_rowstore.moc"
