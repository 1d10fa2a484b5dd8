// Times the history window and the reminders on a database of 1,000,000 service records
// spread over every stage (some sent back, some exchanged). Run by hand:
//     bench_history [records]   (default 1,000,000)
//     bench_history DATABASE    (a copy made by bench_makedb; the benchmark changes it)
// Goals: the history opens with its first rows in < 300 ms and its footers in < 1 s; any
// filter lists in < 1 s; a serial search of 3 or more characters < 50 ms; a rollback or a
// deletion with the list read again < 300 ms; each reminder tab < 500 ms.

#include "benchdb.h"
#include "benchreport.h"
#include "core/dm1frm.h"
#include "core/session.h"
#include "grid/datagrid.h"
#include "widgets/prompt.h"
#include "sql/dialect.h"
#include "sql/sql.h"
#include "records/tixingfrm.h"
#include "records/xiangxijilufrm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

using BenchReport::milliseconds;
using BenchReport::report;

QTextStream out(stdout);

// findChild returns null when no child has that name and type. Every caller dereferences the
// result at once, so a renamed widget crashes the run.
template <typename T>
T *control(QWidget *window, const QString &name)
{
    return window->findChild<T *>(name);
}

// The rows on screen, then the footer, each timed from the start of `step`.
void timeList(DataGrid *grid, const QString &what, const std::function<void()> &step, int countColumn = 2)
{
    QElapsedTimer timer;
    timer.start();
    step();
    // Painting the viewport synchronously makes the first figure include drawing the visible rows.
    // The footers are read afterwards on the same timer, so the second figure includes the first.
    grid->view()->viewport()->repaint();
    const double rows = timer.nsecsElapsed() / 1e6;
    const QStringList footer = grid->footerTexts();
    const double footers = timer.nsecsElapsed() / 1e6;
    report(what + QStringLiteral(": first rows"), rows);
    report(what + QStringLiteral(": with footers"), footers,
           QStringLiteral(" (%1 rows)").arg(footer.value(countColumn)));
}

// The radio buttons are picked by the index suffix in their names. Each check box is ticked
// exactly when its text is a null string, so passing QString() leaves that field unfiltered.
void filter(QWidget *window, int stage, int dateField, const QDate &from, const QDate &to,
            const QString &customer, const QString &model)
{
    control<QRadioButton>(window, QStringLiteral("RadioGroup1_%1").arg(stage))->setChecked(true);
    control<QRadioButton>(window, QStringLiteral("RadioGroup2_%1").arg(dateField))->setChecked(true);
    control<QDateEdit>(window, QStringLiteral("DateTimePicker1"))->setDate(from);
    control<QDateEdit>(window, QStringLiteral("DateTimePicker2"))->setDate(to);
    control<QCheckBox>(window, QStringLiteral("CheckBox1"))->setChecked(customer.isNull());
    control<QComboBox>(window, QStringLiteral("ComboBox1"))->setEditText(customer);
    control<QCheckBox>(window, QStringLiteral("CheckBox2"))->setChecked(model.isNull());
    control<QComboBox>(window, QStringLiteral("ComboBox2"))->setEditText(model);
}

