/*
 * Checks RowStore, an in-memory table of query rows. reset() takes the field names from a query's
 * record, append() copies the query's current row, and value(row, field) reads a cell back. The
 * first test sends single values through the SQL driver and expects the stored copy to match
 * QSqlQuery::value in value, nullness and type. The second reads a whole statement and checks
 * lookup by field name, null cells and reads outside the rows or fields.
 */
#include "fixture.h"
#include "platform/rowstore.h"
#include "platform/sql.h"

#include <QTest>

namespace {

RowStore readAll(QSqlQuery &query)
{
    RowStore rows;
    // reset() must come before any append(), since the stored rows are laid out by the record's
    // fields.
    rows.reset(query.record());
    while (query.next())
        rows.append(query);
    return rows;
}

} // namespace

class TestRowStore : public QObject {
    Q_OBJECT
private slots:
    void valuesComeBackAsTheDriverReadsThem_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QVariant>("value");
        // The constant second column checks that storing the first cell leaves its neighbour
        // intact.
        const QString expression = QStringLiteral("select ?, 'after'");
        // A null in a REAL column, through an outer join that finds nothing.
        const QString realColumn =
            QStringLiteral("select b.xuhao, 'after' from 操作员 left join 权限清单 b on 0 where ? is null");
        // This value needs more than 32 bits, so any narrowing on the way would change it.
        QTest::newRow("integer") << expression << QVariant(qlonglong(-5000000000LL));
        QTest::newRow("real") << expression << QVariant(12.5);
        QTest::newRow("text") << expression << QVariant(QStringLiteral("诺基亚 N95 😀"));
        QTest::newRow("empty text") << expression << QVariant(QStringLiteral(""));
        // A QVariant built from a metatype alone is null, so this binds a null text.
        QTest::newRow("null") << expression << QVariant(QMetaType(QMetaType::QString));
        QTest::newRow("null in a REAL column") << realColumn << QVariant(QMetaType(QMetaType::QString));
    }
    void valuesComeBackAsTheDriverReadsThem()
    {
        QFETCH(QString, statement);
        QFETCH(QVariant, value);
        ProgramFixture fixture;
        QSqlQuery query = Sql::exec(statement, {value});
        RowStore rows;
        rows.reset(query.record());
        QVERIFY(query.next());
        rows.append(query);
        const QVariant read = query.value(0);
        QCOMPARE(rows.value(0, 0), read);
        QCOMPARE(rows.value(0, 0).isNull(), read.isNull());
        QCOMPARE(rows.value(0, 0).typeId(), read.typeId());
        QCOMPARE(rows.value(0, 1).toString(), QStringLiteral("after"));
    }

    void rowsAndFieldsOfAStatement()
    {
        ProgramFixture fixture;
        ProgramFixture::exec(QStringLiteral("insert into 流水记录(编号, 型号, 维修价格, 已检测) values "
                                            "('1', '甲', 2.5, 1), ('2', null, 0, 0)"));
        QSqlQuery query = Sql::exec(QStringLiteral("select * from 流水记录 order by 编号"));
        RowStore rows = readAll(query);
        QCOMPARE(rows.rowCount(), 2);
        const int model = rows.fieldIndex(QStringLiteral("型号"));
        QCOMPARE(rows.value(0, model).toString(), QStringLiteral("甲"));
        QVERIFY(rows.value(1, model).isNull());
        QCOMPARE(rows.value(0, rows.fieldIndex(QStringLiteral("维修价格"))).toDouble(), 2.5);
        QCOMPARE(rows.value(1, rows.fieldIndex(QStringLiteral("编号"))).toString(), QStringLiteral("2"));
        QCOMPARE(rows.value(0, rows.fieldIndex(QStringLiteral("已检测"))).toInt(), 1);
        // A null text cell converts to an empty string.
        QCOMPARE(rows.value(1, rows.fieldIndex(QStringLiteral("返回备注"))).toString(), QString());
        // A row past the end and an unknown field name both give an invalid QVariant, not an
        // error.
        QVERIFY(!rows.value(2, model).isValid());
        QVERIFY(!rows.value(0, rows.fieldIndex(QStringLiteral("没有的列"))).isValid());
        // reset() without a record empties the store.
        rows.reset();
        QCOMPARE(rows.rowCount(), 0);
    }
};

QTEST_MAIN(TestRowStore)
#include "tst_rowstore.moc"
