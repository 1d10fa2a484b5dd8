// Several desks saving at once on one database: eight processes of this very program, each
// a desk with a connection of its own, book phones in, pick them up, repair and return them,
// taking the oldest phones of each list, so that they keep reaching for the same phones.
// Afterwards every number is taken once with no gap, every phone stands at one stage, and a
// batch the store refused left nothing behind. On SQLite the desks share the file, as desks
// on a shared folder do.

#include "fixture.h"
#include "core/dm1frm.h"
#include "core/session.h"
#include "sql/sql.h"
#include "records/store/intakestore.h"
#include "records/store/stagestore.h"

#include <QCoreApplication>
#include <QDate>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QTest>
#include <QTextStream>

namespace {

constexpr int Desks = 8;
constexpr int PhonesPerIntake = 2;
constexpr int Taken = 3;  // phones a desk takes from the top of a list

using StageStore::Stage;

// Each desk stamps its work with an operator number of its own.
QString operatorOf(int desk) { return QStringLiteral("%1").arg(desk + 1, 4, 10, QLatin1Char('0')); }

// Rounds per desk: fewer on a file, whose writes each wait for the disk.
int rounds() { return ProgramFixture::engine() == Engine::PostgreSQL ? 200 : 50; }

QStringList oldest(Stage stage)
{
    const StageStore::ListQuery list = StageStore::waiting(stage);
    QSqlQuery query = Sql::exec(list.statement, list.values);
    QStringList numbers;
    while (numbers.size() < Taken && query.next())
        numbers << query.value(QStringLiteral("编号")).toString();
    return numbers;
}

// One desk's day, in a process of its own. It writes one line per batch the stores accepted:
// "<kind> <numbers...>"; refused batches are left out. A batch may also fail on a database
// too busy to wait for (a file's lock held beyond the busy timeout on a loaded machine): it is
// then as absent as a refused one.
int runDesk(int desk, int rounds)
{
    ConnectionSettings settings = DataModule::configured();
    settings.applicationName = QStringLiteral("desk%1").arg(desk);
    if (!DataModule::open(settings)) {
        qCritical("desk %d cannot open the database: %s", desk, qPrintable(DataModule::failure()));
        return 2;
    }
    QTextStream out(stdout);
    const QString operatorNumber = operatorOf(desk);
    const QDate day(2024, 5, 6);
    // Runs one batch; `save` returns the numbers of the phones it saved.
    const auto attempt = [&](const QString &kind, const std::function<QStringList()> &save) {
        try {
            const QStringList saved = save();
            if (!saved.isEmpty())
                out << kind << ' ' << saved.join(QLatin1Char(' ')) << '\n';
        } catch (const Refusal &) {
            // Another desk handled one of the phones first; the whole batch is refused.
        } catch (const SqlError &error) {
            if (error.kind() != SqlError::Kind::Database)
                throw;
        }
    };
    try {
        for (int round = 0; round < rounds; ++round) {
            attempt(QStringLiteral("intake"), [&] {
                QList<IntakeStore::Row> rows;
                for (int i = 0; i < PhonesPerIntake; ++i) {
                    IntakeStore::Row row;
                    row.row = i + 1;
                    row.model = QStringLiteral("A1");
                    row.serial = QStringLiteral("86%1%2%3").arg(desk).arg(round, 5, 10, QLatin1Char('0')).arg(i);
                    row.accessories = QStringLiteral("电池");
                    row.request = QStringLiteral("维修");
                    rows << row;
                }
                QStringList booked;
                IntakeStore::save({QStringLiteral("门店%1").arg(desk), QStringLiteral("1380000000%1").arg(desk), day, day,
                                   operatorNumber},
                                  rows, [&](const IntakeStore::Row &, const QString &number) { booked << number; });
                // A save that ran again numbered its phones afresh: the last ones count.
                return booked.mid(booked.size() - PhonesPerIntake);
            });
            attempt(QStringLiteral("pickup"), [&] {
                const QStringList numbers = oldest(Stage::WaitingPickUp);
                QList<StageStore::PickUpRow> picked;
                for (const QString &number : numbers)
                    picked << StageStore::PickUpRow{number, QStringLiteral("不开机"), QStringLiteral("换主板"), QStringLiteral("10")};
                if (!numbers.isEmpty())
                    StageStore::pickUp({day, QStringLiteral("老王"), QString(), operatorNumber}, picked);
                return numbers;
            });
            attempt(QStringLiteral("repair"), [&] {
                const QStringList numbers = oldest(Stage::InRepair);
                if (!numbers.isEmpty())
                    StageStore::markRepaired({day, QStringLiteral("换主板"), operatorNumber}, numbers);
                return numbers;
            });
            attempt(QStringLiteral("return"), [&] {
                const QStringList numbers = oldest(Stage::WaitingReturn);
                QList<StageStore::ReturnRow> given;
                for (const QString &number : numbers)
                    given << StageStore::ReturnRow{number, QString()};
                if (!numbers.isEmpty())
                    StageStore::markReturned({day, QStringLiteral("SF%1").arg(desk), QString(), operatorNumber}, given);
                return numbers;
            });
        }
    } catch (const Failure &failure) {
        qCritical("desk %d failed: %s", desk, qPrintable(failure.message()));
        return 1;
    }
    out.flush();
    DataModule::close();
    return 0;
}

} // namespace

