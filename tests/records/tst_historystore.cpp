// The history statements, called without any window: the filters, the serial search with
// its index, the remark, the deletion and the stage rollback.

#include "fixture.h"
#include "historyphones.h"
#include "sql/sql.h"
#include "records/store/historystore.h"

#include <QSqlRecord>
#include <QTest>

using HistoryStore::DateField;
using HistoryStore::Rollback;
// A stage filter, none for 显示全部手机.
using Stage = std::optional<PhoneStage>;

Q_DECLARE_METATYPE(Stage)
Q_DECLARE_METATYPE(HistoryStore::DateField)
Q_DECLARE_METATYPE(std::function<void()>)

namespace {

// Runs the statement and bound values that the store built and keeps the last two characters of
// each 编号 in the order the rows arrive, so "0000000004" becomes "04". The serial-search tests
// compare this order directly, while the filter tests sort it first.
QStringList listed(const HistoryStore::ListQuery &query)
{
    QSqlQuery rows = Sql::exec(query.statement, query.values);
    QStringList numbers;
    while (rows.next())
        numbers << rows.value(QStringLiteral("编号")).toString().right(2);
    return numbers;
}

// Takes the list by value and returns it sorted, for checks where the order the store returns rows
// in is not under test.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Reads every column of one record into a map keyed by column name. An unknown or deleted number
// gives an empty map, so a snapshot taken after a deletion still compares cleanly.
QVariantMap fieldsOf(const QString &number)
{
    QSqlQuery query = Sql::exec(QStringLiteral("select * from 流水记录 where 编号 = ?"), {number});
    QVariantMap fields;
    if (query.next()) {
        const QSqlRecord record = query.record();
        for (int i = 0; i < record.count(); ++i)
            fields.insert(record.fieldName(i), record.value(i));
    }
    return fields;
}

} // namespace

