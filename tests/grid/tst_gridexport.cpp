/*
 * Tests for GridExporter, which writes every row of a DataGrid to a file chosen in a save dialog
 * that is answered by script. Each test builds a Fixture, seeds 流水记录 through SQL, sets the grid's
 * query and queues the dialog answer with Prompt::Script::answerFile before calling save. It then
 * checks three things: which files exist in the output folder, what Prompt::Script recorded as
 * shown, and what the workbook holds as read back by xlsRows, xlsSheets or xlrdJson. The dialog
 * answer has to be queued before save runs, because the exporter asks for the file during save.
 */
#include "grid/gridexport.h"
#include "fixture.h"
#include "xlsrows.h"
#include "grid/datagrid.h"
#include "base/dateformat.h"
#include "base/gb18030.h"
#include "widgets/prompt.h"
#include "widgets/taskprogress.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProgressDialog>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

// The expected text of the message after an export succeeds, compared with
// Prompt::Script::messages().
const QString success = QStringLiteral("导出数据成功！");

// Turns a list of cells into a QJsonArray so an expected row compares directly with a row returned
// by xlsRows or xlsSheets.
QJsonArray row(const QVariantList &cells) { return QJsonArray::fromVariantList(cells); }

// Records 0000000001 to <count>, 维修价格 = number mod 10.
void addRecords(int count)
{
    // The recursive CTE counts i from 1 up to the bound count, and zeroPadded builds the SQL
    // expression that pads i to ten digits. For example, i = 23 gives 编号 0000000023, 型号 M2 and
    // 维修价格 3.
    ProgramFixture::exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
                                        "insert into 流水记录(编号, 型号, 维修价格) "
                                        "select %1, 'M' || (i % 7), i % 10 from n")
                             .arg(ProgramFixture::zeroPadded(QStringLiteral("i"), 10)),
                         {count});
}

// Inserts a single record with bound values and leaves every other column to the table's defaults.
void addRecord(const QString &number, const QString &model, double price)
{
    ProgramFixture::exec(QStringLiteral("insert into 流水记录(编号, 型号, 维修价格) values (?, ?, ?)"),
                         {number, model, price});
}

// Holds one program fixture, one grid and one exporter per test, plus the output folder that the
// exported files land in.
struct Fixture {
    ProgramFixture program;
    DataGrid grid;
    GridExporter exporter;
    QString folder;

    // The output folder is out under the program fixture's folder, and mkpath creates it so a
    // chosen path inside it can be written.
    Fixture() : folder(QDir(program.folder()).filePath(QStringLiteral("out")))
    {
        QDir().mkpath(folder);
        // There are three columns: 编号 is titled 单据编号 and has no footer, 型号 shows a count of rows
        // in its footer, and 维修价格 is numeric and shows its sum.
        grid.setColumns({GridColumn(QStringLiteral("编号")).titled(QStringLiteral("单据编号")),
                         GridColumn(QStringLiteral("型号")).footerCount(),
                         GridColumn(QStringLiteral("维修价格"), GridColumn::Number).footerSum()});
    }
    QString path(const QString &name) const { return QDir(folder).filePath(name); }
    // Queues the answer to the next file dialog, then exports with no parent widget.
    void save(const QString &chosen, int typeIndex, const QString &defaultName = QStringLiteral("详细记录"))
    {
        Prompt::Script::answerFile(Prompt::FileChoice{path(chosen), typeIndex});
        exporter.save(nullptr, grid, defaultName);
    }
    // Includes hidden files, so a leftover hidden file from a failed or cancelled write would show
    // up in the comparisons.
    QStringList files() const { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }
};

} // namespace

