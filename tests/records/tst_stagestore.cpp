// The pick-up and repair statements, called without any window.

#include "fixture.h"
#include "core/session.h"
#include "stagephones.h"
#include "sql/sql.h"
#include "records/store/stagestore.h"

#include <QTest>

using StageStore::Stage;

// Each test function drives StageStore against a database that a fresh ProgramFixture builds. It
// then checks the outcome by reading the tables back directly with SQL, rather than through the
// store.
class TestStageStore : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void stageConditions_data();
    void stageConditions();
    void searchListsMatchesOldestIntakeFirst();
    void searchTakesTheTextLiterally_data();
    void searchTakesTheTextLiterally();
    void searchRefusesUnlistedFields_data();
    void searchRefusesUnlistedFields();
    void dropDownsOfferStoredValues();
    void listsAreReadFromTheStageIndexAlone_data();
    void listsAreReadFromTheStageIndexAlone();

    void pickUpStampsEveryRowAndCopiesThemInListOrder();
    void pickUpFailureRollsBackEveryRow();
    void batchIsAllOrNothing_data();
    void batchIsAllOrNothing();
    void markRepairedStampsEveryRowAndCopiesThemInListOrder();
    void repairPrice_data();
    void repairPrice();
    void outcome_data();
    void outcome();
    void outcomeWithBadNewPriceWritesNothing();
    void handledMeanwhileRefusesTheWholeBatch_data();
    void handledMeanwhileRefusesTheWholeBatch();
    void staleRepairPriceIsRefused();
    void desksKeepTheirOwnScratchRows();

private:
    // Runs a list query with its bound values and returns the 编号 column in the order the query
    // yields it, so tests can compare both membership and sort order.
    static QStringList listed(const StageStore::ListQuery &query);
    // Phones 0000000001 to `count`, booked in on the first days of March 2024, at `stage`.
    static void insertPhonesAt(Stage stage, int count);
    // Every row of `table` with every field, as text.
    static QString tableText(const QString &table);

    // Created in init() and reset in cleanup(). Qt Test calls these around every test function and
    // every data row, so no row sees another row's phones or scratch rows.
    std::unique_ptr<ProgramFixture> m_program;
};

void TestStageStore::init() { m_program = std::make_unique<ProgramFixture>(); }

void TestStageStore::cleanup() { m_program.reset(); }

QString TestStageStore::tableText(const QString &table)
{
    // Ordering by 编号 makes two snapshots of the same rows compare equal however the engine happens
    // to return them.
    QSqlQuery rows = Sql::exec(QStringLiteral("select * from %1 order by 编号").arg(table));
    QStringList text;
    while (rows.next()) {
        // Every column is taken, so a change to any field of any row, not just the fields a test
        // names, makes a before-and-after comparison fail.
        for (int field = 0; field < rows.record().count(); ++field)
            text << rows.value(field).toString();
        // A lone "\n" entry marks the end of each row; after the join it shows as "|\n|" between
        // rows.
        text << QStringLiteral("\n");
    }
    // The joined text is only ever compared for equality. NULL and empty text both come out empty
    // here, so the snapshot cannot tell them apart.
    return text.join(QLatin1Char('|'));
}

QStringList TestStageStore::listed(const StageStore::ListQuery &query)
{
    // Executes exactly the statement and values the store built. The tests therefore check the
    // real SQL a window would run, not a copy of it.
    QSqlQuery rows = Sql::exec(query.statement, query.values);
    QStringList numbers;
    while (rows.next())
        numbers << rows.value(QStringLiteral("编号")).toString();
    return numbers;
}

void TestStageStore::insertPhonesAt(Stage stage, int count)
{
    // The number and date are built from a single digit, so they only stay ten characters and a
    // valid day for counts of 1 to 9.
    for (int i = 1; i <= count; ++i) {
        Phone phone(QStringLiteral("000000000%1").arg(i), QStringLiteral("2024-03-0%1").arg(i));
        // Any stage past WaitingPickUp needs the phone picked up first.
        if (stage != Stage::WaitingPickUp)
            phone.pickedUp();
        // WaitingReturn additionally needs 已维修 = 1, while InRepair stays picked up but unrepaired.
        if (stage == Stage::WaitingReturn)
            phone.set(QStringLiteral("已维修"), 1);
        phone.insert();
    }
}

void TestStageStore::stageConditions_data()
{
    // The four flags are stored as the integers 0 or 1. The two booleans say whether the phone
    // should appear in the pick-up list and in the repair list.
    QTest::addColumn<int>("pickedUp");
    QTest::addColumn<int>("sentBack");
    QTest::addColumn<int>("repaired");
    QTest::addColumn<int>("returned");
    QTest::addColumn<bool>("inPickUp");
    QTest::addColumn<bool>("inRepair");

    // Only a booked-in phone with no flag set belongs to the pick-up list. Only a picked-up phone
    // with none of 退货, 已维修 or 已返回 belongs to the repair list. Every other combination, including
    // 退货 alone, leaves both lists.
    QTest::newRow("booked in") << 0 << 0 << 0 << 0 << true << false;
    QTest::newRow("sent back before pick-up") << 0 << 1 << 0 << 0 << false << false;
    QTest::newRow("picked up") << 1 << 0 << 0 << 0 << false << true;
    QTest::newRow("sent back unrepaired") << 1 << 1 << 1 << 0 << false << false;
    QTest::newRow("sent back, flag only") << 1 << 1 << 0 << 0 << false << false;
    QTest::newRow("repaired") << 1 << 0 << 1 << 0 << false << false;
    QTest::newRow("returned") << 1 << 0 << 0 << 1 << false << false;
    QTest::newRow("repaired and returned") << 1 << 0 << 1 << 1 << false << false;
}