class TestHistoryStore : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function and before each data row, so every row starts from a fresh
    // fixture holding the same seven phones. Writes made in one row never reach the next.
    void init()
    {
        m_program = std::make_unique<ProgramFixture>();
        insertPhonesAtEveryStage();
    }
    // Destroying the fixture after each row is what lets the next init() start over.
    void cleanup() { m_program.reset(); }

    // Each row describes one HistoryStore::Filter. The expected list holds the sorted
    // two-character suffixes of the matching records.
    void filter_data()
    {
        QTest::addColumn<Stage>("stage");
        QTest::addColumn<DateField>("dateField");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QVariant>("customer");  // invalid: every customer
        QTest::addColumn<QVariant>("model");     // invalid: every model
        QTest::addColumn<QStringList>("expected");

        // Rows with DateField::None pass this date as both bounds, and the "all" row shows that it
        // narrows nothing.
        const QDate any(2000, 1, 1);
        // A default QVariant is invalid, and filter() leaves the matching field at std::nullopt
        // for it, so the row applies no customer or model condition.
        const QVariant all;
        QTest::newRow("all") << Stage() << DateField::None << any << any << all << all
                             << QStringList{"01", "02", "03", "04", "05", "06", "07"};
        QTest::newRow("未领机") << Stage(PhoneStage::WaitingPickUp) << DateField::None << any << any << all << all
                             << QStringList{"01", "07"};
        QTest::newRow("已领机") << Stage(PhoneStage::InRepair) << DateField::None << any << any << all << all << QStringList{"02"};
        QTest::newRow("已经维修完毕") << Stage(PhoneStage::Repaired) << DateField::None << any << any << all << all
                                   << QStringList{"03"};
        // Record 06 is expected both here and under SentBack, so these two stage filters can
        // overlap.
        QTest::newRow("已交付给顾客 holds the returned phone sent back")
            << Stage(PhoneStage::Returned) << DateField::None << any << any << all << all << QStringList{"04", "06"};
        QTest::newRow("已退货 holds it too") << Stage(PhoneStage::SentBack) << DateField::None << any << any << all << all
                                         << QStringList{"05", "06"};

        QTest::newRow("intake dates") << Stage() << DateField::Intake << QDate(2024, 3, 2) << QDate(2024, 3, 4)
                                      << all << all << QStringList{"02", "03", "04"};
        // Bounds given in reverse order return the same three records as the row above.
        QTest::newRow("intake dates, from after to")
            << Stage() << DateField::Intake << QDate(2024, 3, 4) << QDate(2024, 3, 2) << all << all
            << QStringList{"02", "03", "04"};
        // A range of a single day still finds record 07, so both bounds are inclusive.
        QTest::newRow("one day") << Stage() << DateField::Intake << QDate(2024, 3, 7) << QDate(2024, 3, 7)
                                 << all << all << QStringList{"07"};
        QTest::newRow("pick-up dates") << Stage() << DateField::PickUp << QDate(2024, 4, 1) << QDate(2024, 4, 5)
                                       << all << all << QStringList{"02", "03", "04", "05"};
        QTest::newRow("repair dates") << Stage() << DateField::Repair << QDate(2024, 5, 31) << QDate(2024, 5, 1)
                                      << all << all << QStringList{"03", "04"};
        QTest::newRow("return dates") << Stage() << DateField::Return << QDate(2024, 6, 5) << QDate(2024, 6, 30)
                                      << all << all << QStringList{"06"};
        QTest::newRow("stage and dates") << Stage(PhoneStage::SentBack) << DateField::PickUp << QDate(2024, 4, 6)
                                         << QDate(2024, 4, 6) << all << all << QStringList{"06"};

        QTest::newRow("a part of several customers")
            << Stage() << DateField::None << any << any << QVariant("华强北") << all << QStringList{"01", "02"};
        // An empty string, unlike an invalid variant, still sets filter.customer and drops record
        // 07, which the "all" row lists.
        QTest::newRow("empty customer: every named customer")
            << Stage() << DateField::None << any << any << QVariant("") << all
            << QStringList{"01", "02", "03", "04", "05", "06"};
        QTest::newRow("customer and stage") << Stage(PhoneStage::WaitingPickUp) << DateField::None << any << any
                                            << QVariant("华强北") << all << QStringList{"01"};
        QTest::newRow("model booked in") << Stage() << DateField::None << any << any << all << QVariant("D4")
                                         << QStringList{"04"};
        // Z9 matches record 04 only through its exchange phone's model, so the model filter looks
        // at that field as well.
        QTest::newRow("model of the exchange phone only")
            << Stage() << DateField::None << any << any << all << QVariant("Z9") << QStringList{"04"};
        QTest::newRow("every filter") << Stage(PhoneStage::Returned) << DateField::Return << QDate(2024, 6, 1)
                                      << QDate(2024, 6, 4) << QVariant("顾客") << QVariant("900")
                                      << QStringList{"04"};
        // Read as LIKE patterns, "华%店" and "_" would match records. The empty result shows they
        // are taken as literal characters.
        QTest::newRow("wildcards are plain characters")
            << Stage() << DateField::None << any << any << QVariant("华%店") << QVariant("_") << QStringList{};
    }
    // The customer and model are set only for valid variants. The result is sorted because order
    // does not matter for filters.
    void filter()
    {
        QFETCH(Stage, stage);
        QFETCH(DateField, dateField);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QVariant, customer);
        QFETCH(QVariant, model);
        QFETCH(QStringList, expected);
        // The aggregate's field order is stage, date field, from, to, customer, model.
        HistoryStore::Filter filter{stage, dateField, from, to, std::nullopt, std::nullopt};
        if (customer.isValid())
            filter.customer = customer.toString();
        if (model.isValid())
            filter.model = model.toString();
        QCOMPARE(sorted(listed(HistoryStore::filtered(filter))), expected);
    }

    // These expected lists are not sorted: the search returns the oldest intake first.
    void serialSearch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // Intake serials are 8600 followed by the record number; 04 has an exchange serial.
        QTest::newRow("a part of an intake serial") << "0000000003" << QStringList{"03"};
        // Three characters and even a single character still match, so short texts are searched as
        // well.
        QTest::newRow("three characters") << "003" << QStringList{"03"};
        QTest::newRow("a part of the replacement serial") << "99000044" << QStringList{"04"};
        QTest::newRow("two characters") << "05" << QStringList{"05"};
        QTest::newRow("one character, every serial, oldest intake first")
            << "8" << QStringList{"01", "02", "03", "04", "05", "06", "07"};
        QTest::newRow("nothing") << "12345" << QStringList{};
        QTest::newRow("empty: every record with a serial")
            << "" << QStringList{"01", "02", "03", "04", "05", "06", "07"};
        // A double quote in the search text matches nothing and does not break the statement.
        QTest::newRow("a quote") << "0\"0" << QStringList{};
    }
    void serialSearch()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(listed(HistoryStore::bySerial(text)), expected);
    }

    // Moving record 06's intake date ahead of all the others puts it first in the result.
    void serialSearchListsOldestIntakeFirst()
    {
        ProgramFixture::exec(QStringLiteral("update 流水记录 set 接机日期 = '2023-01-01' where 编号 = '0000000006'"));
        QCOMPARE(listed(HistoryStore::bySerial(QStringLiteral("8600"))),
                 (QStringList{"06", "01", "02", "03", "04", "05", "07"}));
    }

    // The search must follow later updates to 串码 and 新串码, a rollback that clears the exchange
    // serial, and a deletion. At the end the fixture checks the serial index.
    void serialSearchFollowsLaterWrites()
    {
        ProgramFixture::exec(QStringLiteral("update 流水记录 set 新串码 = 'NEW77712345', 串码 = 'OLD555' where 编号 = '0000000002'"));
        QCOMPARE(listed(HistoryStore::bySerial(QStringLiteral("W777"))), QStringList{"02"});
        QCOMPARE(listed(HistoryStore::bySerial(QStringLiteral("LD55"))), QStringList{"02"});
        // Once 串码 is overwritten, its old text no longer finds the record.
        QCOMPARE(listed(HistoryStore::bySerial(QStringLiteral("00000002"))), QStringList{});
        // A write of other columns keeps the record findable.
        ProgramFixture::exec(QStringLiteral("update 流水记录 set 维修备注 = 'x', 串码 = 串码 where 编号 = '0000000002'"));
        QCOMPARE(listed(HistoryStore::bySerial(QStringLiteral("OLD555"))), QStringList{"02"});
        // The return is rolled back before the repair; staleWritesAreRefused shows that a repair
        // rollback on a phone still marked returned is refused.
        HistoryStore::rollBack(QStringLiteral("0000000004"), Rollback::Return);
        HistoryStore::rollBack(QStringLiteral("0000000004"), Rollback::Repair);
        QCOMPARE(listed(HistoryStore::bySerial(QStringLiteral("99000044"))), QStringList{});
        HistoryStore::deleteRecord(QStringLiteral("0000000003"));
        QCOMPARE(listed(HistoryStore::bySerial(QStringLiteral("0000000003"))), QStringList{});
        ProgramFixture::checkSerialIndex();
    }

    // Record 11 carries a literal % and _ in 串码. Record 12 has them only in the same positions as
    // X and Y, and a % in 新串码.
    void serialWildcardsArePlainCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // Both records hold a literal %, but only record 11 holds a literal _.
        QTest::newRow("percent") << "%" << QStringList{"11", "12"};
        QTest::newRow("underscore") << "_" << QStringList{"11"};
        QTest::newRow("percent inside") << "B%C" << QStringList{"11"};
        QTest::newRow("underscore inside") << "D_E" << QStringList{"11"};
        QTest::newRow("percent in the replacement serial") << "9%9" << QStringList{"12"};
        // A backslash matches no serial.
        QTest::newRow("backslash") << "\\" << QStringList{};
    }
    // init() resets the fixture for each row, so each row adds the same two phones to the seven.
    void serialWildcardsArePlainCharacters()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        Phone(QStringLiteral("0000000011"), QStringLiteral("2024-08-01")).set(QStringLiteral("串码"), QStringLiteral("AB%CD_EF")).insert();
        Phone(QStringLiteral("0000000012"), QStringLiteral("2024-08-02"))
            .set(QStringLiteral("串码"), QStringLiteral("ABXCDYEF"))
            .set(QStringLiteral("新串码"), QStringLiteral("19%91"))
            .insert();
        QCOMPARE(listed(HistoryStore::bySerial(text)), expected);
    }

    // The customer list holds the stored names in this order, and "D400" comes first among the
    // models.
    void customersAndModelsOfferStoredValues()
    {
        QCOMPARE(HistoryStore::customers(), (QStringList{"华强北一店", "华强北二店", "罗湖店", "顾客04", "顾客05", "顾客06"}));
        QCOMPARE(HistoryStore::models().first(), QStringLiteral("D400"));
    }

    // The second argument is the remark as it was read. The single quote in the new text must be
    // stored exactly as typed.
    void remark()
    {
        HistoryStore::setRepairRemark(QStringLiteral("0000000003"), Sql::text(storedField(QStringLiteral("0000000003"), QStringLiteral("维修备注"))),
                                      QStringLiteral("换屏'完毕"));
        QCOMPARE(storedField(QStringLiteral("0000000003"), QStringLiteral("维修备注")).toString(), QStringLiteral("换屏'完毕"));
    }

    void threeRollbacksTakeAReturnedPhoneBackToIntake()
    {
        const QString number = QStringLiteral("0000000004");
        // These columns are filled in first so that clearing them is visible in the comparison.
        ProgramFixture::exec(QStringLiteral("update 流水记录 set 返回备注 = '已寄', 返回经手人 = '0002', 维修备注 = '换机',"
                                            " 维修经手人 = '0003', 新配件 = '电池', 新颜色 = '红', 新价格 = 900,"
                                            " 检测经手人 = '0004' where 编号 = ?"),
                             {number});
        const QVariantMap before = fieldsOf(number);
        // Returns the columns that now differ from `before`, formatted as "name=value" and sorted.
        // Because every call compares against the same snapshot, each step's list includes the
        // changes of the steps before it.
        const auto changedFields = [&] {
            const QVariantMap now = fieldsOf(number);
            QStringList changed;
            for (auto field = now.cbegin(); field != now.cend(); ++field) {
                if (field.value() != before.value(field.key()))
                    changed << field.key() + QLatin1Char('=') + field.value().toString();
            }
            return sorted(changed);
        };

        QCOMPARE(HistoryStore::nextRollback(number), Rollback::Return);
        HistoryStore::rollBack(number, Rollback::Return);
        // Rolling back the return clears exactly these five columns.
        QCOMPARE(changedFields(), sorted({"快递单号=", "已返回=0", "返回备注=", "返回日期=", "返回经手人="}));

        // The return columns appear again in the next list because the comparison is always
        // against the original snapshot.
        HistoryStore::rollBack(number, Rollback::Repair);
        QCOMPARE(changedFields(),
                 sorted({"快递单号=", "已换机=0", "已维修=0", "已返回=0", "新价格=0", "新型号=", "新串码=",
                         "新配件=", "新颜色=", "维修价格=0", "维修备注=", "维修日期=", "维修经手人=",
                         "返回备注=", "返回日期=", "返回经手人="}));

        HistoryStore::rollBack(number, Rollback::PickUp);
        const QStringList afterPickUp = changedFields();
        for (const QString field : {"已检测=0", "检测日期=", "检测备注=", "检测经手人=", "维修工程师="})
            QVERIFY2(afterPickUp.contains(field), qPrintable(afterPickUp.join(' ')));
        // The repair step left 16 changed columns, and the five checked above bring the total to
        // 21, so the pick-up rollback changes nothing else.
        QCOMPARE(afterPickUp.size(), 21);
        // 检测日期 must be null rather than an empty string; changedFields would print both as empty.
        QVERIFY(storedField(number, QStringLiteral("检测日期")).isNull());

        // Nothing left to undo: the intake stays as it was booked in.
        QCOMPARE(HistoryStore::nextRollback(number), Rollback::None);
        // Rolling back with Rollback::None leaves the record unchanged.
        HistoryStore::rollBack(number, Rollback::None);
        QCOMPARE(changedFields(), afterPickUp);
        for (const QString intake : {"编号", "编号1", "顾客名称", "电话", "型号", "串码", "颜色", "配件", "价格",
                                     "故障现象", "处理意见", "客户要求", "接机备注", "客户发货日期", "接机日期",
                                     "接机经手人"})
            QCOMPARE(fieldsOf(number).value(intake), before.value(intake));
    }

    // Rolling back a sent-back phone's repair resets 退货 to 0, and the phone lists as InRepair next
    // to 02.
    void rollbackOfASentBackPhoneClearsTheSendBack()
    {
        HistoryStore::rollBack(QStringLiteral("0000000005"), Rollback::Repair);
        QCOMPARE(storedField(QStringLiteral("0000000005"), QStringLiteral("退货")).toInt(), 0);
        QCOMPARE(sorted(listed(HistoryStore::filtered({Stage(PhoneStage::InRepair), DateField::None, {}, {}, {}, {}}))),
                 (QStringList{"02", "05"}));
    }

    // An unknown number and an empty string, with Rollback::None, neither throw nor touch any
    // record.
    void rollbackOfAnUnknownRecordDoesNothing()
    {
        HistoryStore::rollBack(QStringLiteral("0000000099"), Rollback::None);
        HistoryStore::rollBack(QString(), Rollback::None);
        // A default Filter lists all seven records.
        QCOMPARE(sorted(listed(HistoryStore::filtered({}))), (QStringList{"01", "02", "03", "04", "05", "06", "07"}));
    }

    // What the clerk was shown is no longer so: another desk moved the record on or back,
    // changed its remark or deleted it. The write is refused, naming the record, and nothing
    // changes.
    void staleWritesAreRefused_data()
    {
        // The `meanwhile` statement is the change made by another desk. The `write` call acts on
        // what the clerk was shown before that change.
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<std::function<void()>>("write");
        const QString returned = QStringLiteral("0000000004");
        QTest::newRow("rollback of a return already rolled back")
            << "update 流水记录 set 已返回 = 0 where 编号 = '0000000004'"
            << std::function<void()>([=] { HistoryStore::rollBack(returned, Rollback::Return); });
        QTest::newRow("rollback of a repair after a return")
            << "update 流水记录 set 已返回 = 1 where 编号 = '0000000003'"
            << std::function<void()>([] { HistoryStore::rollBack(QStringLiteral("0000000003"), Rollback::Repair); });
        QTest::newRow("rollback of a deleted record")
            << "delete from 流水记录 where 编号 = '0000000002'"
            << std::function<void()>([] { HistoryStore::rollBack(QStringLiteral("0000000002"), Rollback::PickUp); });
        QTest::newRow("remark changed meanwhile")
            << "update 流水记录 set 维修备注 = '等配件' where 编号 = '0000000003'"
            << std::function<void()>([] { HistoryStore::setRepairRemark(QStringLiteral("0000000003"), QString(), QStringLiteral("完毕")); });
        QTest::newRow("deleted twice")
            << "delete from 流水记录 where 编号 = '0000000002'"
            << std::function<void()>([] { HistoryStore::deleteRecord(QStringLiteral("0000000002")); });
    }
    void staleWritesAreRefused()
    {
        QFETCH(QString, meanwhile);
        QFETCH(std::function<void()>, write);
        // Clears every remark so that only the `meanwhile` statement makes the shown remark out of
        // date.
        ProgramFixture::exec(QStringLiteral("update 流水记录 set 维修备注 = null"));
        ProgramFixture::exec(meanwhile);
        QVariantMap before;
        // Takes a snapshot of all seven records; a record deleted meanwhile is stored as an empty
        // map.
        for (int i = 1; i <= 7; ++i)
            before.insert(QString::number(i), fieldsOf(QStringLiteral("000000000%1").arg(i)));
        QString error;
        // Only a Refusal is caught, so any other exception fails the row. If nothing is thrown,
        // error stays empty and the check below fails.
        try {
            write();
        } catch (const Refusal &refusal) {
            error = refusal.message();
        }
        // The refusal message must contain 其他服务台.
        QVERIFY2(error.contains(QStringLiteral("其他服务台")), qPrintable(error));
        // Each record is compared field by field, so any partial write would fail here.
        for (int i = 1; i <= 7; ++i)
            QCOMPARE(fieldsOf(QStringLiteral("000000000%1").arg(i)), before.value(QString::number(i)).toMap());
    }

    void deletion()
    {
        // Deleting record 02 removes only that record from the full list.
        HistoryStore::deleteRecord(QStringLiteral("0000000002"));
        QCOMPARE(sorted(listed(HistoryStore::filtered({}))), (QStringList{"01", "03", "04", "05", "06", "07"}));
    }

private:
    // Owned through a unique_ptr so that init() and cleanup() can create and destroy a fixture for
    // each row.
    std::unique_ptr<ProgramFixture> m_program;
};

// Supplies main() for this test. Unlike the desks test, this program has no child-process mode.
QTEST_MAIN(TestHistoryStore)
#include "tst_historystore.moc"
