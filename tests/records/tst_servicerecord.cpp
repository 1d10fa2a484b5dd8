// The one definition of 流水记录: the database made from it, the lists that name its fields,
// the drop-downs it allows, and list cells found by the field they show.

#include "fixture.h"
#include "grid/checklist.h"
#include "records/store/historystore.h"
#include "records/store/recordvalues.h"
#include "records/store/reminderstore.h"
#include "core/servicerecord.h"
#include "records/store/stagestore.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace {

// How a field of `kind` is stored on this test's engine.
QString declaredType(GridColumn::Kind kind)
{
    // Only two engines are told apart: SQLite uses the upper-case declared types, the other engine
    // the lower-case type names.
    const bool file = ProgramFixture::engine() == Engine::SQLite;
    switch (kind) {
    case GridColumn::Number:
        return file ? QStringLiteral("REAL") : QStringLiteral("numeric");
    case GridColumn::YesNo:
        return file ? QStringLiteral("INTEGER") : QStringLiteral("smallint");
    case GridColumn::Date:
        return file ? QStringLiteral("TEXT") : QStringLiteral("date");
    // Text leaves the switch and falls to the return below, so a Text field is TEXT on SQLite and
    // text otherwise.
    case GridColumn::Text:
        break;
    }
    return file ? QStringLiteral("TEXT") : QStringLiteral("text");
}

// The columns of `table` as stored, with their types, in their order.
QStringList storedColumns(const QString &table)
{
    QSqlQuery columns;
    if (ProgramFixture::engine() == Engine::SQLite) {
        // Ordering by cid gives the columns in the order they were declared; the table name is
        // pasted in, so only the fixed names of this test are passed.
        columns.exec(QStringLiteral("select name, type from pragma_table_info('%1') order by cid").arg(table));
    } else {
        // Only the public schema is searched, and ordinal_position keeps the declared order.
        columns.exec(QStringLiteral("select column_name, data_type from information_schema.columns"
                                    " where table_schema = 'public' and table_name = '%1' order by ordinal_position")
                         .arg(table));
    }
    QStringList stored;
    while (columns.next())
        stored << columns.value(0).toString() + QLatin1Char(' ') + columns.value(1).toString();
    return stored;
}

} // namespace

