// Times the return window on a database of 1,000,000 service records with 100,000 phones
// waiting for their return and 200,000 loans of spare phones against the records, 2,000 of
// them open. Run by hand:
//     bench_return [records]   (default 1,000,000; the database is made afresh)
//     bench_return DATABASE    (a copy made by bench_makedb, prepared on its first run and
//                              reused after; every run returns 1,000 more of its phones)
// Goals: list load < 1 s, of which the marks of phones with a spare phone out < 100 ms; a
// return of 1,000 ticked phones, from "确定" in the details dialog until the preview has
// laid out its pages, < 2 s; the packing list of those 1,000 rows laid out on all its pages
// < 1 s; the loan list, with the return of each open loan's phone, opens in < 300 ms.

#include "benchdb.h"
#include "benchreport.h"
#include "core/dm1frm.h"
#include "core/session.h"
#include "loaners/shoujifanhuanfrm.h"
#include "grid/checklist.h"
#include "grid/datagrid.h"
#include "widgets/prompt.h"
#include "sql/sql.h"
#include "print/packinglistpreview.h"
#include "records/fanhuifrm.h"
#include "records/store/stagestore.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <ctime>
#include <functional>

namespace {

using BenchReport::control;
using BenchReport::milliseconds;
using BenchReport::report;

QTextStream out(stdout);

// Leaves five in six of the phones waiting for their return returned, so that about a tenth
// of all records wait.
void keepATenthWaiting()
{
    Sql::Transaction transaction;
    Sql::exec(QStringLiteral("update 流水记录 set 已返回 = 1, 返回日期 = 维修日期"
                             " where 已维修 = 1 and 已返回 = 0 and cast(编号 as integer) % 6 <> 0"));
    transaction.commit();
}

// Loan k of spare phone k % 10,000 is against record 5k - 2, a repaired phone; every
// hundredth loan is still open (as with 10,000 spare phones, every fifth of them out). A
// third of the open loans are of phones waiting for their return, the others of phones
// returned since the loan.
void lendAgainstRecords(int loans)
{
    Sql::Transaction transaction;
    Sql::exec(QStringLiteral(
                  "with recursive n(k) as (select 1 union all select k + 1 from n where k < ?)"
                  " insert into 领用记录(顾客, 故障机串码, 故障机型号, 说明, 领用日期, 备用机串码, 备用机品牌, 备用机型号,"
                  " 备用机颜色, 备用机配件, 已返还, 返还日期, 返还说明)"
                  " select '借用人' || (k % 5000), '86' || printf('%013d', 5 * k - 2), '型号', '',"
                  " date('2015-01-02', '+' || ((5 * k - 2) % 3000) || ' days'), printf('87%013d', k % 10000), '品牌',"
                  " '型号' || (k % 23), '颜色', '配件', k % 100 <> 0,"
                  " case when k % 100 <> 0 then date('2015-01-09', '+' || ((5 * k - 2) % 3000) || ' days') end, ''"
                  " from n"),
              {loans});
    transaction.commit();
}

// The statement without its field `field`, a "case when ... as <field>": the list as it was
// read before that field came.
QString without(const QString &statement, const QString &field)
{
    const QRegularExpression expression(QStringLiteral(", case when [^@]* as %1").arg(field));
    QString reference = statement;
    if (reference.remove(expression) == statement)
        qFatal("no field %s in the statement", qPrintable(field));
    return reference;
}

// The time of one run of `step`: on the clock and in the processor, which the other
// programs on a busy machine change less.
struct Timing {
    double wall = 1e9;
    double cpu = 1e9;
};

double threadCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The quickest of seven runs of each step, the two taking turns.
std::pair<Timing, Timing> quickest(const std::function<void()> &first, const std::function<void()> &second)
{
    std::pair<Timing, Timing> best;
    const auto run = [](const std::function<void()> &step, Timing &timing) {
        const double cpuBefore = threadCpuMilliseconds();
        timing.wall = std::min(timing.wall, milliseconds(step));
        timing.cpu = std::min(timing.cpu, threadCpuMilliseconds() - cpuBefore);
    };
    for (int round = 0; round < 7; ++round) {
        run(first, best.first);
        run(second, best.second);
    }
    return best;
}

QString timingText(const Timing &timing)
{
    return QStringLiteral("%1 ms (processor %2 ms)").arg(timing.wall, 0, 'f', 1).arg(timing.cpu, 0, 'f', 1);
}

// The return list read with and without the spare phones lent against its phones.
void benchLoanMarks()
{
    const StageStore::ListQuery marked = StageStore::waiting(StageStore::Stage::WaitingReturn);
    const QString plain = without(marked.statement, QStringLiteral("借用备用机"));
    CheckList list;
    const auto [withoutMarks, withMarks] = quickest([&] { list.load(plain, marked.values); },
                                                    [&] { list.load(marked.statement, marked.values); });
    int markedRows = 0;
    for (int row = 0; row < list.rowCount(); ++row)
        markedRows += list.value(row, QStringLiteral("借用备用机")).toString().isEmpty() ? 0 : 1;
    out << "return list read without loan marks: " << timingText(withoutMarks) << " (" << list.rowCount()
        << " rows)\nreturn list read with loan marks: " << timingText(withMarks) << " (" << markedRows
        << " marked; the marks add " << QString::number(withMarks.wall - withoutMarks.wall, 'f', 1) << " ms, processor "
        << QString::number(withMarks.cpu - withoutMarks.cpu, 'f', 1) << " ms)" << Qt::endl;
}

// The loan list with the return of each open loan's phone.
void benchLoanList()
{
    Tshoujifanhuan window;
    window.resize(1300, 620);
    auto *grid = control<DataGrid>(&window, "DBGridEh1");
    const auto timed = [&](const QString &what, const std::function<void()> &step) {
        const double ms = milliseconds([&] {
            step();
            grid->view()->viewport()->repaint();
            grid->footerTexts();
        });
        report(what, ms, QStringLiteral(" (%1 rows)").arg(grid->rowCount()));
    };
    timed(QStringLiteral("loans: opening on every loan"), [&] { window.show(); });
    control<QRadioButton>(&window, "RadioGroup1_0")->setChecked(true);
    timed(QStringLiteral("loans: open loans"), [&] { control<QPushButton>(&window, "BitBtn2")->click(); });
    int overdue = 0;
    for (int row = 0; row < grid->rowCount(); ++row)
        overdue += grid->value(row, QStringLiteral("原机已返回")).toString().isEmpty() ? 0 : 1;
    out << "open loans whose phone went back: " << overdue << Qt::endl;

    const LoanerStore::ListQuery open = LoanerStore::loans(LoanerStore::LoanState::Open, std::nullopt);
    const LoanerStore::ListQuery every = LoanerStore::loans(LoanerStore::LoanState::All, std::nullopt);
    for (const auto &named : {std::pair{QStringLiteral("open loans"), open},
                              std::pair{QStringLiteral("every loan"), every}}) {
        const QString &what = named.first;
        const LoanerStore::ListQuery &list = named.second;
        DataGrid reference;
        reference.setColumns(grid->columns());
        const QString plain = without(list.statement, QStringLiteral("原机已返回"));
        const auto read = [&](const QString &statement) {
            return [&, statement] {
                reference.setQuery(statement, list.values);
                reference.sortByColumn(4);
                reference.footerTexts();
                reference.value(std::max(0, reference.rowCount() - 1), QStringLiteral("顾客"));
            };
        };
        const auto [withoutColumn, withColumn] = quickest(read(plain), read(list.statement));
        out << "loans: " << what << " sorted, first and last page, without 原机已返回: " << timingText(withoutColumn)
            << "\nloans: " << what << " sorted, first and last page, with 原机已返回: " << timingText(withColumn)
            << Qt::endl;
    }
}

} // namespace

