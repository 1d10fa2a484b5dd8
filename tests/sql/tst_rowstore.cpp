/*
 * Tests RowStore, which reads a whole result into rows addressed by row and field, and RowCursor,
 * which steps through a result one row at a time. readAll and cursorRow wrap the two readers so a
 * test can read the same statement both ways and compare the values and their types. Each test
 * builds a ProgramFixture before running its statements. insertRecords adds two rows: one with a
 * value in each column kind, and one with empty, zero and null values.
 */
#include "fixture.h"
#include "sql/rowstore.h"
#include "sql/sql.h"

#include <QTest>

namespace {

// One record with a value of every kind of column, and a null in each kind.
void insertRecords()
{
    // Row '2' holds an empty text, zeros and a null date, so that empty and null can be told
    // apart.
    ProgramFixture::exec(QStringLiteral("insert into 流水记录(编号, 型号, 维修价格, 已检测, 接机日期) values "
                                        "('1', '诺基亚 N95 😀', 12.5, 1, '2024-03-02'), ('2', '', 0, 0, null)"));
}

RowStore readAll(const QString &statement, const QVariantList &values = {})
{
    RowStore rows;
    rows.read(statement, values);
    return rows;
}

// The first row of `statement` as a cursor reads it.
QVariantList cursorRow(const QString &statement, const QVariantList &values = {})
{
    // The loop stops at the first index whose value is invalid, so the row gets exactly as many
    // entries as the statement has columns.
    RowCursor cursor(statement, values);
    QVariantList row;
    if (cursor.next()) {
        for (int i = 0; cursor.value(i).isValid(); ++i)
            row << cursor.value(i);
    }
    return row;
}

} // namespace

