// Several desks writing at once on a database of 1,000,000 service records: 1, 2, 4 and 8
// desks (processes of this program) each save intake batches of 20 phones and pick-ups of 50
// phones, taken at random among the 1,000 oldest waiting, for a while; meanwhile this process
// opens the pick-up list again and again, as a clerk at another desk would. Run by hand, or
// on both engines with bench/engines.sh:
//     bench_desks [records] [seconds per round]   (default 1,000,000 and 60)
// Goals: the 99th-percentile save under 1 s with 8 desks, and a list opening under 0.3 s
// while they write.

#include "benchdb.h"
#include "benchreport.h"
#include "core/dm1frm.h"
#include "core/phonestage.h"
#include "sql/rowstore.h"
#include "sql/sql.h"
#include "records/store/intakestore.h"
#include "records/store/stagestore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTextStream>

#include <algorithm>

namespace {

using BenchReport::milliseconds;

// The phones a pick-up takes: `count` at random among the 1,000 oldest waiting.
QList<StageStore::PickUpRow> phonesToPickUp(int count)
{
    QSqlQuery query = Sql::exec(QStringLiteral("select 编号 from 流水记录 where %1 order by 接机日期, 编号 limit 1000")
                                    .arg(PhoneStages::condition(PhoneStage::WaitingPickUp)));
    QStringList waiting;
    while (query.next())
        waiting << query.value(0).toString();
    std::shuffle(waiting.begin(), waiting.end(), *QRandomGenerator::global());
    QList<StageStore::PickUpRow> rows;
    for (const QString &number : waiting.mid(0, count))
        rows << StageStore::PickUpRow{number, QStringLiteral("不开机"), QStringLiteral("换主板"), QStringLiteral("10")};
    return rows;
}

QList<IntakeStore::Row> intakeRows(int desk, int batch)
{
    QList<IntakeStore::Row> rows;
    for (int i = 0; i < 20; ++i) {
        IntakeStore::Row row;
        row.row = i + 1;
        row.model = QStringLiteral("A1");
        row.serial = QStringLiteral("87%1%2%3").arg(desk).arg(batch, 6, 10, QLatin1Char('0')).arg(i, 2, 10, QLatin1Char('0'));
        row.accessories = QStringLiteral("电池");
        row.request = QStringLiteral("维修");
        rows << row;
    }
    return rows;
}

// One desk, in a process of its own: saves for `seconds`, then prints each save's time in
// milliseconds ("save <ms>"), its refused batches and its retries.
int runDesk(int desk, int seconds)
{
    ConnectionSettings settings = DataModule::configured();
    settings.applicationName = QStringLiteral("bench-desk%1").arg(desk);
    if (!DataModule::open(settings))
        qFatal("desk %d cannot open the database: %s", desk, qPrintable(DataModule::failure()));
    QTextStream out(stdout);
    const QString operatorNumber = QStringLiteral("%1").arg(desk + 1, 4, 10, QLatin1Char('0'));
    const QDate today = QDate::currentDate();
    int refused = 0;
    QElapsedTimer running;
    running.start();
    for (int batch = 0; running.elapsed() < seconds * 1000; ++batch) {
        const QList<IntakeStore::Row> rows = intakeRows(desk, batch);
        const QList<StageStore::PickUpRow> pickUps = phonesToPickUp(50);
        const auto save = [&](const std::function<void()> &step) {
            try {
                out << "save " << milliseconds(step) << '\n';
            } catch (const Failure &) {
                ++refused;
            }
        };
        save([&] { IntakeStore::save({QStringLiteral("门店"), QStringLiteral("13800000000"), today, today, operatorNumber}, rows, {}); });
        save([&] { StageStore::pickUp({today, QStringLiteral("老王"), QString(), operatorNumber}, pickUps); });
    }
    out << "refused " << refused << "\nretries " << Sql::retries() << '\n';
    DataModule::close();
    return 0;
}

struct Round {
    QList<double> saves;
    int refused = 0;
    int retries = 0;
    QList<double> listOpenings;
};

double percentile(QList<double> values, double share)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(std::min<qsizetype>(values.size() - 1, qsizetype(share * values.size())));
}

Round runRound(int desks, int seconds)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(DataModule::DatabaseVariable), DataModule::opened().text());
    QList<QProcess *> processes;
    for (int desk = 0; desk < desks; ++desk) {
        auto *process = new QProcess;
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--desk"), QString::number(desk), QString::number(seconds)});
        processes << process;
    }
    Round round;
    // A clerk at another desk opens the pick-up list now and then while they write.
    const StageStore::ListQuery list = StageStore::waiting(PhoneStage::WaitingPickUp);
    QElapsedTimer running;
    running.start();
    while (running.elapsed() < seconds * 1000) {
        RowStore rows;
        round.listOpenings << milliseconds([&] { rows.read(list.statement, list.values); });
        QThread::msleep(1000);
    }
    for (QProcess *process : processes) {
        process->waitForFinished(-1);
        for (const QByteArray &line : process->readAllStandardOutput().split('\n')) {
            const QList<QByteArray> words = line.split(' ');
            if (words.size() != 2)
                continue;
            if (words.at(0) == "save")
                round.saves << words.at(1).toDouble();
            else if (words.at(0) == "refused")
                round.refused += words.at(1).toInt();
            else if (words.at(0) == "retries")
                round.retries += words.at(1).toInt();
        }
        delete process;
    }
    return round;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 4 && QByteArray(argv[1]) == "--desk") {
        QCoreApplication app(argc, argv);
        return runDesk(QByteArray(argv[2]).toInt(), QByteArray(argv[3]).toInt());
    }
    QCoreApplication app(argc, argv);
    const int records = BenchDb::recordsWanted(argc, argv);
    const int seconds = argc > 2 ? QByteArray(argv[2]).toInt() : 60;
    QTemporaryDir dir;
    BenchReport::report(QStringLiteral("filled %1 records").arg(records), BenchDb::openFilled(dir.path(), records));
    QTextStream out(stdout);
    for (const int desks : {1, 2, 4, 8}) {
        const Round round = runRound(desks, seconds);
        out << desks << " desks for " << seconds << " s: " << round.saves.size() << " saves ("
            << QString::number(round.saves.size() / double(seconds) / desks, 'f', 1) << " per second per desk), save median "
            << QString::number(percentile(round.saves, 0.5), 'f', 1) << " ms, 99th percentile "
            << QString::number(percentile(round.saves, 0.99), 'f', 1) << " ms, refused " << round.refused << ", retries "
            << round.retries << "; pick-up list opening median " << QString::number(percentile(round.listOpenings, 0.5), 'f', 1)
            << " ms, slowest " << QString::number(percentile(round.listOpenings, 1.0), 'f', 1) << " ms\n";
        out.flush();
    }
    DataModule::close();
    return 0;
}
