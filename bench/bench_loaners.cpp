// Times the three loaner windows and the return dialog on a database of 10,000 spare
// phones (2,000 of them lent out) and 200,000 loans. Run by hand:
//     bench_loaners [phones] [loans]   (default 10,000 and 200,000)
// Goals: each list opens in < 300 ms, a search keystroke < 100 ms, a scan look-up and a
// loan or return save each < 50 ms.

#include "benchdb.h"
#include "benchreport.h"
#include "core/dm1frm.h"
#include "loaners/beiyongshoujifrm.h"
#include "loaners/lingyongfrm.h"
#include "loaners/store/loanerstore.h"
#include "loaners/shoujifanhuancaozuofrm.h"
#include "loaners/shoujifanhuanfrm.h"
#include "grid/datagrid.h"
#include "widgets/prompt.h"
#include "sql/sql.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>

namespace {

using BenchReport::control;
using BenchReport::milliseconds;
using BenchReport::report;

// Every fifth phone lent out; loans spread over three years, the latest of each lent
// phone still open.
void fill(int phones, int loans)
{
    // One transaction around both inserts; each builds its rows from a recursive count 1..n. Phone
    // i gets serial "86" plus i in thirteen digits; every fifth (i % 5 = 0) is marked lent, with
    // customer 顾客i and a date in 2024, e.g. phone 5 lent on 2024-01-06.
    Sql::Transaction transaction;
    Sql::exec(QStringLiteral(
                  "with recursive n(i) as (select 1 union all select i + 1 from n where i < ?)"
                  " insert into 备用机库(串码, 品牌, 型号, 颜色, 配件, 领用, 顾客姓名, 领用日期)"
                  " select printf('86%013d', i), '品牌' || (i % 7), '型号' || (i % 23), '颜色' || (i % 5),"
                  " '配件' || (i % 3), i % 5 = 0, case when i % 5 = 0 then '顾客' || i end,"
                  " case when i % 5 = 0 then date('2024-01-01', '+' || (i % 365) || ' days') end from n"),
              {phones});
    // The eight bound values follow the eight placeholders in order. Loan i is dated i*1095/loans
    // days after 2022-01-01 (integer division), e.g. loan 100,000 of 200,000 on day 547. Its spare
    // phone is 1 + i % phones. Loans with i <= loans - phones/5 are returned three days later;
    // with the defaults loans 1..198,000 are returned and the last 2,000 stay open.
    Sql::exec(QStringLiteral(
                  "with recursive n(i) as (select 1 union all select i + 1 from n where i < ?)"
                  " insert into 领用记录(顾客, 故障机串码, 故障机型号, 说明, 领用日期, 备用机串码, 备用机品牌, 备用机型号,"
                  " 备用机颜色, 备用机配件, 已返还, 返还日期, 返还说明)"
                  " select '顾客' || (i % 5000), printf('35%013d', i), '型号' || (i % 31), '', "
                  " date('2022-01-01', '+' || (i * 1095 / ?) || ' days'), printf('86%013d', 1 + i % ?),"
                  " '品牌', '型号', '颜色', '配件', i <= ? - ? / 5, "
                  " case when i <= ? - ? / 5 then date('2022-01-01', '+' || (i * 1095 / ? + 3) || ' days') end, '' from n"),
              {loans, loans, phones, loans, phones, loans, phones, loans});
    transaction.commit();
}

// Runs `step` with the list shown and its footer computed, then reports it with `detail`,
// which is read only afterwards.
template <typename Step, typename Detail>
void timed(const QString &what, DataGrid *grid, Step step, Detail detail)
{
    // With a null grid only the step is timed; with a grid, the repaint and the full footer count
    // too.
    const double ms = milliseconds([&] {
        step();
        if (grid) {
            grid->view()->viewport()->repaint();
            grid->footerTexts();
        }
    });
    report(what, ms, detail());
}

// Read after the timing, so counting rows never adds to a figure.
QString rowsOf(const DataGrid *grid) { return QStringLiteral(" (%1 rows)").arg(grid->rowCount()); }
// Joins the messages the scripted prompts recorded; callers clear them just before a step, so only
// that step's messages appear.
QString messages() { return QStringLiteral(" (%1)").arg(Prompt::Script::messages().join(QLatin1Char(' '))); }

// Types the text one character at a time and times each prefix as a keystroke, e.g. "型号17" gives
// four timings: 型, 型号, 型号1, 型号17.
void typeInto(QLineEdit *box, DataGrid *grid, const QString &label, const QString &text)
{
    box->clear();
    for (int length = 1; length <= text.size(); ++length) {
        timed(QStringLiteral("  %1 \"%2\"").arg(label, text.left(length)), grid,
              [&] { box->setText(text.left(length)); }, [&] { return rowsOf(grid); });
    }
}

void benchStock()
{
    Tbeiyongshouji window;
    window.resize(1200, 620);
    // control<T> finds the window's child by object name and type.
    auto *grid = control<DataGrid>(&window, "DBGridEh1");
    timed(QStringLiteral("stock: opening with the whole list"), grid, [&] { window.show(); },
          [&] { return rowsOf(grid); });
    auto *field = control<QComboBox>(&window, "ComboBox3");
    auto *search = control<QLineEdit>(&window, "Edit7");
    for (const auto &[column, text] : {std::pair{QStringLiteral("串码"), QStringLiteral("8600000000123")},
                                       std::pair{QStringLiteral("型号"), QStringLiteral("型号17")},
                                       std::pair{QStringLiteral("顾客姓名"), QStringLiteral("顾客45")}}) {
        // The drop-down picks which column the search box filters.
        field->setCurrentText(column);
        typeInto(search, grid, QStringLiteral("stock search %1").arg(column), text);
    }
    timed(QStringLiteral("stock: brand drop-down values"), nullptr, [] { LoanerStore::brands(); },
          [] { return QString(); });
    Prompt::Script::clearShown();
    timed(QStringLiteral("stock: adding a phone, list reloaded"), grid,
          [&] {
              // A new serial NEW-0001 is entered, then the save button is clicked; the timing
              // includes the list reloading and its footer.
              control<QLineEdit>(&window, "Edit1")->setText(QStringLiteral("NEW-0001"));
              control<QPushButton>(&window, "BitBtn1")->click();
          },
          messages);
}

void benchLending()
{
    Tlingyong window;
    window.resize(900, 520);
    window.show();
    auto *scan = control<QLineEdit>(&window, "Edit1");
    timed(QStringLiteral("lending: scan look-up"), nullptr,
          [&] {
              // Phone 4,567's serial; 4,567 is not a multiple of five, so fill() left it unlent.
              scan->setText(QStringLiteral("860000000004567"));
              // Emitting returnPressed stands for the Enter key a scanner sends after the code.
              emit scan->returnPressed();
          },
          [&] { return QStringLiteral(" (found %1)").arg(control<QLineEdit>(&window, "Edit2")->text()); });
    control<QLineEdit>(&window, "Edit7")->setText(QStringLiteral("张三"));
    Prompt::Script::clearShown();
    timed(QStringLiteral("lending: loan saved"), nullptr, [&] { control<QPushButton>(&window, "BitBtn1")->click(); },
          messages);
    auto *result = control<DataGrid>(&window, "DBGridEh1");
    control<QLineEdit>(&window, "Edit4")->setText(QStringLiteral("型号1"));
    timed(QStringLiteral("lending: search of free phones by model"), result,
          [&] { control<QPushButton>(&window, "BitBtn6")->click(); }, [&] { return rowsOf(result); });
}

void benchLoans()
{
    Tshoujifanhuan window;
    window.resize(1300, 620);
    auto *grid = control<DataGrid>(&window, "DBGridEh1");
    timed(QStringLiteral("loans: opening on every loan"), grid, [&] { window.show(); }, [&] { return rowsOf(grid); });
    // Each query sets a state radio button and the all-dates box; the December 2024 range set
    // below only applies where allDates is false, which takes in the last month of the three years
    // of loans.
    const struct {
        const char *state;
        bool allDates;
        const char *label;
    } queries[] = {{"RadioGroup1_0", true, "open loans, all dates"},
                   {"RadioGroup1_1", true, "returned loans, all dates"},
                   {"RadioGroup1_2", false, "every loan, one month"},
                   {"RadioGroup1_0", false, "open loans, one month"}};
    control<QDateEdit>(&window, "DateTimePicker1")->setDate(QDate(2024, 12, 1));
    control<QDateEdit>(&window, "DateTimePicker2")->setDate(QDate(2024, 12, 31));
    for (const auto &query : queries) {
        control<QRadioButton>(&window, query.state)->setChecked(true);
        control<QCheckBox>(&window, "CheckBox1")->setChecked(query.allDates);
        timed(QStringLiteral("loans: ") + QString::fromUtf8(query.label), grid,
              [&] { control<QPushButton>(&window, "BitBtn2")->click(); }, [&] { return rowsOf(grid); });
    }
    // The serial of spare phone 1,234, typed character by character.
    typeInto(control<QLineEdit>(&window, "Edit7"), grid, QStringLiteral("loan search 备用机串码"),
             QStringLiteral("860000000001234"));

    // The newest loan still open; its return is saved through the dialog directly, without opening
    // the list's own return action.
    const qint64 open = Sql::scalar(QStringLiteral("select max(序号) from 领用记录 where 已返还 = 0")).toLongLong();
    Tshoujifanhuancaozuo dialog;
    dialog.setLoan(LoanerStore::loan(open));
    Prompt::Script::clearShown();
    timed(QStringLiteral("return: saved"), nullptr, [&] { dialog.confirm(); }, messages);
    control<QLineEdit>(&window, "Edit7")->clear();
    // The search box is cleared first, so the refresh runs over every loan again, now with one
    // more returned.
    timed(QStringLiteral("loans: every loan re-run after a return"), grid, [&] { grid->refresh(); },
          [&] { return rowsOf(grid); });
}

} // namespace

int main(int argc, char *argv[])
{
    BenchReport::offscreenUnlessSet();
    QApplication app(argc, argv);
    // An argument that is not a number gives 0 phones or loans.
    const int phones = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    const int loans = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 200000;
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("database.db"));
    // A new database file in the temporary folder; a failed open stops the run.
    BenchDb::create(path);
    if (!DataModule::open(path))
        qFatal("cannot open the database");
    report(QStringLiteral("filled %1 spare phones and %2 loans").arg(phones).arg(loans),
           milliseconds([&] { fill(phones, loans); }));
    Prompt::Script::install();  // answers every message with OK and cancels file dialogs

    // Each part runs on the database as the part before left it, so the loan saved in benchLending
    // is among the loans benchLoans lists.
    benchStock();
    benchLending();
    benchLoans();
    Prompt::Script::uninstall();
    DataModule::close();
    return 0;
}
