// The first release stored an import's blank cells as nulls; opening such a database turns
// the nulls of the intake's columns into empty texts, as the intake and the import store
// them now, so that a cleared search lists those phones again.

#include "core/dm1frm.h"
#include "fixture.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QStringList IntakeColumns = {"型号", "串码", "颜色", "配件", "故障现象", "处理意见", "客户要求", "接机备注",
                                   "顾客名称", "电话"};

// The first release's database with one imported phone whose blank cells are nulls.
QString firstReleaseWithNulls(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("release1.db"));
    if (!QFile::copy(QDir(qEnvironmentVariable("BRENVIK_SOURCE_DIR")).filePath(QStringLiteral("tests/core/data/release1.db")), path))
        return QString();
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plain"));
        db.setDatabaseName(path);
        if (!db.open()
            || !QSqlQuery(db).exec(QStringLiteral("insert into 流水记录(编号, 编号1, 型号, 价格, 接机日期, 维修备注)"
                                                  " values ('0000000001', '0000000001', 'X1', 0, '2024-05-06', null)")))
            return QString();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("plain"));
    return path;
}

} // namespace

class TestEmptyTexts : public QObject {
    Q_OBJECT
private slots:
    void importedNullsBecomeEmptyTexts()
    {
        QTemporaryDir dir;
        const QString path = firstReleaseWithNulls(dir);
        QVERIFY(!path.isEmpty());
        QVERIFY(DataModule::open(path));
        for (const QString &column : IntakeColumns) {
            QSqlQuery query(QStringLiteral("select typeof(%1), %1 from 流水记录").arg(column));
            QVERIFY(query.next());
            QCOMPARE(query.value(0).toString(), QStringLiteral("text"));
            QCOMPARE(query.value(1).toString(), column == QStringLiteral("型号") ? QStringLiteral("X1") : QString());
        }
        // Columns of the later stages keep their nulls: there a null says "not yet".
        QSqlQuery later(QStringLiteral("select 维修备注 is null, 检测日期 is null from 流水记录"));
        QVERIFY(later.next());
        QVERIFY(later.value(0).toBool());
        QVERIFY(later.value(1).toBool());
        // A search of a column, cleared again, lists the phone.
        QSqlQuery search(QStringLiteral("select count(*) from 流水记录 where 处理意见 like ?"));
        search.addBindValue(QStringLiteral("%%"));
        QVERIFY(search.exec() && search.next());
        QCOMPARE(search.value(0).toInt(), 1);
        DataModule::close();
    }
};

QTEST_MAIN(TestEmptyTexts)
#include "tst_emptytexts.moc"