class TestDesks : public QObject {
    Q_OBJECT

private slots:
    void desksSavingAtOnceNeverShareANumberOrAPhone()
    {
        ProgramFixture program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(DataModule::DatabaseVariable), program.settings().text());
        QList<QProcess *> desks;
        for (int desk = 0; desk < Desks; ++desk) {
            auto *process = new QProcess(this);
            process->setProcessEnvironment(environment);
            process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process->start(QCoreApplication::applicationFilePath(),
                           {QStringLiteral("--desk"), QString::number(desk), QString::number(rounds())});
            desks << process;
        }
        // What each desk saved, by kind of batch: phone number -> the desk that saved it.
        QHash<QString, QHash<QString, int>> savedBy;
        QStringList intakes;
        for (int desk = 0; desk < Desks; ++desk) {
            QProcess *process = desks.at(desk);
            QVERIFY(process->waitForFinished(600000));
            QCOMPARE(process->exitStatus(), QProcess::NormalExit);
            QCOMPARE(process->exitCode(), 0);
            for (const QByteArray &line : process->readAllStandardOutput().split('\n')) {
                const QStringList words = QString::fromUtf8(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
                if (words.size() < 2)
                    continue;
                for (const QString &number : words.mid(1)) {
                    QVERIFY2(!savedBy[words.first()].contains(number), qPrintable(words.first() + QLatin1Char(' ') + number));
                    savedBy[words.first()].insert(number, desk);
                }
            }
        }

        // Most intakes get through; those that did hold every record, numbered without a gap.
        const int records = int(savedBy.value(QStringLiteral("intake")).size());
        QVERIFY2(records > Desks * rounds() * PhonesPerIntake / 2, qPrintable(QString::number(records)));
        QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from 流水记录")).toInt(), records);
        QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(distinct 编号) from 流水记录")).toInt(), records);
        QCOMPARE(ProgramFixture::scalar(QStringLiteral("select max(编号) from 流水记录")).toString(),
                 QStringLiteral("%1").arg(records, 10, 10, QLatin1Char('0')));
        // Each intake's batch number holds its two phones, and batch numbers leave no gap.
        const int batches = records / PhonesPerIntake;
        QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(distinct 编号1) from 流水记录")).toInt(), batches);
        QCOMPARE(ProgramFixture::scalar(QStringLiteral("select max(编号1) from 流水记录")).toString(),
                 QStringLiteral("%1").arg(batches, 10, 10, QLatin1Char('0')));
        QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from (select 编号1 from 流水记录 group by 编号1"
                                                       " having count(*) <> %1) as odd").arg(PhonesPerIntake)).toInt(),
                 0);

        // Every phone stands at exactly one stage.
        int staged = 0;
        for (const Stage stage : {Stage::WaitingPickUp, Stage::InRepair, Stage::WaitingReturn, Stage::Returned}) {
            staged += ProgramFixture::scalar(QStringLiteral("select count(*) from 流水记录 where ") + PhoneStages::condition(stage))
                          .toInt();
        }
        QCOMPARE(staged, records);

        // Each stage's stamp is the one of the desk whose accepted batch held the phone; a
        // refused batch left none.
        const QList<std::pair<QString, QString>> stamps{{QStringLiteral("pickup"), QStringLiteral("检测经手人")},
                                                        {QStringLiteral("repair"), QStringLiteral("维修经手人")},
                                                        {QStringLiteral("return"), QStringLiteral("返回经手人")}};
        for (const auto &[kind, column] : stamps) {
            QSqlQuery stamped = Sql::exec(QStringLiteral("select 编号, %1 from 流水记录 where %1 <> ''").arg(column));
            QHash<QString, int> found;
            while (stamped.next()) {
                const QString number = stamped.value(0).toString();
                QVERIFY2(savedBy.value(kind).contains(number), qPrintable(kind + QLatin1Char(' ') + number));
                QCOMPARE(stamped.value(1).toString(), operatorOf(savedBy.value(kind).value(number)));
                found.insert(number, 0);
            }
            QCOMPARE(found.size(), savedBy.value(kind).size());
        }
    }
};

int main(int argc, char *argv[])
{
    if (argc == 4 && QByteArray(argv[1]) == "--desk") {
        QCoreApplication app(argc, argv);
        return runDesk(QByteArray(argv[2]).toInt(), QByteArray(argv[3]).toInt());
    }
    QCoreApplication app(argc, argv);
    TestDesks test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_desks.moc"