void TestStageStore::stageConditions()
{
    QFETCH(int, pickedUp);
    QFETCH(int, sentBack);
    QFETCH(int, repaired);
    QFETCH(int, returned);
    QFETCH(bool, inPickUp);
    QFETCH(bool, inRepair);

    Phone(QStringLiteral("0000000001"), QStringLiteral("2024-03-01"))
        .set(QStringLiteral("已检测"), pickedUp)
        .set(QStringLiteral("退货"), sentBack)
        .set(QStringLiteral("已维修"), repaired)
        .set(QStringLiteral("已返回"), returned)
        .insert();

    // The plain list and a search with empty text are checked against the same expectation, so
    // both queries must share one stage condition.
    QCOMPARE(listed(StageStore::waiting(Stage::WaitingPickUp)).size(), inPickUp ? 1 : 0);
    QCOMPARE(listed(StageStore::waiting(Stage::InRepair)).size(), inRepair ? 1 : 0);
    QCOMPARE(listed(*StageStore::search(Stage::WaitingPickUp, QStringLiteral("型号"), QString())).size(), inPickUp ? 1 : 0);
    QCOMPARE(listed(*StageStore::search(Stage::InRepair, QStringLiteral("型号"), QString())).size(), inRepair ? 1 : 0);
}

void TestStageStore::searchListsMatchesOldestIntakeFirst()
{
    // Intake dates are deliberately out of number order, so a list sorted by 编号 would fail the
    // ordering checks below.
    Phone(QStringLiteral("0000000001"), QStringLiteral("2024-03-09")).set(QStringLiteral("电话"), QStringLiteral("13912345678")).insert();
    Phone(QStringLiteral("0000000002"), QStringLiteral("2024-03-01")).set(QStringLiteral("电话"), QStringLiteral("0755-1313")).insert();
    Phone(QStringLiteral("0000000003"), QStringLiteral("2024-02-01")).set(QStringLiteral("电话"), QStringLiteral("0755-8888")).insert();
    // Phone 4 has the oldest intake, but it is picked up, so it must appear only in the repair
    // search.
    Phone(QStringLiteral("0000000004"), QStringLiteral("2024-01-01")).set(QStringLiteral("电话"), QStringLiteral("13800000000")).pickedUp().insert();
    Phone(QStringLiteral("0000000005"), QStringLiteral("2024-03-05")).set(QStringLiteral("电话"), QStringLiteral("13700000000")).insert();

    // "13" matches anywhere in the text: 0755-1313 matches in its middle, while 0755-8888 does not
    // match at all. The matches then sort by intake date: 03-01 (phone 2), 03-05 (phone 5), 03-09
    // (phone 1).
    QCOMPARE(listed(*StageStore::search(Stage::WaitingPickUp, QStringLiteral("电话"), QStringLiteral("13"))),
             (QStringList{QStringLiteral("0000000002"), QStringLiteral("0000000005"), QStringLiteral("0000000001")}));
    QCOMPARE(listed(*StageStore::search(Stage::InRepair, QStringLiteral("电话"), QStringLiteral("13"))),
             QStringList{QStringLiteral("0000000004")});
    // The unfiltered list keeps phone 3, whose February intake puts it first.
    QCOMPARE(listed(StageStore::waiting(Stage::WaitingPickUp)),
             (QStringList{QStringLiteral("0000000003"), QStringLiteral("0000000002"), QStringLiteral("0000000005"),
                          QStringLiteral("0000000001")}));
}

void TestStageStore::searchTakesTheTextLiterally_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    // % and _ are LIKE wildcards. Each must match only a name that literally contains it: a
    // wildcard reading of % would list all three named phones.
    QTest::newRow("percent sign") << QStringLiteral("%") << QStringList{QStringLiteral("0000000002")};
    QTest::newRow("underscore") << QStringLiteral("_") << QStringList{QStringLiteral("0000000003")};
    // A single quote that reached the SQL text unescaped would break the statement, so this row
    // also shows the text is passed as a value.
    QTest::newRow("single quote") << QStringLiteral("O'N") << QStringList{QStringLiteral("0000000001")};
    // Lower-case o'n still finds O'Neil, so the match ignores case for these Latin letters.
    QTest::newRow("lower case finds upper case") << QStringLiteral("o'n") << QStringList{QStringLiteral("0000000001")};
    // Empty text matches every non-null name. Phone 4, whose 顾客名称 is NULL, stays out of the
    // result.
    QTest::newRow("empty text lists every named customer")
        << QString() << QStringList{QStringLiteral("0000000001"), QStringLiteral("0000000002"), QStringLiteral("0000000003")};
}

void TestStageStore::searchTakesTheTextLiterally()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    Phone(QStringLiteral("0000000001"), QStringLiteral("2024-03-01")).set(QStringLiteral("顾客名称"), QStringLiteral("O'Neil")).insert();
    Phone(QStringLiteral("0000000002"), QStringLiteral("2024-03-02")).set(QStringLiteral("顾客名称"), QStringLiteral("打折50%店")).insert();
    Phone(QStringLiteral("0000000003"), QStringLiteral("2024-03-03")).set(QStringLiteral("顾客名称"), QStringLiteral("a_b")).insert();
    // A NULL name tests how the search treats a missing value, as opposed to an empty one.
    Phone(QStringLiteral("0000000004"), QStringLiteral("2024-03-04")).set(QStringLiteral("顾客名称"), QVariant()).insert();

    QCOMPARE(listed(*StageStore::search(Stage::WaitingPickUp, QStringLiteral("顾客名称"), text)), expected);
}

void TestStageStore::searchRefusesUnlistedFields_data()
{
    QTest::addColumn<int>("stage");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("listed");

    // The same field can be searchable in one stage and not in another: 处理意见 is offered for repair
    // but not for pick-up.
    QTest::newRow("pick-up 配件") << int(Stage::WaitingPickUp) << QStringLiteral("配件") << true;
    QTest::newRow("pick-up 处理意见") << int(Stage::WaitingPickUp) << QStringLiteral("处理意见") << false;
    QTest::newRow("repair 处理意见") << int(Stage::InRepair) << QStringLiteral("处理意见") << true;
    QTest::newRow("a column that is not offered") << int(Stage::InRepair) << QStringLiteral("编号") << false;
    // Field names are matched against a fixed list rather than pasted into the statement. Text
    // shaped like SQL therefore only yields an empty optional.
    QTest::newRow("SQL in the box") << int(Stage::WaitingPickUp) << QStringLiteral("顾客名称 like '%' or 1=1 --") << false;
    QTest::newRow("empty") << int(Stage::InRepair) << QString() << false;
}

