// The serial index follows every way records come in: single inserts, intake saves and
// imports (one statement per batch), a failed batch, and a database of the first release
// whose records were there before the index.

#include "fixture.h"
#include "core/dm1frm.h"
#include "core/schema.h"
#include "sql/sql.h"
#include "records/store/historystore.h"
#include "importoutcome.h"
#include "records/store/intakestore.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryDir>
#include <QTest>

namespace {

QStringList foundNumbers(const QString &text)
{
    const HistoryStore::ListQuery query = HistoryStore::bySerial(text);
    QSqlQuery rows = Sql::exec(query.statement, query.values);
    QStringList numbers;
    while (rows.next())
        numbers << rows.value(QStringLiteral("编号")).toString();
    return numbers;
}

// Fails when the index and the records disagree, or, on the file, when the trigger that
// indexes a record inserted on its own is missing.
void checkIndexMatchesRecords()
{
    ProgramFixture::checkSerialIndex();
    if (ProgramFixture::engine() == Engine::SQLite) {
        QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from sqlite_master where type = 'trigger'"
                                                       " and name = '串码索引_新增'")).toInt(), 1);
    }
}

IntakeStore::Row intakeRow(int row, const QString &serial, const QString &price = QStringLiteral("10"))
{
    IntakeStore::Row typed;
    typed.row = row;
    typed.model = QStringLiteral("X1");
    typed.serial = serial;
    typed.accessories = QStringLiteral("电池");
    typed.request = QStringLiteral("尽快");
    typed.price = price;
    return typed;
}

IntakeStore::Header intakeHeader()
{
    return {QStringLiteral("华强北"), QStringLiteral("0755"), QDate(2024, 1, 1), QDate(2024, 1, 2), QStringLiteral("0001")};
}

} // namespace

class TestSerialIndex : public QObject {
    Q_OBJECT

private slots:
    void intakeSaveIndexesItsBatch()
    {
        ProgramFixture program;
        QCOMPARE(IntakeStore::save(intakeHeader(), {intakeRow(1, QStringLiteral("356938035643809")),
                                                    intakeRow(2, QStringLiteral("356938035643817"))}),
                 2);
        QCOMPARE(foundNumbers(QStringLiteral("3564381")), QStringList{"0000000002"});
        QCOMPARE(foundNumbers(QStringLiteral("9380356")), (QStringList{"0000000001", "0000000002"}));
        checkIndexMatchesRecords();
        // A record written on its own afterwards is indexed by the trigger again.
        ProgramFixture::exec(QStringLiteral("insert into 流水记录(编号, 串码) values ('0000000009', 'ALONE123')"));
        QCOMPARE(foundNumbers(QStringLiteral("ONE1")), QStringList{"0000000009"});
        checkIndexMatchesRecords();
    }

    void failedIntakeSaveLeavesNothingBehind()
    {
        ProgramFixture program;
        QVERIFY_THROWS_EXCEPTION(Refusal,
                                 IntakeStore::save(intakeHeader(), {intakeRow(1, QStringLiteral("111222333")),
                                                                    intakeRow(2, QStringLiteral("444555666"), "abc")}));
        QCOMPARE(foundNumbers(QStringLiteral("222")), QStringList{});
        checkIndexMatchesRecords();
        QCOMPARE(IntakeStore::save(intakeHeader(), {intakeRow(1, QStringLiteral("777888999"))}), 1);
        QCOMPARE(foundNumbers(QStringLiteral("7888")), QStringList{"0000000001"});
        checkIndexMatchesRecords();
        ProgramFixture::exec(QStringLiteral("insert into 流水记录(编号, 串码) values ('0000000009', 'ALONE123')"));
        QCOMPARE(foundNumbers(QStringLiteral("ONE1")), QStringList{"0000000009"});
        checkIndexMatchesRecords();
    }

