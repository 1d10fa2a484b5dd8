/*
 * Checks the data module's handling of SQLite databases. Opening must accept only a file that
 * already holds the program's tables, and must never create one. Quoted text and characters beyond
 * the BMP must survive bound parameters. The slots also cover column defaults, refusal of text in
 * number columns, date ranges given in either order, escaped substring searches and rollback of
 * uncommitted transactions. Every slot but the first works on a fresh ProgramFixture database, so
 * no rows carry over from one slot to the next.
 */
#include "core/dm1frm.h"
#include "fixture.h"
#include "sql/sql.h"

#include <QFile>
#include <QTest>

class TestDatabase : public QObject {
    Q_OBJECT
private slots:
    void opensOnlyADatabaseWithTheTables_data()
    {
        QTest::addColumn<QByteArray>("content");  // empty: no file at all
        QTest::addColumn<bool>("opens");
        // An empty array means no file is written at all, so the data module is asked to open a
        // path that does not exist.
        QTest::newRow("missing file") << QByteArray() << false;
        QTest::newRow("not a database") << QByteArray("just some text, not SQLite at all\n") << false;
        // "sqlite-empty" and "program" are not file contents: the test slot reads them as markers
        // that pick how the file is built.
        QTest::newRow("database without the tables") << QByteArray("sqlite-empty") << false;
        QTest::newRow("program database") << QByteArray("program") << true;
    }
    void opensOnlyADatabaseWithTheTables()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, opens);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("database.db"));
        // The marker values are checked before the generic branch, so only the other non-empty
        // contents are written to the file as raw bytes.
        if (content == "program") {
            createDatabase(path);
        } else if (content == "sqlite-empty") {
            {
                // A connection of its own, named "other", leaves the default connection free for
                // the data module to use.
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
                db.setDatabaseName(path);
                QVERIFY(db.open());
                // The table carries the program's name but only one column, so the file is a real
                // SQLite database that still must be refused.
                QSqlQuery(db).exec(QStringLiteral("CREATE TABLE 流水记录 (编号 TEXT)"));
                db.close();
            }
            // removeDatabase runs after the inner block has destroyed the handle, because Qt warns
            // about removing a connection that is still in use.
            QSqlDatabase::removeDatabase(QStringLiteral("other"));
        } else if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        QCOMPARE(DataModule::open(path), opens);
        QCOMPARE(DataModule::isOpen(), opens);
        // Closing after every row, even a refused one, means the next data row starts with no
        // database open.
        DataModule::close();
        // Only the missing-file row can show whether open created a file, since every other row
        // made the file itself.
        if (content.isEmpty())
            QVERIFY2(!QFile::exists(path), "opening must never create the database file");
    }

    void quotesAndCharactersOutsideGbkRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("single quotes") << QStringLiteral("O'Brien's ''shop'");
        QTest::newRow("outside GBK") << QStringLiteral("𠀀王😀店");
        // An empty QString, not a null one, so the round trip must give back an empty text rather
        // than a null.
        QTest::newRow("empty text") << QString("");
    }
    void quotesAndCharactersOutsideGbkRoundTrip()
    {
        QFETCH(QString, text);
        ProgramFixture fixture;
        // The text goes in as a bound value, so its quotes reach the database as they are, with no
        // SQL escaping.
        ProgramFixture::exec(QStringLiteral("insert into 流水记录(编号, 顾客名称) values ('0000000001', ?)"), {text});
        QCOMPARE(Sql::text(ProgramFixture::scalar(QStringLiteral("select 顾客名称 from 流水记录"))), text);
        // A bound comparison must match the stored text as well, so that searches find rows
        // holding such text.
        QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from 流水记录 where 顾客名称 = ?"), {text}).toInt(), 1);
    }

    void newRecordTakesTheDefaults()
    {
        ProgramFixture fixture;
        ProgramFixture::exec(QStringLiteral("insert into 流水记录(编号) values ('0000000001')"));
        QSqlQuery row = Sql::exec(QStringLiteral("select 已维修, 已换机, 已返回, 维修价格, 新价格, 价格 from 流水记录"));
        QVERIFY(row.next());
        // The first three selected columns are yes/no flags; a new record that names only its
        // number must read false in each.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(Sql::yesNo(row.value(i)), false);
        // Columns 3 to 5 are the prices, which must default to 0.0 rather than null.
        for (int i = 3; i < 6; ++i)
            QCOMPARE(Sql::number(row.value(i)), 0.0);
    }

    void textInANumberColumnIsRefused()
    {
        ProgramFixture fixture;
        // Sql::exec must throw SqlError when a text that is not a number is bound to the price
        // column.
        QVERIFY_THROWS_EXCEPTION(SqlError, Sql::exec(QStringLiteral("insert into 流水记录(编号, 价格) values ('1', ?)"),
                                                      {QStringLiteral("abc")}));
        // The failed insert must leave no row behind.
        QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from 流水记录")).toInt(), 0);
    }

    void betweenHoldsInEitherOrder()
    {
        ProgramFixture fixture;
        const QStringList days = {"2024-01-04", "2024-01-05", "2024-01-06"};
        for (int i = 0; i < days.size(); ++i)
            ProgramFixture::exec(QStringLiteral("insert into 流水记录(编号, 接机日期) values (?, ?)"), {QString::number(i), days[i]});
        const QString count = QStringLiteral("select count(*) from 流水记录 where 接机日期 between ? and ?");
        const QDate day(2024, 1, 5);
        // The same day at both ends counts only the row dated 2024-01-05.
        QCOMPARE(Sql::scalar(count, Sql::between(day, day)).toInt(), 1);
        // The bounds are given reversed, yet the count is the same 2 rows (the 5th and the 6th) as
        // in the next check, so Sql::between must order the pair.
        QCOMPARE(Sql::scalar(count, Sql::between(QDate(2024, 1, 6), QDate(2024, 1, 5))).toInt(), 2);
        QCOMPARE(Sql::scalar(count, Sql::between(QDate(2024, 1, 5), QDate(2024, 1, 6))).toInt(), 2);
    }

    void substringSearchTakesWildcardsLiterally()
    {
        ProgramFixture fixture;
        const QStringList names = {"50%折扣", "500号", "a_b", "axb"};
        for (int i = 0; i < names.size(); ++i)
            ProgramFixture::exec(QStringLiteral("insert into 流水记录(编号, 顾客名称) values (?, ?)"), {QString::number(i), names[i]});
        // In the C++ source '\\' is one backslash in SQL, which is the escape character that
        // containsPattern must use for % and _.
        const QString count = QStringLiteral("select count(*) from 流水记录 where 顾客名称 like ? escape '\\'");
        // "0%" matches only "50%折扣": the % is taken literally, so "500号" is not counted.
        QCOMPARE(Sql::scalar(count, {Sql::containsPattern(QStringLiteral("0%"))}).toInt(), 1);
        // "_" matches "a_b" but not "axb", so the underscore is not a single-character wildcard.
        QCOMPARE(Sql::scalar(count, {Sql::containsPattern(QStringLiteral("_"))}).toInt(), 1);
        // Without any wildcard, "50" is found in both "50%折扣" and "500号".
        QCOMPARE(Sql::scalar(count, {Sql::containsPattern(QStringLiteral("50"))}).toInt(), 2);
    }

    void transactionRollsBackUnlessCommitted()
    {
        ProgramFixture fixture;
        {
            // The transaction goes out of scope without commit, so its insert must be rolled back,
            // leaving a count of 0.
            Sql::Transaction transaction;
            Sql::exec(QStringLiteral("insert into 流水记录(编号) values ('1')"));
        }
        QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from 流水记录")).toInt(), 0);
        // The same insert under a committed transaction must stay, giving a count of 1.
        Sql::Transaction transaction;
        Sql::exec(QStringLiteral("insert into 流水记录(编号) values ('1')"));
        transaction.commit();
        QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from 流水记录")).toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