void benchHistory()
{
    Txiangxijilu window;
    window.resize(1340, 600);
    DataGrid *grid = control<DataGrid>(&window, QStringLiteral("DBGridEh1"));
    // Only show() is timed, so the first rows and footers come from the window's own opening.
    timeList(grid, QStringLiteral("history: opening"), [&] { window.show(); });

    const QStringList stages{"未领机", "已领机", "已经维修完毕", "已交付给顾客", "已退货", "全部"};
    const QStringList dates{"接机日期", "领机日期", "维修日期", "返回日期", "全部日期"};
    const QDate from(2016, 3, 1);
    const QDate to(2016, 5, 31);
    double slowest = 0;
    QString slowestName;
    // There are 6 stages × 5 date fields × 4 customer/model pairs, so 120 filters are run over
    // March to May 2016. Each is reported, and the slowest is kept.
    for (int stage = 0; stage < stages.size(); ++stage) {
        for (int date = 0; date < dates.size(); ++date) {
            for (const auto &[customer, model] : {std::pair{QString(), QString()}, std::pair{QStringLiteral("客户12"), QString()},
                                                  std::pair{QString(), QStringLiteral("型号7")},
                                                  std::pair{QStringLiteral("客户3"), QStringLiteral("型号1")}}) {
                filter(&window, stage, date, from, to, customer, model);
                const QString name = QStringLiteral("  %1, %2%3%4")
                                         .arg(stages.at(stage), dates.at(date),
                                              customer.isNull() ? QString() : QStringLiteral(", 客户 ") + customer,
                                              model.isNull() ? QString() : QStringLiteral(", 型号 ") + model);
                // The timer covers the click, the repaint and reading the footers, so each figure
                // already includes the footers.
                QElapsedTimer timer;
                timer.start();
                control<QPushButton>(&window, QStringLiteral("BitBtn2"))->click();
                grid->view()->viewport()->repaint();
                const QStringList footer = grid->footerTexts();
                const double ms = timer.nsecsElapsed() / 1e6;
                report(name, ms, QStringLiteral(" (%1 rows, with footers)").arg(footer.value(2)));
                if (ms > slowest) {
                    slowest = ms;
                    // Trimming drops the two leading spaces used for indentation in the per-filter
                    // lines.
                    slowestName = name.trimmed();
                }
            }
        }
    }
    report(QStringLiteral("history: slowest filter with footers (%1)").arg(slowestName), slowest);

    QLineEdit *serial = control<QLineEdit>(&window, QStringLiteral("Edit1"));
    // The texts run from 1 to 14 characters, covering both sides of the 3-character goal. "3599"
    // matches the prefix given to exchanged phones' new serials in main.
    for (const QString &text : {QStringLiteral("8"), QStringLiteral("12"), QStringLiteral("123"), QStringLiteral("4567"),
                                QStringLiteral("0000000123456"), QStringLiteral("3599"), QStringLiteral("99999999999999")}) {
        serial->setText(text);
        // The signal is emitted directly, as pressing Enter in the field would.
        timeList(grid, QStringLiteral("history: serial \"%1\"").arg(text), [&] { serial->returnPressed(); });
    }

    // Indexes 5 and 4 are "全部" and "全部日期", so the sorts run on the whole list.
    filter(&window, 5, 4, from, to, QString(), QString());
    control<QPushButton>(&window, QStringLiteral("BitBtn2"))->click();
    for (int column : {12, 6, 5}) {
        // Columns are given by index into the grid's column list. The caption read from that list
        // names each result.
        timeList(grid, QStringLiteral("history: sort by %1").arg(grid->columns().at(column).caption()),
                 [&] { grid->sortByColumn(column); });
    }

    // Record 2 is returned: three rollbacks take it back to intake. The whole list in table
    // order shows it in its second row.
    Session::set(QStringLiteral("0001"), QString());
    QAction *rollBack = control<QAction>(&window, QStringLiteral("N1"));
    // Each step filters and reloads the list again, then reads the footers, before selecting row
    // 1. This keeps the second row pointing at the same record after the previous rollback reread
    // the list. The record's 编号 is read into the label before the action runs.
    for (int step = 0; step < 3; ++step) {
        filter(&window, 5, 4, from, to, QString(), QString());
        control<QPushButton>(&window, QStringLiteral("BitBtn2"))->click();
        grid->footerTexts();
        grid->setCurrentRow(1);
        timeList(grid, QStringLiteral("history: rollback %1 of record %2 in the whole list")
                           .arg(step + 1)
                           .arg(grid->currentValue(QStringLiteral("编号")).toString()),
                 [&] { rollBack->trigger(); });
    }
    // Deletes the record still current after the three rollbacks. Its confirmation is answered by
    // the installed prompt script.
    timeList(grid, QStringLiteral("history: deletion in the whole list"),
             [&] { control<QPushButton>(&window, QStringLiteral("BitBtn1"))->click(); });
    // Lists the texts the scripted prompts recorded, so unexpected questions or errors show in the
    // output.
    out << "messages: " << Prompt::Script::messages().join(QLatin1Char(' ')) << "\n";
}