class TestRowStore : public QObject {
    Q_OBJECT
private slots:
    // Every engine's values read back in the same types: whole numbers as qlonglong, other
    // numbers as double, texts and dates (yyyy-MM-dd) as QString, a null as a null QString.
    void valuesReadBackAlikeOnEveryEngine_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QVariant>("expected");
        // A null QVariant of type QString: a null must read back as a null text, not as an invalid
        // value.
        const QVariant null(QMetaType::fromType<QString>());
        QTest::newRow("text") << "型号" << "1" << QVariant(QStringLiteral("诺基亚 N95 😀"));
        QTest::newRow("empty text") << "型号" << "2" << QVariant(QStringLiteral(""));
        QTest::newRow("money") << "维修价格" << "1" << QVariant(12.5);
        QTest::newRow("no money") << "维修价格" << "2" << QVariant(0.0);
        QTest::newRow("yes") << "已检测" << "1" << QVariant(qlonglong(1));
        QTest::newRow("date") << "接机日期" << "1" << QVariant(QStringLiteral("2024-03-02"));
        QTest::newRow("no date") << "接机日期" << "2" << null;
        QTest::newRow("null text") << "检测备注" << "1" << null;
        // A computed integer, given through a subquery with an alias, checks that an aggregate
        // reads back as qlonglong like a stored whole number.
        QTest::newRow("a count") << "(select count(*) from 流水记录) as n" << "1" << QVariant(qlonglong(2));
    }
    void valuesReadBackAlikeOnEveryEngine()
    {
        QFETCH(QString, field);
        QFETCH(QString, number);
        QFETCH(QVariant, expected);
        ProgramFixture fixture;
        insertRecords();
        // The constant second column checks that reading the field under test does not disturb the
        // column after it.
        const QString statement = QStringLiteral("select %1, 'after' as after from 流水记录 where 编号 = ?").arg(field);
        const RowStore rows = readAll(statement, {number});
        QCOMPARE(rows.rowCount(), 1);
        QCOMPARE(rows.value(0, 0), expected);
        // Equality alone can match a null text with an empty one, or numbers of different types,
        // so nullness and the type are checked separately.
        QCOMPARE(rows.value(0, 0).isNull(), expected.isNull());
        QCOMPARE(rows.value(0, 0).typeId(), expected.typeId());
        QCOMPARE(rows.value(0, 1).toString(), QStringLiteral("after"));
        const QVariantList streamed = cursorRow(statement, {number});
        QCOMPARE(streamed.size(), 2);
        QCOMPARE(streamed.at(0), expected);
        QCOMPARE(streamed.at(0).typeId(), expected.typeId());
    }

    void rowsAndFieldsOfAStatement()
    {
        ProgramFixture fixture;
        ProgramFixture::exec(QStringLiteral("insert into 流水记录(编号, 型号, 维修价格, 已检测) values "
                                            "('1', '甲', 2.5, 1), ('2', null, 0, 0), ('3', '乙', 1, 1)"));
        const QString statement =
            QStringLiteral("select * from 流水记录 where 已检测 = ? or 编号 = ? order by 编号");
        // Rows '1' and '3' match through 已检测 = 1 and row '2' matches through 编号 = '2', so all
        // three come back, ordered by 编号.
        const RowStore rows = readAll(statement, {1, QStringLiteral("2")});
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
        // A row past the end and a field name that is not in the result both give an invalid
        // QVariant rather than a null one.
        QVERIFY(!rows.value(3, model).isValid());
        QVERIFY(!rows.value(0, rows.fieldIndex(QStringLiteral("没有的列"))).isValid());
    }

    // A "?" inside a quoted text or name is no placeholder.
    void placeholdersOutsideQuotesOnly()
    {
        ProgramFixture fixture;
        // The first ? is inside a quoted literal and the second inside a quoted name; only the
        // bare ? is bound, so the single value "x" lands in b.
        const RowStore rows = readAll(QStringLiteral("select '?' as \"a?\", ? as b"), {QStringLiteral("x")});
        QCOMPARE(rows.value(0, rows.fieldIndex(QStringLiteral("a?"))).toString(), QStringLiteral("?"));
        QCOMPARE(rows.value(0, rows.fieldIndex(QStringLiteral("b"))).toString(), QStringLiteral("x"));
    }

    void refusedStatementLeavesTheRowsAsTheyWere()
    {
        ProgramFixture fixture;
        RowStore rows;
        // This read succeeds and gives two rows, which both failed reads below must leave in
        // place.
        rows.read(QStringLiteral("select 1 as a union all select 2"));
        QVERIFY_THROWS_EXCEPTION(SqlError, rows.read(QStringLiteral("select * from 没有的表")));
        // Fails on its second row, after the first was read.
        QVERIFY_THROWS_EXCEPTION(SqlError, rows.read(QStringLiteral(
            "select abs(x - 1) from (values (1), (-9223372036854775807)) as v(x)")));
        QCOMPARE(rows.rowCount(), 2);
        QCOMPARE(rows.value(1, rows.fieldIndex(QStringLiteral("a"))).toInt(), 2);
    }

    // A cursor left before its end lets the connection go on with other statements, and a
    // cursor on the server reads alongside a page read on the program's connection.
    void cursorsLeftEarlyFreeTheConnection()
    {
        ProgramFixture fixture;
        ProgramFixture::exec(QStringLiteral("insert into 流水记录(编号) values ('1'), ('2'), ('3')"));
        {
            // The inner scope destroys this cursor after two of three rows; the delete below shows
            // the connection was freed.
            RowCursor cursor(QStringLiteral("select 编号 from 流水记录 order by 编号"));
            QVERIFY(cursor.next());
            QCOMPARE(cursor.value(0).toString(), QStringLiteral("1"));
            // A full read runs while the cursor is still open, and the cursor then goes on to its
            // next row.
            QCOMPARE(readAll(QStringLiteral("select count(*) from 流水记录")).value(0, 0).toInt(), 3);
            QVERIFY(cursor.next());
            QCOMPARE(cursor.value(0).toString(), QStringLiteral("2"));
        }
        ProgramFixture::exec(QStringLiteral("delete from 流水记录 where 编号 = '1'"));
        RowCursor cursor(QStringLiteral("select 编号 from 流水记录 order by 编号"));
        QStringList numbers;
        while (cursor.next())
            numbers << cursor.value(0).toString();
        QCOMPARE(numbers, (QStringList{"2", "3"}));
        // After next() returns false, the cursor has no current row, so its values are invalid.
        QVERIFY(!cursor.value(0).isValid());
    }
};

QTEST_MAIN(TestRowStore)
#include "tst_rowstore.moc"
