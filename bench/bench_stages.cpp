// Times the pick-up and repair windows on a database of 1,000,000 service records with
// 100,000 phones waiting at each of the two stages. Run by hand:
//     bench_stages [records]   (default 1,000,000)
// Goals: list load < 1 s, a search keystroke < 200 ms, a batch save of 1,000 ticked phones
// < 2 s without the time the export dialog is open (the prompt script cancels it here).

#include "benchdb.h"
#include "benchreport.h"
#include "core/dm1frm.h"
#include "core/session.h"
#include "grid/checklist.h"
#include "widgets/prompt.h"
#include "sql/sql.h"
#include "records/baojiafrm.h"
#include "records/weixiufrm.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

using BenchReport::control;
using BenchReport::milliseconds;
using BenchReport::report;

QTextStream out(stdout);

// Types `text` into the search box one key at a time, with the search field chosen first.
void typeSearch(QWidget *window, const QString &field, const QString &text)
{
    CheckList *list = control<CheckList>(window, "DBAdvListView1");
    control<QComboBox>(window, "ComboBox2")->setCurrentText(field);
    QLineEdit *search = control<QLineEdit>(window, "Edit2");
    search->clear();
    for (int length = 1; length <= text.size(); ++length) {
        const double ms = milliseconds([&] {
            search->setText(text.left(length));
            list->viewport()->repaint();
        });
        report(QStringLiteral("  search %1 \"%2\"").arg(field, text.left(length)), ms,
               QStringLiteral(" (%1 rows)").arg(list->rowCount()));
    }
    search->clear();
}

void benchWindow(QWidget *window, const QString &name)
{
    CheckList *list = control<CheckList>(window, "DBAdvListView1");
    const double opening = milliseconds([&] {
        window->show();
        list->viewport()->repaint();
    });
    report(name + QStringLiteral(": opening with the whole list"), opening,
           QStringLiteral(" (%1 rows)").arg(list->rowCount()));
    report(name + QStringLiteral(": reloading the whole list"), milliseconds([&] {
               control<QPushButton>(window, "BitBtn3")->click();
               list->viewport()->repaint();
           }));
    typeSearch(window, QStringLiteral("顾客名称"), QStringLiteral("客户123"));
    typeSearch(window, QStringLiteral("电话"), QStringLiteral("13800001"));
    typeSearch(window, QStringLiteral("串码"), QStringLiteral("860000000123"));

    control<QPushButton>(window, "BitBtn3")->click();
    for (int row = 0; row < 1000; ++row)
        list->setTicked(row, true);
    Prompt::Script::clearShown();
    const double save = milliseconds([&] { control<QPushButton>(window, "BitBtn1")->click(); });
    report(name + QStringLiteral(": batch save of 1,000 ticked phones"), save,
           QStringLiteral(" (%1; window %2)")
               .arg(Prompt::Script::messages().join(QLatin1Char(' ')),
                    window->isVisible() ? QStringLiteral("open") : QStringLiteral("closed")));
}

} // namespace

int main(int argc, char *argv[])
{
    BenchReport::offscreenUnlessSet();
    QApplication app(argc, argv);
    const int records = BenchDb::recordsWanted(argc, argv);
    QTemporaryDir dir;
    report(QStringLiteral("filled %1 records").arg(records), BenchDb::openFilled(dir.path(), records));
    Session::set(QStringLiteral("0001"), QString());
    Prompt::Script::install();  // answers every message with OK and cancels the export

    {
        Tbaojia pickUp;
        pickUp.resize(1100, 620);
        benchWindow(&pickUp, QStringLiteral("pick-up"));
    }
    {
        Tweixiu repair;
        repair.resize(1180, 640);
        benchWindow(&repair, QStringLiteral("repair"));
    }
    out << "picked up: " << Sql::scalar(QStringLiteral("select count(*) from 流水记录 where 已检测 = 1")).toInt()
        << ", repaired: " << Sql::scalar(QStringLiteral("select count(*) from 流水记录 where 已维修 = 1")).toInt()
        << ", in 临时: " << Sql::scalar(QStringLiteral("select count(*) from 临时")).toInt() << "\n";
    Prompt::Script::uninstall();
    DataModule::close();
    return 0;
}