void TestStageStore::searchRefusesUnlistedFields()
{
    QFETCH(int, stage);
    QFETCH(QString, field);
    QFETCH(bool, listed);
    // search() gives an empty optional exactly when searchFields() does not offer the field. This
    // keeps the two in step for every row.
    QCOMPARE(StageStore::search(Stage(stage), field, QStringLiteral("x")).has_value(), listed);
    QCOMPARE(StageStore::searchFields(Stage(stage)).contains(field), listed);
}

void TestStageStore::dropDownsOfferStoredValues()
{
    // Phones 1 and 2 are picked up while phones 3 and 4 are not. This shows whether the drop-down
    // lists are confined to a stage.
    Phone(QStringLiteral("0000000001"), QStringLiteral("2024-03-01")).pickedUp().set(QStringLiteral("维修备注"), QStringLiteral("换屏")).insert();
    Phone(QStringLiteral("0000000002"), QStringLiteral("2024-03-01")).pickedUp().set(QStringLiteral("维修工程师"), QStringLiteral("小李")).insert();
    Phone(QStringLiteral("0000000003"), QStringLiteral("2024-03-01")).set(QStringLiteral("颜色"), QStringLiteral("白色")).insert();

    // Sorted before comparing because only the set of names is fixed. 老王 is not inserted by this
    // test, so technicians() also draws on data the fixture supplies.
    QStringList technicians = StageStore::technicians();
    technicians.sort();
    QCOMPARE(technicians, (QStringList{QStringLiteral("小李"), QStringLiteral("老王")}));
    QCOMPARE(StageStore::repairRemarks(), QStringList{QStringLiteral("换屏")});
    // Only counts are checked for colours and models, since most of those values come from data
    // this test does not set.
    QCOMPARE(StageStore::colours().size(), 2);
    QCOMPARE(StageStore::models().size(), 3);
    QCOMPARE(StageStore::accessories(), QStringList{QStringLiteral("电池")});

    // Phone 4 is booked in but not picked up, yet its remark is still offered. repairRemarks()
    // also re-reads the table on each call rather than keeping the earlier answer.
    Phone(QStringLiteral("0000000004"), QStringLiteral("2024-03-01")).set(QStringLiteral("维修备注"), QStringLiteral("补焊")).insert();
    QCOMPARE(StageStore::repairRemarks().size(), 2);
}

void TestStageStore::listsAreReadFromTheStageIndexAlone_data()
{
    QTest::addColumn<int>("stage");
    // An empty field selects the unfiltered list, and 客户发货日期 selects the arrival-date query. Any
    // other field is run through search().
    QTest::addColumn<QString>("field");  // empty: the whole list
    QTest::addColumn<QString>("index");

    const QString pickUpIndex = QStringLiteral("流水记录_待领机");
    const QString repairIndex = QStringLiteral("流水记录_待维修");
    QTest::newRow("pick-up list") << int(Stage::WaitingPickUp) << QString() << pickUpIndex;
    // One row is generated per searchable field. A field added to searchFields() therefore gets
    // its query-plan check without any edit here.
    for (const QString &field : StageStore::searchFields(Stage::WaitingPickUp))
        QTest::addRow("pick-up search in %s", qPrintable(field)) << int(Stage::WaitingPickUp) << field << pickUpIndex;
    QTest::newRow("repair list") << int(Stage::InRepair) << QString() << repairIndex;
    for (const QString &field : StageStore::searchFields(Stage::InRepair))
        QTest::addRow("repair search in %s", qPrintable(field)) << int(Stage::InRepair) << field << repairIndex;
    QTest::newRow("return list") << int(Stage::WaitingReturn) << QString() << QStringLiteral("流水记录_待返回");
    QTest::newRow("return search by arrival") << int(Stage::WaitingReturn) << QStringLiteral("客户发货日期")
                                              << QStringLiteral("流水记录_待返回");
}

// A list of 100,000 waiting phones must neither visit the table nor sort; the spare phones
// the return list looks up for its phones are looked up in indexes too.
void TestStageStore::listsAreReadFromTheStageIndexAlone()
{
    QFETCH(int, stage);
    QFETCH(QString, field);
    QFETCH(QString, index);
    // The expected plan text is SQLite's own EXPLAIN QUERY PLAN output, so other engines skip the
    // test rather than fail it.
    if (ProgramFixture::engine() != Engine::SQLite)
        QSKIP("the plan of SQLite's own planner");
    // Arrival dates are passed as 5 March then 1 March. Only the plan is inspected here, never the
    // rows.
    const StageStore::ListQuery query =
        field.isEmpty()                          ? StageStore::waiting(Stage(stage))
        : field == QStringLiteral("客户发货日期") ? StageStore::arrivedBetween(Stage(stage), QDate(2024, 3, 5), QDate(2024, 3, 1))
                                                 : *StageStore::search(Stage(stage), field, QStringLiteral("1"));

    // Prefixing the store's statement keeps its bound values, so the plan is the one the real
    // query would get.
    QSqlQuery plan = Sql::exec(QStringLiteral("explain query plan ") + query.statement, query.values);
    QStringList steps;
    while (plan.next())
        steps << plan.value(QStringLiteral("detail")).toString();
    // The first step must read the stage's own covering index. That way the list is served without
    // touching 流水记录 itself.
    QVERIFY2(steps.at(0).contains(QStringLiteral("USING COVERING INDEX ") + index), qPrintable(steps.at(0)));
    QStringList lookUps;
    for (const QString &step : steps.mid(1)) {
        // A SCAN in any later step would read a whole table, and TEMP B-TREE means an explicit
        // sort. Either would make the cost grow with the number of waiting phones.
        QVERIFY2(!step.startsWith(QStringLiteral("SCAN")) && !step.contains(QStringLiteral("TEMP B-TREE")),
                 qPrintable(step));
        if (step.startsWith(QStringLiteral("SEARCH"))) {
            // An index of the schema's: SQLite builds an automatic one when none fits.
            QVERIFY2(step.contains(QStringLiteral(" INDEX ")) && !step.contains(QStringLiteral("AUTOMATIC")),
                     qPrintable(step));
            // Only SEARCH steps are collected, which gives the number of indexed look-ups the
            // query makes beyond its main index.
            lookUps << step;
        }
    }
    // Only the return list joins other tables: exactly two look-ups, and the second must go
    // through 领用记录_未返还故障机.
    QCOMPARE(lookUps.size(), Stage(stage) == Stage::WaitingReturn ? 2 : 0);
    if (Stage(stage) == Stage::WaitingReturn)
        QVERIFY2(lookUps.at(1).contains(QStringLiteral("领用记录_未返还故障机")), qPrintable(lookUps.at(1)));
}

