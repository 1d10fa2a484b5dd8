// The loaner store on its own: what a loan and a return write, and that each is all or
// nothing.

#include "fixture.h"
#include "loanertest.h"
#include "loaners/store/loanerstore.h"
#include "sql/dialect.h"

#include <QSqlQuery>
#include <QTest>
#include <memory>

using namespace LoanerStore;

namespace {

// Reads one column of the 备用机库 row for `serial`. The serial is bound as a value, but `field` is
// pasted into the statement inside double quotes, so callers pass only fixed column names.
QVariant stockValue(const QString &serial, const QString &field)
{
    return ProgramFixture::scalar(QStringLiteral("select \"%1\" from 备用机库 where 串码 = ?").arg(field), {serial});
}

// Runs a single-value statement through the fixture and reads the result as an int. Every caller
// uses it for a count(*) check.
int count(const QString &statement, const QVariantList &values = {})
{
    return ProgramFixture::scalar(statement, values).toInt();
}

// Runs `step` and returns the message of any Failure it throws. It returns an empty string when
// nothing is thrown, so tests either compare it with an expected message or just check that it is
// not empty. Other exception types are not caught here.
QString thrown(const std::function<void()> &step)
{
    try {
        step();
    } catch (const Failure &error) {
        return error.message();
    }
    return QString();
}

// Builds a Loan from the stock row as it is at this moment, so later changes to the stock do not
// reach the Loan. The optional from phone() is dereferenced without a check, so `serial` must
// exist when this is called. The faulty serial is always F1; the other Loan fields keep their
// defaults.
Loan loanOf(const QString &serial, const QString &customer, const QDate &date)
{
    Loan loan;
    loan.customer = customer;
    loan.faultySerial = QStringLiteral("F1");
    loan.date = date;
    loan.phone = *phone(serial);
    return loan;
}

// Runs the list's statement with its own bound values and collects only the 顾客 column. This lets
// tests compare a list's rows and order by customer names alone.
QStringList loanCustomers(const ListQuery &query)
{
    // In the list's order; loans of one day in the order they were made.
    QSqlQuery rows = Sql::exec(query.statement + QStringLiteral(" order by %1, 序号").arg(query.sortField), query.values);
    QStringList customers;
    while (rows.next())
        customers << rows.value(QStringLiteral("顾客")).toString();
    return customers;
}

} // namespace

class TestLoanerStore : public QObject {
    Q_OBJECT

private slots:
    // Each test gets a new ProgramFixture and drops it in cleanup(), so no rows carry over from
    // one test to the next.
    void init() { m_program = std::make_unique<ProgramFixture>(); }
    void cleanup() { m_program.reset(); }

    // Null QStrings for the details must be written as empty texts, not NULL. A new phone starts
    // with 领用 = 0 and no customer.
    void emptyDetailsAreStoredAsEmptyTexts()
    {
        addPhone({QStringLiteral("S1"), QString(), QString(), QString(), QString()});
        QCOMPARE(count(QStringLiteral("select count(*) from 备用机库 where 串码 = 'S1' and 品牌 = '' and 型号 = ''"
                                      " and 颜色 = '' and 配件 = '' and 领用 = 0 and 顾客姓名 is null")),
                 1);
    }

    // Leading spaces, trailing spaces and letter case all count. " S1 " is found but "S1" and "s1
    // " are not, and adding "S1" afterwards creates a second row instead of hitting the first one.
    void serialsAreComparedExactly()
    {
        addSparePhone(QStringLiteral(" S1 "));
        QVERIFY(serialExists(QStringLiteral(" S1 ")));
        QVERIFY(!serialExists(QStringLiteral("S1")));
        QVERIFY(!phone(QStringLiteral("s1 ")));
        addPhone({QStringLiteral("S1"), QString(), QString(), QString(), QString()});
        QCOMPARE(count(QStringLiteral("select count(*) from 备用机库")), 2);
    }

