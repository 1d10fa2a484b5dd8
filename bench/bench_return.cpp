// Times the return window on a database of 1,000,000 service records with 100,000 phones
// waiting for their return. Run by hand:
//     bench_return [records]   (default 1,000,000)
// Goals: list load < 1 s; a return of 1,000 ticked phones, from "确定" in the details dialog
// until the preview has laid out its pages, < 2 s; the packing list of those 1,000 rows laid
// out on all its pages < 1 s.

#include "benchdb.h"
#include "benchreport.h"
#include "app/dm1frm.h"
#include "app/session.h"
#include "platform/checklist.h"
#include "platform/prompt.h"
#include "platform/sql.h"
#include "print/packinglistpreview.h"
#include "records/fanhuifrm.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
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

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int records = BenchDb::recordsWanted(argc, argv);
    QTemporaryDir dir;
    report(QStringLiteral("filled %1 records").arg(records), BenchDb::openFilled(dir.path(), records));
    report(QStringLiteral("left a tenth waiting for their return"), milliseconds(keepATenthWaiting));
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