class TestServiceRecord : public QObject {
    Q_OBJECT
private slots:
    void tablesHaveTheDefinedColumns_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("more");
        const bool file = ProgramFixture::engine() == Engine::SQLite;
        const QString lineNumber = file ? QStringLiteral("行号 INTEGER") : QStringLiteral("行号 integer");
        const QString desk = file ? QStringLiteral("服务台 TEXT") : QStringLiteral("服务台 text");
        // 流水记录 holds exactly the defined fields, with nothing after them.
        QTest::newRow("service records") << QStringLiteral("流水记录") << QStringList();
        // The scratch table keeps the order a batch wrote its rows in, and the desk each row
        // belongs to.
        QTest::newRow("scratch") << QStringLiteral("临时") << QStringList{lineNumber, desk};
    }

    void tablesHaveTheDefinedColumns()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, more);
        ProgramFixture program;
        QStringList defined;
        // The expected list is ServiceRecord::fields in its order, so the exact comparison also
        // catches a reordered, retyped or extra column.
        for (const ServiceRecord::Field &field : ServiceRecord::fields)
            defined << QString::fromUtf8(field.name) + QLatin1Char(' ') + declaredType(field.kind);
        QCOMPARE(storedColumns(table), defined + more);
    }

    void everyListedFieldIsDefined_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::newRow("pick-up list") << StageStore::listFields(PhoneStage::WaitingPickUp);
        QTest::newRow("repair list") << StageStore::listFields(PhoneStage::InRepair);
        QTest::newRow("return list") << StageStore::listFields(PhoneStage::WaitingReturn);
        QTest::newRow("history") << HistoryStore::fields();
        QTest::newRow("reminder: pick-up") << ReminderStore::fields(ReminderStore::Tab::WaitingPickUp);
        QTest::newRow("reminder: repair") << ReminderStore::fields(ReminderStore::Tab::InRepair);
        QTest::newRow("reminder: return") << ReminderStore::fields(ReminderStore::Tab::Repaired);
    }

    void everyListedFieldIsDefined()
    {
        QFETCH(QStringList, names);
        // An empty list would pass the loop below without checking anything.
        QVERIFY(!names.isEmpty());
        for (const QString &name : names)
            QVERIFY2(ServiceRecord::field(name), qPrintable(name));
        // The list statements read exactly these fields, in this order.
        ProgramFixture program;
        QSqlQuery query;
        // The joined names are run against the real table, so any name that is not one of its
        // columns makes the statement fail.
        QVERIFY2(query.exec(QStringLiteral("select %1 from 流水记录").arg(ServiceRecord::columnList(names))),
                 qPrintable(query.lastError().text()));
    }

    void stageListsShowTheirStatementsFields_data()
    {
        QTest::addColumn<StageStore::Stage>("stage");
        QTest::newRow("pick-up") << PhoneStage::WaitingPickUp;
        QTest::newRow("repair") << PhoneStage::InRepair;
        QTest::newRow("return") << PhoneStage::WaitingReturn;
    }

    void stageListsShowTheirStatementsFields()
    {
        QFETCH(StageStore::Stage, stage);
        ProgramFixture program;
        QSqlQuery query;
        // Each stage's waiting statement must run on a fresh fixture before its columns are
        // compared.
        QVERIFY(query.exec(StageStore::waiting(stage).statement));
        const QStringList names = StageStore::listFields(stage);
        // Columns are compared by position up to the number of listed names; columns past them are
        // not checked.
        for (int index = 0; index < names.size(); ++index)
            QCOMPARE(query.record().fieldName(index), names.at(index));
    }

    void dropDownsOfferOnlyTheirColumns_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("offered");
        QTest::newRow("customer") << QStringLiteral("顾客名称") << true;
        QTest::newRow("technician") << QStringLiteral("维修工程师") << true;
        QTest::newRow("repair remark") << QStringLiteral("维修备注") << true;
        QTest::newRow("serial") << QStringLiteral("串码") << false;
        QTest::newRow("number") << QStringLiteral("编号") << false;
        // A name that is no column, even one holding a statement, yields an empty list.
        QTest::newRow("no column") << QStringLiteral("1; drop table 流水记录") << false;
    }

    void dropDownsOfferOnlyTheirColumns()
    {
        QFETCH(QString, column);
        QFETCH(bool, offered);
        ProgramFixture program;
        // Every column asked about holds v in the one record, so v comes back only where the
        // column is offered.
        ProgramFixture::exec(QStringLiteral("insert into 流水记录(编号, 顾客名称, 维修工程师, 维修备注, 串码)"
                                            " values ('0000000001', 'v', 'v', 'v', 'v')"));
        QCOMPARE(RecordValues::distinct(column), offered ? QStringList{QStringLiteral("v")} : QStringList());
    }

    void listCellsAreFoundByTheirField()
    {
        ProgramFixture program;
        ProgramFixture::exec(QStringLiteral("insert into 流水记录(编号, 串码, 维修价格) values ('0000000001', 'S1', 45)"));
        CheckList list;
        // The columns are given by field name, which is how columnOf and cell find them.
        list.setColumns(ServiceRecord::listColumns(
            {QStringLiteral("编号"), QStringLiteral("串码"), QStringLiteral("维修价格")}));
        list.load(QStringLiteral("select 编号, 串码, 维修价格 from 流水记录"));
        // 维修价格 is the third column listed, so its index is 2.
        QCOMPARE(list.columnOf(QStringLiteral("维修价格")), 2);
        QCOMPARE(list.columnOf(QStringLiteral("新串码")), -1);
        QCOMPARE(list.cell(0, QStringLiteral("串码")), QStringLiteral("S1"));
        // The stored 45 reads back as the text 45.
        QCOMPARE(list.cell(0, QStringLiteral("维修价格")), QStringLiteral("45"));
        list.setCell(0, QStringLiteral("维修价格"), QStringLiteral("60"));
        // Changing the cell by field name changes column 2.
        QCOMPARE(list.cell(0, 2), QStringLiteral("60"));
        // A field the list does not show has no cell to read or change.
        list.setCell(0, QStringLiteral("新串码"), QStringLiteral("x"));
        QCOMPARE(list.cell(0, QStringLiteral("新串码")), QString());
        // Setting a field the list does not show leaves the other cells as they were.
        QCOMPARE(list.cell(0, 1), QStringLiteral("S1"));
    }
};

QTEST_MAIN(TestServiceRecord)
#include "tst_servicerecord.moc"