void TestStageStore::pickUpStampsEveryRowAndCopiesThemInListOrder()
{
    for (int i = 1; i <= 4; ++i)
        Phone(QStringLiteral("000000000%1").arg(i), QStringLiteral("2024-03-0%1").arg(i)).insert();
    // A leftover row for this desk in 临时. The check on scratchNumbers() below then proves that
    // pickUp() replaces the desk's earlier rows instead of appending to them.
    ProgramFixture::exec(QStringLiteral("insert into 临时(编号, 服务台) values ('9999999999', ?)"), {Session::desk()});

    // The remark contains a quote, so it must travel as a bound value. It is compared back
    // character for character below.
    const StageStore::PickUpBatch batch{QDate(2024, 4, 2), QStringLiteral("老王"), QStringLiteral("它's急"), QStringLiteral("0003")};
    // The rows are given in the order 3, 1, 4 and carry prices 120.5, 0 and -5. Negative and zero
    // prices are accepted, and an empty fault is stored as empty.
    StageStore::pickUp(batch, {{QStringLiteral("0000000003"), QStringLiteral("屏碎"), QStringLiteral("换屏"), QStringLiteral("120.5")},
                               {QStringLiteral("0000000001"), QStringLiteral("进水"), QStringLiteral("烘干"), QStringLiteral("0")},
                               {QStringLiteral("0000000004"), QString(), QString(), QStringLiteral("-5")}});

    const QStringList taken{QStringLiteral("0000000003"), QStringLiteral("0000000001"), QStringLiteral("0000000004")};
    // Scratch rows follow the order of the batch, not the order of 编号, and the leftover 9999999999
    // is gone.
    QCOMPARE(scratchNumbers(), taken);
    for (const QString &number : taken) {
        QCOMPARE(storedField(number, QStringLiteral("已检测")).toInt(), 1);
        QCOMPARE(storedField(number, QStringLiteral("检测日期")).toString(), QStringLiteral("2024-04-02"));
        QCOMPARE(storedField(number, QStringLiteral("检测经手人")).toString(), QStringLiteral("0003"));
        QCOMPARE(storedField(number, QStringLiteral("检测备注")).toString(), QStringLiteral("它's急"));
        QCOMPARE(storedField(number, QStringLiteral("维修工程师")).toString(), QStringLiteral("老王"));
    }
    QCOMPARE(storedField(QStringLiteral("0000000003"), QStringLiteral("故障现象")).toString(), QStringLiteral("屏碎"));
    QCOMPARE(storedField(QStringLiteral("0000000003"), QStringLiteral("处理意见")).toString(), QStringLiteral("换屏"));
    QCOMPARE(storedField(QStringLiteral("0000000003"), QStringLiteral("维修价格")).toDouble(), 120.5);
    QCOMPARE(storedField(QStringLiteral("0000000004"), QStringLiteral("维修价格")).toDouble(), -5.0);
    QCOMPARE(storedField(QStringLiteral("0000000004"), QStringLiteral("故障现象")).toString(), QString());
    // Phone 2 was not in the batch, so it keeps 已检测 = 0 and a NULL 检测日期.
    QCOMPARE(storedField(QStringLiteral("0000000002"), QStringLiteral("已检测")).toInt(), 0);
    QVERIFY(storedField(QStringLiteral("0000000002"), QStringLiteral("检测日期")).isNull());

    // The scratch row carries the batch's values and the phone's own.
    QSqlQuery row = Sql::exec(QStringLiteral("select 串码, 价格, 故障现象, 维修工程师, 检测备注, 检测日期, 维修价格, 客户发货日期,"
                                             " 维修日期 from 临时 where 编号 = '0000000003'"));
    QVERIFY(row.next());
    // 串码 and 价格 come from the stored phone rather than from the batch. 客户发货日期 repeats the date
    // phone 3 was created with.
    QCOMPARE(row.value(0).toString(), QStringLiteral("86000000000003"));
    QCOMPARE(row.value(1).toDouble(), 100.0);
    QCOMPARE(row.value(2).toString(), QStringLiteral("屏碎"));
    QCOMPARE(row.value(3).toString(), QStringLiteral("老王"));
    QCOMPARE(row.value(4).toString(), QStringLiteral("它's急"));
    QCOMPARE(row.value(5).toString(), QStringLiteral("2024-04-02"));
    QCOMPARE(row.value(6).toDouble(), 120.5);
    QCOMPARE(row.value(7).toString(), QStringLiteral("2024-03-03"));
    // 维修日期 stays NULL because pick-up does not stamp a repair date.
    QVERIFY(row.value(8).isNull());
}