class TestGridExport : public QObject {
    Q_OBJECT
private slots:
    // typeIndex follows the dialog's type order, 文本, CSV, HTLM, RTF, XLS, numbered 0 to 4. The
    // rows show that the name is kept only when it already ends in a dot plus the type's
    // extension, in any letter case. So "abcrtf" and "历史记录-csv" still get an extension, and
    // "page.html" gets .htm added even though it ends in tml.
    void extensionAddedUnlessTheNameAlreadyEndsInIt_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("typeIndex");
        QTest::addColumn<QString>("written");
        QTest::newRow("XLS, bare name") << "report" << 4 << "report.xls";
        QTest::newRow("CSV, upper-case extension kept") << "report.CSV" << 1 << "report.CSV";
        QTest::newRow("HTLM, .html ends in tml") << "page.html" << 2 << "page.html.htm";
        QTest::newRow("XLS, other extension") << "b.txt" << 4 << "b.txt.xls";
        QTest::newRow("文本, lower case kept") << "notes.txt" << 0 << "notes.txt";
        QTest::newRow("CSV, name ending in csv after a dash") << "历史记录-csv" << 1 << "历史记录-csv.csv";
        QTest::newRow("RTF, name ending in rtf without a dot") << "abcrtf" << 3 << "abcrtf.rtf";
        QTest::newRow("XLS, dot and type inside the name") << "a.xls-copy" << 4 << "a.xls-copy.xls";
    }
    // Each row exports one record and expects only the extended name on disk, plus one success
    // message with the caption 提示 and the information icon.
    void extensionAddedUnlessTheNameAlreadyEndsInIt()
    {
        QFETCH(QString, chosen);
        QFETCH(int, typeIndex);
        QFETCH(QString, written);
        Fixture f;
        addRecord(QStringLiteral("1"), QStringLiteral("A"), 2);
        f.grid.setQuery(QStringLiteral("select * from 流水记录"));
        f.save(chosen, typeIndex);
        QCOMPARE(f.files(), QStringList({written}));
        QCOMPARE(Prompt::Script::messages(), QStringList({success}));
        const Prompt::Shown shown = Prompt::Script::shown().constLast();
        QCOMPARE(shown.caption, QStringLiteral("提示"));
        QCOMPARE(shown.icon, Prompt::Icon::Information);
    }

    // Only the last part of the path counts. The folder 备份.csv does not give 清单 an extension, so
    // .csv is appended and the file is written inside that folder.
    void aDotInAFolderNameIsNoExtension()
    {
        Fixture f;
        QVERIFY(QDir(f.folder).mkdir(QStringLiteral("备份.csv")));
        f.grid.setQuery(QStringLiteral("select * from 流水记录"));
        f.save(QStringLiteral("备份.csv/清单"), 1);
        QCOMPARE(QDir(f.path(QStringLiteral("备份.csv"))).entryList(QDir::Files), QStringList({"清单.csv"}));
        QCOMPARE(Prompt::Script::messages(), QStringList({success}));
    }

    // The first two saves choose CSV, and the third dialog is dismissed.
    void dialogOffersFiveTypesXlsFirstAndRemembersTheChoice()
    {
        Fixture f;
        f.grid.setQuery(QStringLiteral("select * from 流水记录"));
        f.save(QStringLiteral("a"), 1, QStringLiteral("维修领机记录"));
        f.save(QStringLiteral("b"), 1, QStringLiteral("维修领机记录"));
        Prompt::Script::answerFile(std::nullopt);
        f.exporter.save(nullptr, f.grid, QStringLiteral("维修领机记录"));

        QList<Prompt::FileRequest> requests;
        // Keeps only the save-file requests and drops the success messages shown between them.
        for (const Prompt::Shown &shown : Prompt::Script::shown()) {
            if (shown.kind == Prompt::Shown::Kind::SaveFile)
                requests << shown.file;
        }
        QCOMPARE(requests.size(), 3);
        QStringList types;
        for (const Prompt::FileType &type : requests.at(0).types)
            types << type.name + QLatin1Char('|') + type.pattern;
        QCOMPARE(types.join(QLatin1Char('|')),
                 QStringLiteral("文本|*.TXT|CSV|*.CSV|HTLM|*.HTM|RTF|*.RTF|XLS|*.XLS"));
        // The first dialog opens on XLS. The later ones open on CSV, which was the type last
        // chosen with this exporter.
        QCOMPARE(requests.at(0).typeIndex, 4);
        QCOMPARE(requests.at(1).typeIndex, 1);
        QCOMPARE(requests.at(2).typeIndex, 1);
        for (const Prompt::FileRequest &request : requests) {
            QCOMPARE(request.fileName, QStringLiteral("维修领机记录"));
            QVERIFY(request.confirmOverwrite);
        }
        QCOMPARE(f.files(), QStringList({"a.csv", "b.csv"}));
        QCOMPARE(Prompt::Script::messages(), QStringList({success, success}));

        GridExporter fresh;
        // A newly built exporter starts on XLS again.
        QCOMPARE(fresh.typeIndex(), 4);
    }

    void everyRowIsWrittenWhateverIsSelected()
    {
        Fixture f;
        addRecord(QStringLiteral("1"), QStringLiteral("B"), 12.5);
        addRecord(QStringLiteral("2"), QStringLiteral("A"), 3);
        addRecord(QStringLiteral("3"), QStringLiteral("C"), 0);
        f.grid.setQuery(QStringLiteral("select * from 流水记录"));
        // Sorting on 型号 orders the rows A, B, C, which is records 2, 1, 3 as checked below.
        f.grid.sortByColumn(1);
        f.grid.setCurrentRow(2);
        f.save(QStringLiteral("report"), 4);
        // The export leaves the current row and the one-row selection as they were, yet all three
        // records are written.
        QCOMPARE(f.grid.currentRow(), 2);
        QCOMPARE(f.grid.view()->selectionModel()->selectedRows().size(), 1);
        const QJsonArray rows = xlsRows(f.path(QStringLiteral("report.xls")));
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows.at(0).toArray(), row({"单据编号", "型号", "维修价格"}));
        QCOMPARE(rows.at(1).toArray(), row({"2", "A", 3.0}));
        QCOMPARE(rows.at(2).toArray(), row({"1", "B", 12.5}));
        QCOMPARE(rows.at(3).toArray(), row({"3", "C", 0.0}));
        // Footer: 编号 has no footer so its cell is empty, 型号 counts 3 rows, and 维修价格 sums 12.5 + 3
        // + 0 = 15.5.
        QCOMPARE(rows.at(4).toArray(), row({"", 3.0, 15.5}));
    }

    void emptyGridWritesTitlesAndFooter()
    {
        Fixture f;
        f.grid.setQuery(QStringLiteral("select * from 流水记录"));
        // With no records the footer still appears, with a count of 0 and a sum of 0.
        f.save(QStringLiteral("empty"), 4);
        const QJsonArray rows = xlsRows(f.path(QStringLiteral("empty.xls")));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).toArray(), row({"单据编号", "型号", "维修价格"}));
        QCOMPARE(rows.at(1).toArray(), row({"", 0.0, 0.0}));
        QCOMPARE(Prompt::Script::messages(), QStringList({success}));
    }

    void existingFileOfTheExtendedNameIsReplacedWithoutAQuestion()
    {
        Fixture f;
        addRecord(QStringLiteral("1"), QStringLiteral("B"), 12.5);
        f.grid.setQuery(QStringLiteral("select * from 流水记录"));
        QFile old(f.path(QStringLiteral("report.xls")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old contents");
        old.close();
        // "report" is extended to report.xls, which already exists. Only the success message is
        // recorded, so no overwrite question was shown.
        f.save(QStringLiteral("report"), 4);
        QCOMPARE(Prompt::Script::messages(), QStringList({success}));
        QCOMPARE(f.files(), QStringList({"report.xls"}));
        // The file now holds the new export: a title row, one record and a footer, three rows in
        // all.
        QCOMPARE(xlsRows(f.path(QStringLiteral("report.xls"))).size(), 3);
    }

    // A stored date reaches the workbook as a date cell, whichever engine stored it, and the
    // text formats as the grid shows it.
    void datesAreDateCells()
    {
        Fixture f;
        // Record 1 gets a date and record 2 gets null, so one date cell and one empty cell can
        // both be checked.
        ProgramFixture::exec(QStringLiteral("insert into 流水记录(编号, 接机日期) values ('1', ?), ('2', null)"),
                             {QStringLiteral("2024-03-05")});
        // Replaces the fixture's columns with 编号 and a date-typed 接机日期 column.
        f.grid.setColumns({GridColumn(QStringLiteral("编号")), GridColumn(QStringLiteral("接机日期"), GridColumn::Date)});
        f.grid.setQuery(QStringLiteral("select * from 流水记录"));
        // Sorting on 编号 puts record 1 on sheet row 1 and record 2 on row 2, the rows the script
        // reads.
        f.grid.sortByColumn(0);
        f.save(QStringLiteral("dates"), 4);
        // Runs the given Python script with xlrd on the workbook and returns the JSON it prints:
        // the cell type and value of column 1 in rows 1 and 2.
        const QJsonArray cells = xlrdJson(
            f.path(QStringLiteral("dates.xls")),
            QStringLiteral("book = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
                           "sheet = book.sheet_by_index(0)\n"
                           "print(json.dumps([[sheet.cell_type(r, 1), sheet.cell_value(r, 1)] for r in (1, 2)]))\n"));
        // In xlrd, type 3 is a date cell and type 0 an empty one. The value is the day serial:
        // 2024-01-01 is 45292, and 45292 + 31 + 29 + 4 = 45356 for 2024-03-05.
        QCOMPARE(cells, QJsonArray({QJsonArray({3, 45356.0}), QJsonArray({0, QString()})}));  // date, empty
        // The same grid exported as CSV; the chosen name already ends in .csv, so it is kept.
        f.save(QStringLiteral("dates.csv"), 1);
        QFile csv(f.path(QStringLiteral("dates.csv")));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        // The CSV date is quoted text in DateFormat's form, and the file is compared as GB18030
        // bytes.
        const QString shown = QLatin1Char('"') + DateFormat::text(QDate(2024, 3, 5)) + QLatin1Char('"');
        QVERIFY2(csv.readAll().contains(Gb18030::encode(shown)), "csv date as shown");
    }

    void listLongerThanASheetGoesOnFurtherSheets()
    {
        Fixture f;
        // 70000 records is more than one XLS sheet holds, since an XLS sheet has at most 65536
        // rows.
        const int records = 70000;
        addRecords(records);
        f.grid.setQuery(QStringLiteral("select * from 流水记录"));
        f.grid.sortByColumn(0);
        // Sorting the same column twice turns it to descending, so the export starts at record
        // 70000.
        f.grid.sortByColumn(0);
        f.save(QStringLiteral("long"), 4);
        QCOMPARE(Prompt::Script::messages(), QStringList({success}));
        const QJsonArray sheets = xlsSheets(f.path(QStringLiteral("long.xls")));
        QCOMPARE(sheets.size(), 2);
        // Every record once, in the grid's order (编号 descending), each sheet under the
        // title row, the footer last.
        int next = records;
        for (const QJsonValue &sheet : sheets) {
            const QJsonArray rows = sheet.toArray();
            QCOMPARE(rows.at(0).toArray(), row({"单据编号", "型号"}));
            // The loop stops once next reaches 0, so the footer row is never checked as a record.
            for (int r = 1; r < rows.size() && next > 0; ++r, --next) {
                // Pads next to ten digits, the same form addRecords uses for 编号.
                if (rows.at(r)[0].toString() != QStringLiteral("%1").arg(next, 10, 10, QLatin1Char('0')))
                    QFAIL(qPrintable(QStringLiteral("row %1 is not record %2").arg(r).arg(next)));
            }
        }
        QCOMPARE(next, 0);
        // The first sheet is full: one title row plus 65535 records.
        QCOMPARE(sheets.at(0).toArray().size(), 65536);
        const QJsonArray last = sheets.at(1).toArray();
        // The second sheet holds the title, the remaining 70000 − 65535 = 4465 records and the
        // footer, 4467 rows in all.
        QCOMPARE(last.size(), 1 + (records - 65535) + 1);
        // The footer appears only on the last sheet and counts all 70000 records.
        QCOMPARE(last.last().toArray(), row({"", double(records)}));
    }

    void cancelledExportLeavesNoFile()
    {
        Fixture f;
        // 30000 records make the export run long enough to let pending events run while it works.
        addRecords(30000);
        f.grid.setQuery(QStringLiteral("select * from 流水记录"));
        // The progress dialog exists from the start; its cancel button is pressed at the
        // first look the export lets the events have.
        bool pressed = false;
        // The zero-delay timer fires at the first point where events are processed during save. It
        // finds the progress dialog by its object name and presses cancel.
        QTimer::singleShot(0, [&] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (auto *progress = qobject_cast<QProgressDialog *>(window);
                    progress && progress->objectName() == QLatin1String(TaskProgress::objectName)) {
                    progress->cancel();
                    pressed = true;
                }
            }
        });
        Prompt::Script::answerFile(Prompt::FileChoice{f.path(QStringLiteral("cancelled")), 4});
        // A cancelled export reports Outcome::Cancelled instead of finishing.
        QCOMPARE(f.exporter.save(nullptr, f.grid, QStringLiteral("详细记录")),
                 GridExporter::Outcome::Cancelled);
        QVERIFY(pressed);
        // The partly written file is gone, and no message was shown.
        QVERIFY(f.files().isEmpty());
        QVERIFY(Prompt::Script::messages().isEmpty());
    }

    void cancelWritesNothingAndSaysNothing()
    {
        Fixture f;
        f.grid.setQuery(QStringLiteral("select * from 流水记录"));
        // std::nullopt answers the dialog as dismissed, so nothing is written and nothing is said.
        Prompt::Script::answerFile(std::nullopt);
        f.exporter.save(nullptr, f.grid, QStringLiteral("file1"));
        QVERIFY(f.files().isEmpty());
        QVERIFY(Prompt::Script::messages().isEmpty());
    }

    void failedWriteShowsTheErrorAndLeavesNoFile()
    {
        Fixture f;
        addRecord(QStringLiteral("1"), QStringLiteral("B"), 12.5);
        f.grid.setQuery(QStringLiteral("select * from 流水记录"));
        // blocker is an ordinary file, so blocker/report cannot be created because part of its
        // path is not a folder.
        QFile blocker(f.path(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        f.save(QStringLiteral("blocker/report"), 4);
        QCOMPARE(f.files(), QStringList({"blocker"}));
        // Exactly two prompts were shown: the save dialog and then the error message.
        QCOMPARE(Prompt::Script::shown().size(), 2);
        const Prompt::Shown shown = Prompt::Script::shown().constLast();
        QCOMPARE(shown.kind, Prompt::Shown::Kind::Message);
        QCOMPARE(shown.caption, QStringLiteral("手机厂Brenvik"));
        QCOMPARE(shown.icon, Prompt::Icon::Error);
        // The system's reason, in Chinese beside the original.
        QVERIFY2(shown.text.contains(QStringLiteral("路径中的一项不是文件夹（Not a directory）")), qPrintable(shown.text));
    }
};

// QTEST_MAIN builds the application object that the widgets in these tests need, and the moc
// include supplies the meta-object code for the Q_OBJECT class defined in this file.
QTEST_MAIN(TestGridExport)
#include "tst_gridexport.moc"