    void importIndexesItsRecords()
    {
        ProgramFixture program;
        const ImportOutcome result = importWorkbook(
            qEnvironmentVariable("BRENVIK_SOURCE_DIR") + QStringLiteral("/tests/records/data/import_calc.xls"),
            QStringLiteral("Sheet1"), QStringLiteral("0001"));
        QVERIFY2(result.imported, qPrintable(result.error));
        QCOMPARE(foundNumbers(QStringLiteral("4567890124")), QStringList{"0000000002"});
        QCOMPARE(foundNumbers(QStringLiteral("8612345")).size(), 3);
        checkIndexMatchesRecords();
    }

    // A piece most records hold is listed by walking the intake-date index, a rare one from
    // the records found; either way every record holding it, oldest intake first, 编号
    // breaking the ties (intake dates repeat and run against the record order here).
    void manyOrFewFoundListOldestIntakeFirst_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("every record") << "8600";
        QTest::newRow("a third: exchange serials") << "3599";
        QTest::newRow("a few") << "0003599";
        QTest::newRow("none") << "8600X";
    }
    void manyOrFewFoundListOldestIntakeFirst()
    {
        QFETCH(QString, text);
        ProgramFixture program;
        ProgramFixture::exec(QStringLiteral(
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < 6000)"
            " insert into 流水记录(编号, 串码, 新串码, 接机日期)"
            " select %1, '8600' || %2, case when i % 3 = 0 then '3599' || %3 end, ?"
            " from n").arg(ProgramFixture::zeroPadded(QStringLiteral("6001 - i"), 10),
                           ProgramFixture::zeroPadded(QStringLiteral("i"), 8), ProgramFixture::zeroPadded(QStringLiteral("i"), 6)),
            {QStringLiteral("2024-01-01")});
        // Intake dates spread over ten days against the record order, so that the order by
        // date is tested.
        for (int day = 1; day < 10; ++day) {
            ProgramFixture::exec(QStringLiteral("update 流水记录 set 接机日期 = ? where cast(编号 as integer) * 7 % 10 = ?"),
                                 {QDate(2024, 1, 1).addDays(day).toString(Qt::ISODate), day});
        }
        QSqlQuery expected = Sql::exec(QStringLiteral("select 编号 from 流水记录 where 串码 like ? or 新串码 like ?"
                                                      " order by 接机日期, 编号"),
                                       {Sql::containsPattern(text), Sql::containsPattern(text)});
        QStringList numbers;
        while (expected.next())
            numbers << expected.value(0).toString();
        QCOMPARE(foundNumbers(text), numbers);
    }

    // The first release kept no index; opening its database indexes the records it holds.
    void upgradedDatabaseIndexesItsRecords()
    {
        if (ProgramFixture::engine() == Engine::PostgreSQL)
            QSKIP("the first release kept its records in a file only");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("database.db"));
        QVERIFY(QFile::copy(qEnvironmentVariable("BRENVIK_SOURCE_DIR") + QStringLiteral("/tests/core/data/release1.db"),
                            path));
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        {
            QSqlDatabase old = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("release1"));
            old.setDatabaseName(path);
            QVERIFY(old.open());
            QSqlQuery query(old);
            QVERIFY2(query.exec(QStringLiteral(
                         "insert into 流水记录(编号, 串码, 新串码, 接机日期) values"
                         " ('0000000001', '868001234567890', null, '2020-01-01'),"
                         " ('0000000002', '868009999999999', '35ABC', '2020-01-02')")),
                     qPrintable(query.lastError().text()));
            old.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("release1"));

        QVERIFY(DataModule::open(path));
        QCOMPARE(Schema::version(QSqlDatabase::database()), Schema::currentVersion());
        QCOMPARE(foundNumbers(QStringLiteral("1234567")), QStringList{"0000000001"});
        QCOMPARE(foundNumbers(QStringLiteral("5AB")), QStringList{"0000000002"});
        QCOMPARE(foundNumbers(QStringLiteral("86800")), (QStringList{"0000000001", "0000000002"}));
        checkIndexMatchesRecords();
        DataModule::close();
    }
};

QTEST_MAIN(TestSerialIndex)
#include "tst_serialindex.moc"