void TestStageStore::pickUpFailureRollsBackEveryRow()
{
    for (int i = 1; i <= 3; ++i)
        Phone(QStringLiteral("000000000%1").arg(i), QStringLiteral("2024-03-0%1").arg(i)).insert();

    // This scratch row must survive the refused batch, as the last check shows.
    ProgramFixture::exec(QStringLiteral("insert into 临时(编号, 服务台) values ('9999999999', ?)"), {Session::desk()});
    QString error;
    try {
        // The second row's price "1.2.3" cannot be read as a number. The message must name both
        // the phone and the text typed.
        StageStore::pickUp({QDate(2024, 4, 2), QStringLiteral("老王"), QString(), QStringLiteral("0003")},
                           {{QStringLiteral("0000000001"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("10")},
                            {QStringLiteral("0000000002"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("1.2.3")},
                            {QStringLiteral("0000000003"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("30")}});
    } catch (const Refusal &failure) {
        error = failure.message();
    }

    QVERIFY2(error.contains(QStringLiteral("0000000002")) && error.contains(QStringLiteral("1.2.3")), qPrintable(error));
    // Phone 1 came before the bad row, yet it is neither stamped nor given the fault "a". Nothing
    // of the batch lands, whatever order the rows have.
    QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from 流水记录 where 已检测 = 1")).toInt(), 0);
    QCOMPARE(storedField(QStringLiteral("0000000001"), QStringLiteral("故障现象")).toString(), QStringLiteral("不开机"));
    QCOMPARE(scratchNumbers(), QStringList{QStringLiteral("9999999999")});
}

void TestStageStore::batchIsAllOrNothing_data()
{
    // Stage is used directly as a column type here, unlike the int columns earlier.
    QTest::addColumn<Stage>("stage");
    QTest::newRow("pick-up") << Stage::WaitingPickUp;
    QTest::newRow("repair") << Stage::InRepair;
    QTest::newRow("return") << Stage::WaitingReturn;
}

// A batch is written in one transaction of its store, with its rows of the scratch table:
// a statement failing on the third phone leaves every table as it was, the previous batch's
// scratch rows included, and the connection ready for the next batch.
void TestStageStore::batchIsAllOrNothing()
{
    QFETCH(Stage, stage);
    QStringList numbers;
    QList<StageStore::PickUpRow> pickUps;
    QList<StageStore::ReturnRow> returns;
    // Five phones are put at the stage under test, so that the third one can fail partway through
    // the batch.
    insertPhonesAt(stage, 5);
    for (int i = 1; i <= 5; ++i) {
        numbers << QStringLiteral("000000000%1").arg(i);
        pickUps << StageStore::PickUpRow{numbers.last(), QStringLiteral("屏碎"), QStringLiteral("换屏"), QStringLiteral("10")};
        // The return rows pair each number with a serial built by prefixing it.
        returns << StageStore::ReturnRow{numbers.last(), QStringLiteral("8611") + numbers.last()};
    }
    // Return batches write their scratch rows to 装箱单, while the other two batches write to 临时.
    const QString scratch = stage == Stage::WaitingReturn ? QStringLiteral("装箱单") : QStringLiteral("临时");
    // Stands in for the previous batch's scratch row. A failed batch must not clear it, and a
    // successful one must replace it.
    ProgramFixture::exec(QStringLiteral("insert into %1(串码, 行号, 服务台) values ('上一批', 1, ?)").arg(scratch), {Session::desk()});
    // Makes updates of phone 3 in 流水记录 fail with the message 磁盘读写出错 until allowWrites() lifts the
    // rule named 第三台出错.
    ProgramFixture::refuseWrites(QStringLiteral("第三台出错"), QStringLiteral("update"), QStringLiteral("流水记录"),
                                 QStringLiteral("old.编号 = '0000000003'"), QStringLiteral("磁盘读写出错"));
    // Taken after the rule is set and before the save, so the comparison covers exactly what the
    // failed batch might have written.
    const QString before = tableText(QStringLiteral("流水记录"));
    // The same lambda runs the batch twice: once failing and once after writes are allowed again.
    const auto save = [&] {
        if (stage == Stage::WaitingPickUp)
            StageStore::pickUp({QDate(2024, 4, 2), QStringLiteral("老王"), QString(), QStringLiteral("0003")}, pickUps);
        else if (stage == Stage::InRepair)
            StageStore::markRepaired({QDate(2024, 5, 6), QStringLiteral("换主板"), QStringLiteral("0004")}, numbers);
        else
            StageStore::markReturned({QDate(2024, 6, 1), QStringLiteral("SF1"), QString(), QStringLiteral("0005")}, returns);
    };
    QString error;
    try {
        save();
    } catch (const Failure &thrown) {
        error = thrown.message();
    }

    // The database's own message must reach the caller.
    QVERIFY2(error.contains(QStringLiteral("磁盘读写出错")), qPrintable(error));
    QCOMPARE(tableText(QStringLiteral("流水记录")), before);
    // Exactly one scratch row, the previous batch's, so the batch's own rows were rolled back
    // together with the updates.
    QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from %1").arg(scratch)).toInt(), 1);
    QCOMPARE(ProgramFixture::scalar(QStringLiteral("select 串码 from %1").arg(scratch)).toString(), QStringLiteral("上一批"));
    // The connection is left outside any transaction: the next batch saves, in place of
    // the previous batch's rows.
    ProgramFixture::allowWrites(QStringLiteral("第三台出错"), QStringLiteral("流水记录"));
    // Succeeds only if the failed attempt ended its transaction, and throws otherwise.
    save();
    QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from %1").arg(scratch)).toInt(), 5);
    // The successful batch deletes this desk's earlier row before writing its five rows.
    QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from %1 where 串码 = '上一批'").arg(scratch)).toInt(), 0);
}

void TestStageStore::markRepairedStampsEveryRowAndCopiesThemInListOrder()
{
    for (int i = 1; i <= 4; ++i)
        Phone(QStringLiteral("000000000%1").arg(i), QStringLiteral("2024-03-0%1").arg(i)).pickedUp().set(QStringLiteral("已换机"), 1).insert();

    // The numbers are given as 4, 2, 1 with phone 3 left out. Scratch order must follow the list,
    // and phone 3 must stay unrepaired.
    StageStore::markRepaired({QDate(2024, 5, 6), QStringLiteral("换主板"), QStringLiteral("0004")},
                             {QStringLiteral("0000000004"), QStringLiteral("0000000002"), QStringLiteral("0000000001")});

    const QStringList marked{QStringLiteral("0000000004"), QStringLiteral("0000000002"), QStringLiteral("0000000001")};
    QCOMPARE(scratchNumbers(), marked);
    for (const QString &number : marked) {
        QCOMPARE(storedField(number, QStringLiteral("已维修")).toInt(), 1);
        // Marking repaired clears both 已换机 and 退货, whatever they held before.
        QCOMPARE(storedField(number, QStringLiteral("已换机")).toInt(), 0);
        QCOMPARE(storedField(number, QStringLiteral("退货")).toInt(), 0);
        QCOMPARE(storedField(number, QStringLiteral("维修日期")).toString(), QStringLiteral("2024-05-06"));
        QCOMPARE(storedField(number, QStringLiteral("维修经手人")).toString(), QStringLiteral("0004"));
        QCOMPARE(storedField(number, QStringLiteral("维修备注")).toString(), QStringLiteral("换主板"));
    }
    QCOMPARE(storedField(QStringLiteral("0000000003"), QStringLiteral("已维修")).toInt(), 0);
    // In SQL, || yields NULL if any part is NULL. The single comparison therefore also proves that
    // none of the four copied fields is NULL.
    QCOMPARE(ProgramFixture::scalar(QStringLiteral("select 维修备注 || '/' || 维修日期 || '/' || 接机备注 || '/' || 检测日期"
                                                   " from 临时 where 编号 = '0000000002'")).toString(),
             QStringLiteral("换主板/2024-05-06/无/2024-03-02"));
}

void TestStageStore::repairPrice_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("stored");

    QTest::newRow("12.5") << QStringLiteral("12.5") << true << 12.5;
    // Empty text and text of blanks both store 0. Negative values are stored as typed.
    QTest::newRow("empty is 0") << QString() << true << 0.0;
    QTest::newRow("blanks are 0") << QStringLiteral("  ") << true << 0.0;
    QTest::newRow("negative") << QStringLiteral("-3") << true << -3.0;
    // Refused answers leave the stored 45 in place, which is why their expected value is 45.
    QTest::newRow("abc") << QStringLiteral("abc") << false << 45.0;
    QTest::newRow("two points") << QStringLiteral("1.2.3") << false << 45.0;
    // Text shaped like a second assignment is refused rather than run, and 已维修 must stay 0 below.
    QTest::newRow("SQL") << QStringLiteral("0, 已维修 = 1") << false << 45.0;
}

void TestStageStore::repairPrice()
{
    QFETCH(QString, answer);
    QFETCH(bool, accepted);
    QFETCH(double, stored);
    Phone(QStringLiteral("0000000001"), QStringLiteral("2024-03-01")).pickedUp().set(QStringLiteral("维修价格"), 45.0).insert();

    bool refused = false;
    try {
        // Passing 45 as the price the list showed makes the call succeed on the stale-price check.
        // The QCOMPARE is only reached when no Refusal is thrown.
        QCOMPARE(StageStore::setRepairPrice(QStringLiteral("0000000001"), 45.0, answer), stored);
    } catch (const Refusal &) {
        refused = true;
    }
    QCOMPARE(refused, !accepted);
    // Compared in every case, so an answer that throws after writing would still fail here.
    QCOMPARE(storedField(QStringLiteral("0000000001"), QStringLiteral("维修价格")).toDouble(), stored);
    QCOMPARE(storedField(QStringLiteral("0000000001"), QStringLiteral("已维修")).toInt(), 0);
}

void TestStageStore::outcome_data()
{
    QTest::addColumn<bool>("sentBack");
    QTest::addColumn<bool>("exchanged");
    QTest::addColumn<QString>("newPrice");
    QTest::addColumn<int>("storedSentBack");
    QTest::addColumn<int>("storedExchanged");
    // Empty expected text means the field must be NULL; the text lambda below maps NULL to an
    // empty QString.
    QTest::addColumn<QString>("repairDate");  // empty: left null, as every text below
    QTest::addColumn<QString>("remark");
    QTest::addColumn<QString>("repairOperator");
    QTest::addColumn<QString>("newSerial");
    QTest::addColumn<double>("storedNewPrice");

    const QString day = QStringLiteral("2024-06-01");
    const QString remark = QStringLiteral("换键盘");
    const QString worker = QStringLiteral("0005");
    // A plain repair sets 已换机 back to 0. It writes no new-phone fields, and 新价格 stays 0 even
    // though 99 was typed.
    QTest::newRow("repaired") << false << false << QStringLiteral("99") << 0 << 0 << day << remark << worker
                              << QString() << 0.0;
    QTest::newRow("exchanged") << false << true << QStringLiteral("899.5") << 0 << 1 << day << remark << worker
                               << QStringLiteral("NEW1") << 899.5;
    // Exchanged with an empty new price stores 0, like an empty repair price.
    QTest::newRow("exchanged, empty new price") << false << true << QString() << 0 << 1 << day << remark << worker
                                                << QStringLiteral("NEW1") << 0.0;
    // Sent back leaves 已换机 at its starting 1 and writes no date, remark, operator or new-phone
    // fields. 已维修 is still set to 1.
    QTest::newRow("sent back") << true << false << QStringLiteral("99") << 1 << 1 << QString() << QString()
                               << QString() << QString() << 0.0;
    // When both flags are set, the send-back result is kept and the exchange is ignored.
    QTest::newRow("sent back wins over the exchange") << true << true << QStringLiteral("99") << 1 << 1 << QString()
                                                      << QString() << QString() << QString() << 0.0;
}

void TestStageStore::outcome()
{
    QFETCH(bool, sentBack);
    QFETCH(bool, exchanged);
    QFETCH(QString, newPrice);
    QFETCH(int, storedSentBack);
    QFETCH(int, storedExchanged);
    QFETCH(QString, repairDate);
    QFETCH(QString, remark);
    QFETCH(QString, repairOperator);
    QFETCH(QString, newSerial);
    QFETCH(double, storedNewPrice);
    // 已换机 starts true, so that "unchanged" and "set to false" differ.
    Phone(QStringLiteral("0000000001"), QStringLiteral("2024-03-01"))
        .pickedUp()
        .set(QStringLiteral("维修价格"), 30.0)
        .set(QStringLiteral("已换机"), 1)
        .insert();

    // The outcome always carries all new-phone details. Only the flags decide which of them get
    // stored.
    StageStore::Outcome outcome;
    outcome.number = QStringLiteral("0000000001");
    outcome.sentBack = sentBack;
    outcome.exchanged = exchanged;
    outcome.date = QDate(2024, 6, 1);
    outcome.operatorNumber = QStringLiteral("0005");
    outcome.remark = QStringLiteral("换键盘");
    outcome.fault = QStringLiteral("不开机");
    outcome.opinion = QStringLiteral("保修");
    outcome.repairPrice = QStringLiteral("30");
    outcome.newSerial = QStringLiteral("NEW1");
    outcome.newModel = QStringLiteral("X2");
    outcome.newAccessories = QStringLiteral("无");
    outcome.newColour = QStringLiteral("白色");
    outcome.newPrice = newPrice;
    StageStore::recordOutcome(outcome);

    const QString number = outcome.number;
    const auto text = [&](const char *field) {
        const QVariant value = storedField(number, QString::fromUtf8(field));
        return value.isNull() ? QString() : value.toString();
    };
    QCOMPARE(storedField(number, QStringLiteral("已维修")).toInt(), 1);
    QCOMPARE(storedField(number, QStringLiteral("退货")).toInt(), storedSentBack);
    QCOMPARE(storedField(number, QStringLiteral("已换机")).toInt(), storedExchanged);
    QCOMPARE(text("维修日期"), repairDate);
    QCOMPARE(text("维修备注"), remark);
    QCOMPARE(text("维修经手人"), repairOperator);
    QCOMPARE(text("新串码"), newSerial);
    // New model and colour follow 新串码: stored only when the exchange was taken.
    QCOMPARE(text("新型号"), newSerial.isEmpty() ? QString() : QStringLiteral("X2"));
    QCOMPARE(text("新颜色"), newSerial.isEmpty() ? QString() : QStringLiteral("白色"));
    QCOMPARE(storedField(number, QStringLiteral("新价格")).toDouble(), storedNewPrice);
    // The repair price passed as "30" equals the stored 30, so no change is expected.
    QCOMPARE(storedField(number, QStringLiteral("维修价格")).toDouble(), 30.0);
    QCOMPARE(text("故障现象"), QStringLiteral("不开机"));
}

void TestStageStore::outcomeWithBadNewPriceWritesNothing()
{
    Phone(QStringLiteral("0000000001"), QStringLiteral("2024-03-01")).pickedUp().insert();
    StageStore::Outcome outcome;
    outcome.number = QStringLiteral("0000000001");
    outcome.exchanged = true;
    outcome.date = QDate(2024, 6, 1);
    outcome.repairPrice = QStringLiteral("0");
    // "-" is not a number. The whole outcome is refused, including the 已维修 flag it would have set.
    outcome.newPrice = QStringLiteral("-");
    QVERIFY_THROWS_EXCEPTION(Refusal, StageStore::recordOutcome(outcome));
    QCOMPARE(storedField(QStringLiteral("0000000001"), QStringLiteral("已维修")).toInt(), 0);
    QCOMPARE(storedField(QStringLiteral("0000000001"), QStringLiteral("已换机")).toInt(), 0);
}

// Registers std::function<void()> with Qt's meta-type system so it can be a QTest data column.
// Each row can then carry its own save call.
Q_DECLARE_METATYPE(std::function<void()>)

void TestStageStore::handledMeanwhileRefusesTheWholeBatch_data()
{
    // What another desk did to the second phone after this desk read its list, and this
    // desk's save of phones 1 to 3.
    QTest::addColumn<Stage>("stage");
    // meanwhile is either the literal "delete" or a SET clause applied to phone 2, standing in for
    // what another desk did.
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<std::function<void()>>("save");
    const QStringList numbers{QStringLiteral("0000000001"), QStringLiteral("0000000002"), QStringLiteral("0000000003")};
    QList<StageStore::PickUpRow> pickUps;
    QList<StageStore::ReturnRow> returns;
    for (const QString &number : numbers) {
        pickUps << StageStore::PickUpRow{number, QStringLiteral("屏碎"), QStringLiteral("换屏"), QStringLiteral("10")};
        returns << StageStore::ReturnRow{number, QString()};
    }
    // The lambdas capture by value: the data function returns before the test function runs them.
    const std::function<void()> pickUp = [=] {
        StageStore::pickUp({QDate(2024, 4, 2), QStringLiteral("老王"), QString(), QStringLiteral("0003")}, pickUps);
    };
    const std::function<void()> repair = [=] {
        StageStore::markRepaired({QDate(2024, 5, 6), QStringLiteral("换主板"), QStringLiteral("0004")}, numbers);
    };
    const std::function<void()> giveBack = [=] {
        StageStore::markReturned({QDate(2024, 6, 1), QStringLiteral("SF1"), QString(), QStringLiteral("0005")}, returns);
    };
    // Only phone 2 is named. The outcome test of the send-back row is therefore refused for that
    // phone alone.
    const std::function<void()> outcome = [] {
        StageStore::Outcome exchange;
        exchange.number = QStringLiteral("0000000002");
        exchange.exchanged = true;
        exchange.date = QDate(2024, 6, 1);
        exchange.repairPrice = QStringLiteral("30");
        exchange.newSerial = QStringLiteral("861");
        StageStore::recordOutcome(exchange);
    };
    QTest::newRow("picked up") << Stage::WaitingPickUp << "已检测 = 1" << pickUp;
    QTest::newRow("deleted before its pick-up") << Stage::WaitingPickUp << "delete" << pickUp;
    QTest::newRow("repaired") << Stage::InRepair << "已维修 = 1" << repair;
    QTest::newRow("rolled back before its repair") << Stage::InRepair << "已检测 = 0" << repair;
    QTest::newRow("sent back before its outcome") << Stage::InRepair << "已维修 = 1, 退货 = 1" << outcome;
    QTest::newRow("returned") << Stage::WaitingReturn << "已返回 = 1" << giveBack;
    QTest::newRow("rolled back before its return") << Stage::WaitingReturn << "已维修 = 0" << giveBack;
}

// A phone another desk handled after this desk read its list fails this desk's whole batch,
// naming the phone; nothing of the batch is written, its scratch rows included.
void TestStageStore::handledMeanwhileRefusesTheWholeBatch()
{
    QFETCH(Stage, stage);
    QFETCH(QString, meanwhile);
    QFETCH(std::function<void()>, save);
    // Phones are put at the stage each save expects, and phone 2 is then moved out of that stage.
    insertPhonesAt(stage, 3);
    ProgramFixture::exec(meanwhile == QLatin1String("delete")
                             ? QStringLiteral("delete from 流水记录 where 编号 = '0000000002'")
                             : QStringLiteral("update 流水记录 set %1 where 编号 = '0000000002'").arg(meanwhile));
    // Snapshot taken after phone 2 was changed and before the scratch rows were inserted, so it
    // reflects only what the other desk did.
    const QString before = tableText(QStringLiteral("流水记录"));
    // Both scratch tables get a leftover row, whichever table the save under test uses.
    ProgramFixture::exec(QStringLiteral("insert into 临时(编号, 服务台) values ('上一批', ?)"), {Session::desk()});
    ProgramFixture::exec(QStringLiteral("insert into 装箱单(串码, 服务台) values ('上一批', ?)"), {Session::desk()});

    QString error;
    try {
        save();
    } catch (const Refusal &refusal) {
        error = refusal.message();
    }

    // The refusal must name phone 2 and mention 其他服务台. Phones 1 and 3 are still valid but must not
    // be written either.
    QVERIFY2(error.contains(QStringLiteral("0000000002")) && error.contains(QStringLiteral("其他服务台")), qPrintable(error));
    QCOMPARE(tableText(QStringLiteral("流水记录")), before);
    QCOMPARE(ProgramFixture::scalar(QStringLiteral("select 编号 from 临时")).toString(), QStringLiteral("上一批"));
    QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from 临时")).toInt(), 1);
    QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from 装箱单")).toInt(), 1);
}

// A price typed over the one the list showed is refused when the stored price changed
// since, or when the phone left repair; the clerk is told, and nothing is written.
void TestStageStore::staleRepairPriceIsRefused()
{
    Phone(QStringLiteral("0000000001"), QStringLiteral("2024-03-01")).pickedUp().set(QStringLiteral("维修价格"), 45.0).insert();
    // The stored price is moved from 45 to 60 after the list showed 45.
    ProgramFixture::exec(QStringLiteral("update 流水记录 set 维修价格 = 60 where 编号 = '0000000001'"));
    QString error;
    try {
        // 45 is the price this desk saw, so the change to 50 is refused.
        StageStore::setRepairPrice(QStringLiteral("0000000001"), 45.0, QStringLiteral("50"));
    } catch (const Refusal &refusal) {
        error = refusal.message();
    }
    QVERIFY2(error.contains(QStringLiteral("0000000001")) && error.contains(QStringLiteral("修改")), qPrintable(error));
    // The 60 written in the meantime must remain.
    QCOMPARE(storedField(QStringLiteral("0000000001"), QStringLiteral("维修价格")).toDouble(), 60.0);

    // Setting 已维修 takes the phone out of repair. Even with the matching price of 60, the price
    // change is refused.
    ProgramFixture::exec(QStringLiteral("update 流水记录 set 已维修 = 1 where 编号 = '0000000001'"));
    QVERIFY_THROWS_EXCEPTION(Refusal, StageStore::setRepairPrice(QStringLiteral("0000000001"), 60.0, QStringLiteral("50")));
    QCOMPARE(storedField(QStringLiteral("0000000001"), QStringLiteral("维修价格")).toDouble(), 60.0);
}

// Desks sharing a server each empty, fill and read only their own rows of 临时 and 装箱单.
void TestStageStore::desksKeepTheirOwnScratchRows()
{
    // Both phones are picked up and repaired, so both can be returned.
    for (int i = 1; i <= 2; ++i)
        Phone(QStringLiteral("000000000%1").arg(i), QStringLiteral("2024-03-0%1").arg(i)).pickedUp().set(QStringLiteral("已维修"), 1).insert();
    // Rows belonging to 二号台 with the same numbers as this desk might use. They must survive this
    // desk's saves.
    ProgramFixture::exec(QStringLiteral("insert into 临时(编号, 行号, 服务台) values ('另一台', 1, '二号台')"));
    ProgramFixture::exec(QStringLiteral("insert into 装箱单(串码, 行号, 服务台) values ('另一台', 1, '二号台')"));

    // Only phone 2 is returned, so this desk's packing list should hold just its serial.
    StageStore::markReturned({QDate(2024, 6, 1), QStringLiteral("SF1"), QString(), QStringLiteral("0005")},
                             {{QStringLiteral("0000000002"), QString()}});
    // An empty pick-up batch is accepted without error.
    StageStore::pickUp({QDate(2024, 4, 2), QStringLiteral("老王"), QString(), QStringLiteral("0003")}, {});

    // scratchRows() shows none of 二号台's rows in 临时.
    QCOMPARE(listed(StageStore::scratchRows()), QStringList{});
    const StageStore::ListQuery packingList = StageStore::packingListRows();
    QSqlQuery packing = Sql::exec(packingList.statement, packingList.values);
    QStringList serials;
    while (packing.next())
        serials << packing.value(0).toString();
    // The packing list reads only this desk's rows: the serial of phone 2 and not 另一台.
    QCOMPARE(serials, QStringList{QStringLiteral("86000000000002")});
    // The other desk's rows in both tables are still there after this desk's saves.
    QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from 临时 where 服务台 = '二号台'")).toInt(), 1);
    QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from 装箱单 where 服务台 = '二号台'")).toInt(), 1);
}

QTEST_GUILESS_MAIN(TestStageStore)
#include "tst_stagestore.moc"