void benchReminders()
{
    Ttixing window;
    window.resize(1100, 520);
    // The opening time includes the footers of all three tabs, not only the one on view.
    const double opening = milliseconds([&] {
        window.show();
        for (int tab = 1; tab <= 3; ++tab)
            control<DataGrid>(&window, QStringLiteral("DBGridEh%1").arg(tab))->footerTexts();
    });
    report(QStringLiteral("reminders: opening, three tabs with footers"), opening);
    for (int tab = 1; tab <= 3; ++tab) {
        DataGrid *grid = control<DataGrid>(&window, QStringLiteral("DBGridEh%1").arg(tab));
        QLineEdit *days = control<QLineEdit>(&window, QStringLiteral("Edit%1").arg(tab));
        // The timed step only sets the text. The figure therefore measures the reload the tab
        // makes on its own after the change, and column 1 of its footer gives the row count.
        for (const QString &text : {QStringLiteral("0"), QStringLiteral("30"), QStringLiteral("365")}) {
            timeList(grid, QStringLiteral("reminders: tab %1, %2 days").arg(tab).arg(text),
                     [&] { days->setText(text); }, 1);
        }
    }
}

// On the server, the PostgreSQL size functions are used. Otherwise the SQLite dbstat table sums
// the pages of the full-text index's four shadow tables, and page size × page count gives the
// whole file. Both are shown in MiB.
void reportIndexSize()
{
    QVariant bytes, total;
    if (BenchDb::onServer()) {
        bytes = Sql::scalar(QStringLiteral("select pg_relation_size('串码索引')"));
        total = Sql::scalar(QStringLiteral("select pg_database_size(current_database())"));
    } else {
        bytes = Sql::scalar(QStringLiteral("select sum(pgsize) from dbstat where name in ('串码索引_data', '串码索引_idx',"
                                           " '串码索引_docsize', '串码索引_config')"));
        total = Sql::scalar(QStringLiteral("select page_size * page_count from pragma_page_size, pragma_page_count"));
    }
    out << "serial index: " << QString::number(bytes.toDouble() / 1048576.0, 'f', 1) << " MiB of a "
        << QString::number(total.toDouble() / 1048576.0, 'f', 1) << " MiB database\n";
}

} // namespace

int main(int argc, char *argv[])
{
    BenchReport::offscreenUnlessSet();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString database = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    // A given database file is opened and changed in place. Any other argument fills a new
    // database in the temporary folder.
    if (QFileInfo(database).isFile()) {
        if (!DataModule::open(database))
            qFatal("cannot open %s", argv[1]);
    } else {
        const int records = BenchDb::recordsWanted(argc, argv);
        report(QStringLiteral("filled %1 records").arg(records), BenchDb::openFilled(dir.path(), records));
    }
    // Some phones sent back unrepaired (half of them returned since) and some exchanged.
    report(QStringLiteral("sent back and exchanged phones"), milliseconds([] {
               Sql::Transaction transaction;
               // Record numbers with a remainder of 5 modulo 50 (5, 55, …) are sent back. Those
               // with a remainder of 3 modulo 20 (3, 23, …) are exchanged, with a new serial of
               // "3599" followed by the old serial from its fifth character on.
               Sql::exec(QStringLiteral("update 流水记录 set 退货 = 1 where cast(编号 as integer) % 50 = 5"));
               Sql::exec(QStringLiteral("update 流水记录 set 已换机 = 1, 新型号 = '换机' || 型号,"
                                        " 新串码 = '3599' || substr(串码, 5) where cast(编号 as integer) % 20 = 3"));
               transaction.commit();
           }));
    // Those changes touched every page of the table: brought up to date as the server's
    // autovacuum soon would, so that the figures are those of a database in use.
    Sql::dialect().afterBulkLoad(Sql::connection());
    reportIndexSize();
    QStringList stages;
    // Counts one group for each combination of the four stage flags. The ordering keeps the
    // printed figures in the same order on every run.
    QSqlQuery counts = Sql::exec(QStringLiteral("select count(*) from 流水记录 group by 已检测, 已维修, 退货, 已返回"
                                                " order by 已检测, 已维修, 退货, 已返回"));
    while (counts.next())
        stages << counts.value(0).toString();
    out << "stages: " << stages.join(QStringLiteral(" / ")) << "\n";
    Prompt::Script::install();  // answers every question with OK
    benchHistory();
    benchReminders();
    Prompt::Script::uninstall();
    return 0;
}