int main(int argc, char *argv[])
{
    BenchReport::offscreenUnlessSet();
    QApplication app(argc, argv);
    const QString given = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    QTemporaryDir dir;
    if (QFileInfo(given).isFile()) {
        BenchDb::openExisting(given);
    } else {
        const int records = BenchDb::recordsWanted(argc, argv);
        report(QStringLiteral("filled %1 records").arg(records), BenchDb::openFilled(dir.path(), records));
    }
    if (Sql::scalar(QStringLiteral("select count(*) from 领用记录")).toInt() == 0) {
        report(QStringLiteral("left a tenth waiting for their return"), milliseconds(keepATenthWaiting));
        report(QStringLiteral("lent 200,000 spare phones against the records"),
               milliseconds([] { lendAgainstRecords(200000); }));
    }
    benchLoanMarks();
    benchLoanList();
    Session::set(QStringLiteral("0001"), QString());
    Prompt::Script::install();
    PreviewScript::install();

    Tfanhui window;
    window.resize(1190, 620);
    CheckList *list = control<CheckList>(&window, "DBAdvListView1");
    // Each step runs before its row count is read.
    const auto step = [&](const QString &what, const std::function<void()> &run) {
        const double ms = milliseconds([&] {
            run();
            list->viewport()->repaint();
        });
        report(what, ms, QStringLiteral(" (%1 rows)").arg(list->rowCount()));
    };
    step(QStringLiteral("opening with the whole list"), [&] { window.show(); });
    step(QStringLiteral("reloading the whole list"), [&] { control<QPushButton>(&window, "BitBtn1")->click(); });
    control<QComboBox>(&window, "ComboBox1")->setEditText(QStringLiteral("客户124"));
    step(QStringLiteral("customer search"), [&] { control<QPushButton>(&window, "BitBtn6")->click(); });
    control<QDateEdit>(&window, "DateTimePicker1")->setDate(QDate(2016, 1, 1));
    control<QDateEdit>(&window, "DateTimePicker2")->setDate(QDate(2016, 12, 31));
    step(QStringLiteral("date search over a year"), [&] { control<QPushButton>(&window, "BitBtn3")->click(); });

    control<QPushButton>(&window, "BitBtn1")->click();
    for (int row = 0; row < 1000; ++row)
        list->setTicked(row, true);
    QElapsedTimer sinceConfirm;
    double untilPreview = 0;
    int previewPages = 0;
    PreviewScript::setStep([&](PackingListPreview &preview) {
        // preview() has laid out every page of the preview by now.
        untilPreview = sinceConfirm.nsecsElapsed() / 1e6;
        previewPages = preview.view()->pageCount();
    });
    QTimer::singleShot(0, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        control<QLineEdit>(dialog, "Edit1")->setText(QStringLiteral("SF1234567890"));
        sinceConfirm.start();
        control<QPushButton>(dialog, "BitBtn1")->click();
    });
    control<QPushButton>(&window, "BitBtn4")->click();
    const double untilCommit = sinceConfirm.nsecsElapsed() / 1e6;
    report(QStringLiteral("return of 1,000 ticked phones, until the preview shows"), untilPreview,
           QStringLiteral(" (%1 pages; %2)").arg(previewPages).arg(Prompt::Script::messages().join(QLatin1Char(' '))));
    report(QStringLiteral("return of 1,000 ticked phones, until committed"), untilCommit);

    const PackingList packingList = PreviewScript::shown().value(0);
    report(QStringLiteral("packing list of %1 rows laid out as PDF").arg(packingList.rows.size()), milliseconds([&] {
               QBuffer buffer;
               buffer.open(QIODevice::WriteOnly);
               QPdfWriter writer(&buffer);
               writer.setPageLayout(PackingListReport::defaultPageLayout());
               PackingListReport::paint(packingList, &writer);
           }));
    PackingListPreview preview(packingList);
    const double previewLayout = milliseconds([&] { preview.view()->updatePreview(); });
    report(QStringLiteral("packing list of %1 rows laid out in the preview").arg(packingList.rows.size()), previewLayout,
           QStringLiteral(" (%1 pages)").arg(preview.view()->pageCount()));

    out << "returned: " << Sql::scalar(QStringLiteral("select count(*) from 流水记录 where 已返回 = 1")).toInt()
        << ", waiting: " << Sql::scalar(QStringLiteral("select count(*) from 流水记录 where 已维修 = 1 and 已返回 = 0")).toInt()
        << ", in 装箱单: " << Sql::scalar(QStringLiteral("select count(*) from 装箱单")).toInt() << "\n";
    PreviewScript::uninstall();
    Prompt::Script::uninstall();
    DataModule::close();
    return 0;
}