    // Every field that stockSearchFields() offers must be accepted. A real column it does not
    // offer (领用), a name that is not a column, a piece of SQL and an empty name must all be
    // refused.
    void searchTakesOnlyListedColumns_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("allowed");
        for (const QString &field : stockSearchFields())
            QTest::newRow(qPrintable(field)) << field << true;
        QTest::newRow("a stock column not offered") << QStringLiteral("领用") << false;
        QTest::newRow("no column") << QStringLiteral("备注") << false;
        QTest::newRow("an expression") << QStringLiteral("串码 or 1=1 or 串码") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void searchTakesOnlyListedColumns()
    {
        QFETCH(QString, field);
        QFETCH(bool, allowed);
        // A refused field comes back as an empty optional rather than as a query.
        QCOMPARE(searchStock(field, QStringLiteral("x")).has_value(), allowed);
    }

    // The loan record takes the phone details held in the Loan, so the edited colour 白 is written
    // there. The stock row keeps its own colour 黑. The date is written as ISO text.
    void loanWritesBothRowsWithTheDatePicked()
    {
        addSparePhone(QStringLiteral("S1"), QStringLiteral("华为"), QStringLiteral("P30"), QStringLiteral("黑"),
                      QStringLiteral("充电器"));
        Loan loan = loanOf(QStringLiteral("S1"), QStringLiteral("张三"), QDate(2024, 1, 5));
        loan.phone.colour = QStringLiteral("白");  // edited after the look-up
        lend(loan);

        // 故障机型号 and 说明 were never set by loanOf, so they must be stored as empty texts, and the
        // new loan starts with 已返还 = 0.
        QCOMPARE(count(QStringLiteral("select count(*) from 领用记录 where 顾客 = '张三' and 领用日期 = '2024-01-05'"
                                      " and 备用机串码 = 'S1' and 备用机颜色 = '白' and 已返还 = 0"
                                      " and 故障机型号 = '' and 说明 = ''")),
                 1);
        QCOMPARE(stockValue(QStringLiteral("S1"), QStringLiteral("领用")).toInt(), 1);
        QCOMPARE(stockValue(QStringLiteral("S1"), QStringLiteral("顾客姓名")).toString(), QStringLiteral("张三"));
        QCOMPARE(stockValue(QStringLiteral("S1"), QStringLiteral("领用日期")).toString(), QStringLiteral("2024-01-05"));
        QCOMPARE(stockValue(QStringLiteral("S1"), QStringLiteral("颜色")).toString(), QStringLiteral("黑"));
    }

    // Each change is applied to the whole stock table after the Loan has been built from the
    // look-up.
    void loanIsRefusedWhenThePhoneChangedSinceTheLookUp_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        QTest::newRow("lent meanwhile") << QStringLiteral("update 备用机库 set 领用 = 1, 顾客姓名 = '李四'")
                                        << QStringLiteral("此串码的手机已经领用！");
        QTest::newRow("deleted meanwhile") << QStringLiteral("delete from 备用机库") << QStringLiteral("此串码不存在！");
    }
    void loanIsRefusedWhenThePhoneChangedSinceTheLookUp()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        addSparePhone(QStringLiteral("S1"));
        const Loan loan = loanOf(QStringLiteral("S1"), QStringLiteral("张三"), QDate(2024, 1, 5));
        // The Loan still says the phone is free and present, so lend() has to read the stock again
        // and refuse with the row's message. No loan record may be written.
        ProgramFixture::exec(change);
        QCOMPARE(thrown([&] { lend(loan); }), message);
        QCOMPARE(count(QStringLiteral("select count(*) from 领用记录")), 0);
    }

    // failStockUpdates() makes writes to the stock fail after the loan record could already have
    // been inserted. Finding no loan row and the phone still free shows that the two writes
    // succeed or fail together.
    void failingStockUpdateLeavesNoLoanRow()
    {
        addSparePhone(QStringLiteral("S1"));
        failStockUpdates();
        QVERIFY(!thrown([] { lend(loanOf(QStringLiteral("S1"), QStringLiteral("张三"), QDate(2024, 1, 5))); })
                     .isEmpty());
        QCOMPARE(count(QStringLiteral("select count(*) from 领用记录")), 0);
        QCOMPARE(stockValue(QStringLiteral("S1"), QStringLiteral("领用")).toInt(), 0);
    }

    void returnClosesTheLoanAndFreesThePhone()
    {
        addSparePhone(QStringLiteral("S1"));
        lend(loanOf(QStringLiteral("S1"), QStringLiteral("张三"), QDate(2024, 1, 5)));
        const qint64 id = ProgramFixture::scalar(QStringLiteral("select 序号 from 领用记录")).toLongLong();
        // The return date 01-03 is earlier than the loan date 01-05 and is still accepted. The
        // remark contains a quote and must be stored exactly as given.
        returnLoan(id, QDate(2024, 1, 3), QStringLiteral("屏幕有划痕 'ok'"));

        QCOMPARE(count(QStringLiteral("select count(*) from 领用记录 where 已返还 = 1 and 返还日期 = '2024-01-03'"
                                      " and 返还说明 = ?"),
                       {QStringLiteral("屏幕有划痕 'ok'")}),
                 1);
        // Returning the phone frees it by clearing 领用, the customer and the loan date in one step.
        QCOMPARE(count(QStringLiteral("select count(*) from 备用机库 where 领用 = 0 and 顾客姓名 is null"
                                      " and 领用日期 is null")),
                 1);
    }

    // This is the return-side counterpart of failingStockUpdateLeavesNoLoanRow. When the stock
    // write fails, the loan keeps 已返还 = 0 with no return date, and the phone stays lent.
    void failingStockUpdateLeavesTheLoanOpen()
    {
        addSparePhone(QStringLiteral("S1"));
        lend(loanOf(QStringLiteral("S1"), QStringLiteral("张三"), QDate(2024, 1, 5)));
        failStockUpdates();
        const qint64 id = ProgramFixture::scalar(QStringLiteral("select 序号 from 领用记录")).toLongLong();
        QVERIFY(!thrown([&] { returnLoan(id, QDate(2024, 1, 6), QString()); }).isEmpty());
        QCOMPARE(count(QStringLiteral("select count(*) from 领用记录 where 已返还 = 0 and 返还日期 is null")), 1);
        QCOMPARE(stockValue(QStringLiteral("S1"), QStringLiteral("领用")).toInt(), 1);
    }

    void aClosedLoanIsNotReturnedAgain()
    {
        // Returned, then lent again: a second return of the first loan must not free it.
        addSparePhone(QStringLiteral("S1"));
        lend(loanOf(QStringLiteral("S1"), QStringLiteral("张三"), QDate(2024, 1, 5)));
        const qint64 first = ProgramFixture::scalar(QStringLiteral("select 序号 from 领用记录")).toLongLong();
        returnLoan(first, QDate(2024, 1, 6), QStringLiteral("一"));
        lend(loanOf(QStringLiteral("S1"), QStringLiteral("李四"), QDate(2024, 1, 7)));

        // The second return is refused with the closed-loan message. The phone stays with 李四's
        // loan, and the first loan's remark "一" is not overwritten.
        QCOMPARE(thrown([&] { returnLoan(first, QDate(2024, 1, 8), QStringLiteral("二")); }),
                 QStringLiteral("该条记录中使用的备用手机已经返还完毕！"));
        QCOMPARE(stockValue(QStringLiteral("S1"), QStringLiteral("顾客姓名")).toString(), QStringLiteral("李四"));
        QCOMPARE(ProgramFixture::scalar(QStringLiteral("select 返还说明 from 领用记录 where 序号 = ?"), {first}).toString(),
                 QStringLiteral("一"));
    }

    // S2 is a second phone, lent to 王五, that the return must not touch.
    void aDeletedPhonesLoanIsStillReturned()
    {
        addSparePhone(QStringLiteral("S1"));
        addSparePhone(QStringLiteral("S2"), QStringLiteral("小米"), QStringLiteral("8"), QStringLiteral("白"),
                      QStringLiteral("无"), QStringLiteral("王五"), QStringLiteral("2024-01-01"));
        lend(loanOf(QStringLiteral("S1"), QStringLiteral("张三"), QDate(2024, 1, 5)));
        // Deleting S1 while it is lent leaves its loan open.
        deletePhone(QStringLiteral("S1"));
        QCOMPARE(count(QStringLiteral("select count(*) from 领用记录 where 已返还 = 0")), 1);

        returnLoan(ProgramFixture::scalar(QStringLiteral("select 序号 from 领用记录")).toLongLong(), QDate(2024, 1, 6),
                   QString());
        // The loan still closes even though its phone has no stock row. The one phone left lent is
        // S2.
        QCOMPARE(count(QStringLiteral("select count(*) from 领用记录 where 已返还 = 1")), 1);
        QCOMPARE(count(QStringLiteral("select count(*) from 备用机库 where 领用 = 1")), 1);
    }

    // Five loans are stored out of date order; see loansByStateAndDates. The date filter includes
    // both ends. With the bounds reversed, 01-09 to 01-05 returns the loans of 01-05 and 01-09,
    // the same as the bounds in their usual order.
    void loansByStateAndDates_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("customers");
        // An invalid date stands for "no date filter". The test turns it into std::nullopt.
        const QDate none;
        QTest::newRow("all, every date") << int(LoanState::All) << none << none
                                         << QStringList{"甲", "乙", "丙", "丁", "戊"};
        QTest::newRow("open, every date") << int(LoanState::Open) << none << none << QStringList{"甲", "丙", "戊"};
        QTest::newRow("returned, every date") << int(LoanState::Returned) << none << none << QStringList{"乙", "丁"};
        QTest::newRow("all, one day") << int(LoanState::All) << QDate(2024, 1, 5) << QDate(2024, 1, 5)
                                      << QStringList{"乙", "丙"};
        QTest::newRow("open, one day") << int(LoanState::Open) << QDate(2024, 1, 5) << QDate(2024, 1, 5)
                                       << QStringList{"丙"};
        QTest::newRow("all, bounds reversed") << int(LoanState::All) << QDate(2024, 1, 9) << QDate(2024, 1, 5)
                                              << QStringList{"乙", "丙", "丁"};
    }
    void loansByStateAndDates()
    {
        QFETCH(int, state);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, customers);
        // Entered out of date order; 乙 before 丙 on the same day.
        addLoan(QStringLiteral("丁"), QStringLiteral("S4"), QStringLiteral("2024-01-09"), QStringLiteral("2024-01-10"));
        addLoan(QStringLiteral("甲"), QStringLiteral("S1"), QStringLiteral("2024-01-01"));
        addLoan(QStringLiteral("乙"), QStringLiteral("S2"), QStringLiteral("2024-01-05"), QStringLiteral("2024-01-06"));
        addLoan(QStringLiteral("丙"), QStringLiteral("S3"), QStringLiteral("2024-01-05"));
        addLoan(QStringLiteral("戊"), QStringLiteral("S5"), QStringLiteral("2024-02-01"));
        std::optional<std::pair<QDate, QDate>> dates;
        if (from.isValid())
            dates = std::make_pair(from, to);
        // Rows come back ordered by date and then by entry order. That is why 甲, 乙, 丙, 丁, 戊 is the
        // full list even though 丁 was entered first.
        QCOMPARE(loanCustomers(loans(LoanState(state), dates)), customers);
    }

    // The search matches part of the serial and ignores letter case; "a100" finds A100. It takes
    // LIKE wildcards as plain characters, so "_1%" finds only A_1%, and a double quote counts as
    // an ordinary character. Both open and returned loans are found.
    void searchBySerialIgnoresTheState()
    {
        addLoan(QStringLiteral("甲"), QStringLiteral("A100"), QStringLiteral("2024-01-03"), QStringLiteral("2024-01-04"));
        addLoan(QStringLiteral("乙"), QStringLiteral("B100"), QStringLiteral("2024-01-02"));
        addLoan(QStringLiteral("丙"), QStringLiteral("A200"), QStringLiteral("2024-01-01"));
        addLoan(QStringLiteral("丁"), QStringLiteral("A_1%"), QStringLiteral("2024-01-05"));
        // The results are ordered by loan date: 丙 (01-01), 甲 (01-03), 丁 (01-05).
        QCOMPARE(loanCustomers(loansBySerial(QStringLiteral("A"))), (QStringList{"丙", "甲", "丁"}));
        QCOMPARE(loanCustomers(loansBySerial(QStringLiteral("100"))), (QStringList{"乙", "甲"}));
        QCOMPARE(loanCustomers(loansBySerial(QStringLiteral("_1%"))), (QStringList{"丁"}));
        addLoan(QStringLiteral("戊"), QStringLiteral("Q\"12a"), QStringLiteral("2024-01-06"));
        QCOMPARE(loanCustomers(loansBySerial(QStringLiteral("q\"12A"))), (QStringList{"戊"}));
        QCOMPARE(loanCustomers(loansBySerial(QStringLiteral("\"1"))), (QStringList{"戊"}));
        QCOMPARE(loanCustomers(loansBySerial(QStringLiteral("a100"))), (QStringList{"甲"}));
        // Empty search text finds all five loans.
        QCOMPARE(loanCustomers(loansBySerial(QString())).size(), 5);
    }

    void searchBySerialHeldByMostLoans()
    {
        // Enough loans sharing a piece for the search to pass the serial index by.
        ProgramFixture::exec(QStringLiteral(
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < 2500)"
            " insert into 领用记录(顾客, 领用日期, 备用机串码) select 'c' || i, '2024-01-01', '8600' || %1 from n")
                                 .arg(ProgramFixture::zeroPadded(QStringLiteral("i"), 5)));
        addLoan(QStringLiteral("甲"), QStringLiteral("7700012"), QStringLiteral("2024-01-02"));
        // Whichever way a search takes, it finds what a substring test finds.
        for (const char *text : {"8600", "000012", "0001", "86000", "0249", "9"}) {
            // The expected count comes from the dialect's own substring predicate, run on the same
            // bound text. This checks loansBySerial against it whatever plan the search takes.
            const int expected = count(QStringLiteral("select count(*) from 领用记录 where ")
                                           + Dialect::of(QSqlDatabase::database()).holdsText(QStringLiteral("备用机串码")),
                                       {QString::fromLatin1(text)});
            QCOMPARE(loanCustomers(loansBySerial(QString::fromLatin1(text))).size(), expected);
        }
        // After 甲's row is deleted, the same search finds nothing, so results follow the table's
        // current rows.
        QCOMPARE(loanCustomers(loansBySerial(QStringLiteral("77000"))), (QStringList{"甲"}));
        ProgramFixture::exec(QStringLiteral("delete from 领用记录 where 顾客 = '甲'"));
        QVERIFY(loanCustomers(loansBySerial(QStringLiteral("77000"))).isEmpty());
    }

    // Each open loan's own phone is looked up by its serial in the index of returned phones,
    // never by reading 流水记录 (a million records).
    void listsLookUpThePhonesReturnInAnIndex_data()
    {
        // Each value is an index into `queries` below.
        QTest::addColumn<int>("list");
        QTest::newRow("open loans") << 0;
        QTest::newRow("every loan of a month") << 1;
        QTest::newRow("search by serial") << 2;
        QTest::newRow("search by serial in the serial index") << 3;
    }

    // Only SQLite's EXPLAIN QUERY PLAN gives these detail texts, so the test is skipped on
    // PostgreSQL. No plan step may scan `r` in full. Exactly one step may search `r`, and that
    // step must use the 流水记录_已返回串码 index.
    void listsLookUpThePhonesReturnInAnIndex()
    {
        QFETCH(int, list);
        if (ProgramFixture::engine() == Engine::PostgreSQL)
            QSKIP("the plan of SQLite's own planner");
        addLoan(QStringLiteral("甲"), QStringLiteral("A100"), QStringLiteral("2024-01-03"));
        const ListQuery queries[] = {loans(LoanState::Open, std::nullopt),
                                     loans(LoanState::All, std::pair{QDate(2024, 1, 1), QDate(2024, 1, 31)}),
                                     loansBySerial(QStringLiteral("A")), loansBySerial(QStringLiteral("A10"))};
        // The plan is built with the query's own bound values, so it is the plan the list actually
        // runs with.
        QSqlQuery plan = Sql::exec(QStringLiteral("explain query plan ") + queries[list].statement, queries[list].values);
        QStringList phones;
        while (plan.next()) {
            const QString step = plan.value(QStringLiteral("detail")).toString();
            QVERIFY2(!step.startsWith(QStringLiteral("SCAN r")), qPrintable(step));
            if (step.startsWith(QStringLiteral("SEARCH r ")))
                phones << step;
        }
        QCOMPARE(phones.size(), 1);
        QVERIFY2(phones.at(0).contains(QStringLiteral("INDEX 流水记录_已返回串码")), qPrintable(phones.at(0)));
    }

private:
    std::unique_ptr<ProgramFixture> m_program;
};

QTEST_MAIN(TestLoanerStore)
#include "tst_loanerstore.moc"
