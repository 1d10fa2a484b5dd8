// The import dialog through its named controls, with prompts answered by the script.

#include "fixture.h"
#include "widgets/prompt.h"
#include "records/daorufrm.h"
#include "records/store/importstore.h"
#include "formats/exporttable.h"
#include "widgets/taskprogress.h"

#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

// Each test runs against a fresh ProgramFixture and a shown Tdaoru. It finds controls by object
// name, queues answers to file prompts through Prompt::Script, and afterwards reads back in order
// every prompt the dialog showed.
class TestDaoru : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void showingResetsPathAndSheet();
    void browseFillsThePath();
    void browseCancelledKeepsThePath();
    void importWithoutPathWarns_data();
    void importWithoutPathWarns();
    void failedImportShowsWhyAndStaysOpen_data();
    void failedImportShowsWhyAndStaysOpen();
    void successfulImportReportsAndCloses();
    void refusedWorkbookAsksNothing();
    void cancelledImportStoresNothing_data();
    void cancelledImportStoresNothing();

private:
    // Looks the control up among m_dialog's children, so init must have run first. A missing name
    // stops the whole run with qFatal instead of returning a null pointer that would crash later
    // in the test.
    template <typename T> T *control(const char *name) const
    {
        T *found = m_dialog->findChild<T *>(QLatin1String(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }
    // Test workbooks are read from the source tree named by BRENVIK_SOURCE_DIR, so that variable
    // must be set when the tests run.
    static QString dataFile(const char *name)
    {
        return qEnvironmentVariable("BRENVIK_SOURCE_DIR") + QStringLiteral("/tests/records/data/") + QLatin1String(name);
    }
    static QString calcWorkbook() { return dataFile("import_calc.xls"); }
    // A workbook of `rows` phones under the import's headings, whose serials all have a
    // wrong check digit; row `badPriceRow` (0: none) has a price that is no number.
    QString writeWorkbook(int rows, int badPriceRow = 0) const;
    // Counts every row of 流水记录 through the fixture. Comparing it with 0 shows that a refused or
    // cancelled import stored nothing.
    static int recordCount() { return ProgramFixture::scalar(QStringLiteral("select count(*) from 流水记录")).toInt(); }

    std::unique_ptr<ProgramFixture> m_program;
    // Cleanup resets the dialog before the fixture, and declaration order destroys them in the
    // same order, so the dialog is always gone before the fixture it was created under.
    std::unique_ptr<Tdaoru> m_dialog;
};

void TestDaoru::init()
{
    m_program = std::make_unique<ProgramFixture>();
    // The fixture exists before the dialog is built. "0003" is the clerk number that the
    // successful import writes into 接机经手人 for every row it adds.
    m_dialog = std::make_unique<Tdaoru>(QStringLiteral("0003"));
    // The dialog is shown before each test because several tests check isVisible, and the path and
    // sheet fields are reset on showing.
    m_dialog->show();
}

void TestDaoru::cleanup()
{
    m_dialog.reset();
    m_program.reset();
}

void TestDaoru::showingResetsPathAndSheet()
{
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("导入接机记录"));
    control<QLineEdit>("Edit2")->setText(QStringLiteral("/tmp/a.xls"));
    control<QLineEdit>("Edit1")->setText(QStringLiteral("数据"));
    // Hiding and showing again must empty the path and put "sheet1" back, so the reset happens on
    // every show, not only at construction.
    m_dialog->hide();
    m_dialog->show();
    QCOMPARE(control<QLineEdit>("Edit2")->text(), QString());
    QCOMPARE(control<QLineEdit>("Edit1")->text(), QStringLiteral("sheet1"));
    QCOMPARE(control<QLineEdit>("Edit2")->accessibleName(), QStringLiteral("文件路径"));
    QCOMPARE(control<QLineEdit>("Edit1")->accessibleName(), QStringLiteral("工作表名称"));
}

void TestDaoru::browseFillsThePath()
{
    Prompt::Script::answerFile(Prompt::FileChoice{calcWorkbook(), 0});
    QTest::mouseClick(control<QToolButton>("SpeedButton1"), Qt::LeftButton);

    // The chosen path comes back through QDir::toNativeSeparators, so on Windows its slashes
    // appear as backslashes; elsewhere it is unchanged.
    QCOMPARE(control<QLineEdit>("Edit2")->text(), QDir::toNativeSeparators(calcWorkbook()));
    const QList<Prompt::Shown> shown = Prompt::Script::shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).kind, Prompt::Shown::Kind::OpenFile);
    QCOMPARE(shown.at(0).caption, QStringLiteral("请选择相应的Excel文件"));
    QCOMPARE(shown.at(0).file.types.size(), 1);
    QCOMPARE(shown.at(0).file.types.at(0).name, QStringLiteral("Excel"));
    QCOMPARE(shown.at(0).file.types.at(0).pattern, QStringLiteral("*.xls"));
}

void TestDaoru::browseCancelledKeepsThePath()
{
    control<QLineEdit>("Edit2")->setText(QStringLiteral("/tmp/a.xls"));
    // std::nullopt answers the file prompt as a cancel, and the earlier text in Edit2 must survive
    // it.
    Prompt::Script::answerFile(std::nullopt);
    QTest::mouseClick(control<QToolButton>("SpeedButton1"), Qt::LeftButton);
    QCOMPARE(control<QLineEdit>("Edit2")->text(), QStringLiteral("/tmp/a.xls"));
}

void TestDaoru::importWithoutPathWarns_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("empty") << QString();
    // A path of blanks counts as no path, so the text is trimmed before it is checked for
    // emptiness.
    QTest::newRow("blanks") << QStringLiteral("   ");
}

void TestDaoru::importWithoutPathWarns()
{
    QFETCH(QString, path);
    control<QLineEdit>("Edit2")->setText(path);
    QTest::mouseClick(control<QPushButton>("BitBtn1"), Qt::LeftButton);

    const QList<Prompt::Shown> shown = Prompt::Script::shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).text, QStringLiteral("请正确选择相关EXCEL文件的路径！"));
    QCOMPARE(shown.at(0).caption, QStringLiteral("警告"));
    QCOMPARE(shown.at(0).icon, Prompt::Icon::Warning);
    QVERIFY(m_dialog->isVisible());
    QCOMPARE(recordCount(), 0);
}

void TestDaoru::failedImportShowsWhyAndStaysOpen_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing file") << "/nonexistent/接机记录.xls" << "sheet1" << "找不到文件";
    QTest::newRow("missing sheet") << calcWorkbook() << "Sheet9" << "没有名为“Sheet9”的工作表";
    QTest::newRow("sheet without headings") << calcWorkbook() << "空表" << "没有标题行";
    // The Calc workbook with one byte changed: the rows before the damage are not imported either.
    QTest::newRow("damaged record") << dataFile("import_damaged_record.xls") << "sheet1" << "已损坏";
    // Both damaged files must end with 0 stored rows in the test below, so a file that fails
    // part-way stores none of the rows read before the failure.
    QTest::newRow("string past the table") << dataFile("import_damaged_string.xls") << "sheet1" << "已损坏";
}

void TestDaoru::failedImportShowsWhyAndStaysOpen()
{
    QFETCH(QString, file);
    QFETCH(QString, sheet);
    QFETCH(QString, reason);
    control<QLineEdit>("Edit2")->setText(file);
    control<QLineEdit>("Edit1")->setText(sheet);
    QTest::mouseClick(control<QPushButton>("BitBtn1"), Qt::LeftButton);

    const QList<Prompt::Shown> shown = Prompt::Script::shown();
    QCOMPARE(shown.size(), 1);
    // The shown text is passed as the failure message, so a mismatch prints what the clerk
    // actually saw.
    QVERIFY2(shown.at(0).text.contains(reason), qPrintable(shown.at(0).text));
    QCOMPARE(shown.at(0).icon, Prompt::Icon::Error);
    QVERIFY(m_dialog->isVisible());
    QCOMPARE(recordCount(), 0);
}

// Every row gets the model 荣耀X50, a serial and a price, and all other columns stay empty. The file
// always lands at 导入.xls in the fixture's folder, so a second call overwrites the first.
QString TestDaoru::writeWorkbook(int rows, int badPriceRow) const
{
    ExportTable table;
    table.titles = ImportStore::headings();
    for (int row = 1; row <= rows; ++row) {
        QVariantList cells;
        for (const QString &heading : table.titles)
            cells << (heading == QStringLiteral("型号") ? QStringLiteral("荣耀X50") : QString());
        // The serial is "86" followed by the row number padded with zeros to 13 digits: row 7
        // gives 860000000000007, fifteen digits in all.
        cells[table.titles.indexOf(QStringLiteral("串码"))] = QStringLiteral("86%1").arg(row, 13, 10, QLatin1Char('0'));
        cells[table.titles.indexOf(QStringLiteral("价格"))] = row == badPriceRow ? QStringLiteral("八十") : QStringLiteral("80");
        table.rows << cells;
    }
    const QString path = QDir(m_program->folder()).filePath(QStringLiteral("导入.xls"));
    QString error;
    if (!writeExportFile(table, ExportFormat::Xls, path, &error))
        qFatal("cannot write the workbook: %s", qPrintable(error));
    return path;
}

void TestDaoru::successfulImportReportsAndCloses()
{
    // This record with 编号 0000000009 makes the three imported phones take 0000000010 to
    // 0000000012, so numbering continues after the highest 编号 already stored.
    ProgramFixture::exec(QStringLiteral("insert into 流水记录(编号, 编号1, 型号) values ('0000000009', '0000000004', 'X1')"));
    // The path is padded with spaces and the sheet name cleared. The import trims the path and
    // falls back to sheet1 when the sheet name is empty.
    control<QLineEdit>("Edit2")->setText(QStringLiteral("  %1  ").arg(calcWorkbook()));
    control<QLineEdit>("Edit1")->clear();
    QTest::mouseClick(control<QPushButton>("BitBtn1"), Qt::LeftButton);

    QCOMPARE(control<QLineEdit>("Edit1")->text(), QStringLiteral("sheet1"));
    const QList<Prompt::Shown> shown = Prompt::Script::shown();
    QCOMPARE(shown.size(), 2);
    // Two of the workbook's serials have a wrong IMEI check digit: confirmed first (Yes).
    QCOMPARE(shown.at(0).buttons, Prompt::Buttons::YesNo);
    QVERIFY2(shown.at(0).text.endsWith(QStringLiteral("确实要导入吗？")), qPrintable(shown.at(0).text));
    QCOMPARE(shown.at(1).text, QStringLiteral("从EXCEL批量导入接机记录成功!\n共导入 3 台，编号 0000000010 至 0000000012。"));
    QCOMPARE(shown.at(1).caption, QStringLiteral("提示"));
    QCOMPARE(shown.at(1).icon, Prompt::Icon::Information);
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
    // One record inserted beforehand plus three imported gives 4.
    QCOMPARE(recordCount(), 4);
    // Only the imported rows carry the dialog's clerk number; the record inserted by hand has
    // none.
    QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from 流水记录 where 接机经手人 = '0003'")).toInt(), 3);
}

// Three serials with a wrong check digit stand before the price that is refused: the
// clerk hears of the price alone, not asked about the serials first.
void TestDaoru::refusedWorkbookAsksNothing()
{
    // There are four data rows, with a bad price in row 4. The headings occupy the sheet's first
    // row, so data row 4 is reported as sheet row 5.
    control<QLineEdit>("Edit2")->setText(writeWorkbook(4, 4));
    QTest::mouseClick(control<QPushButton>("BitBtn1"), Qt::LeftButton);

    const QList<Prompt::Shown> shown = Prompt::Script::shown();
    // Exactly one prompt appears, the error, so the whole sheet is checked before the clerk is
    // asked about check digits.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).icon, Prompt::Icon::Error);
    QVERIFY2(shown.at(0).text.contains(QStringLiteral("工作表第5行无法导入：价格“八十”不是有效的数字")),
             qPrintable(shown.at(0).text));
    QVERIFY(m_dialog->isVisible());
    QCOMPARE(recordCount(), 0);
}

void TestDaoru::cancelledImportStoresNothing_data()
{
    QTest::addColumn<QString>("stage");
    QTest::addColumn<int>("questions");
    // `questions` is how many prompts come before the cancel. It is none while the sheet is still
    // being checked, and one, the yes/no about serials, once writing has started.
    QTest::newRow("while the sheet is checked") << "正在检查工作表..." << 0;
    QTest::newRow("while the rows are written") << "正在导入接机记录..." << 1;
}

// The cancel button of the stage's progress is pressed once part of its rows are through.
void TestDaoru::cancelledImportStoresNothing()
{
    QFETCH(QString, stage);
    QFETCH(int, questions);
    // 700 rows give each stage enough steps for its progress value to pass 0 while the stage is
    // still running.
    control<QLineEdit>("Edit2")->setText(writeWorkbook(700));
    bool pressed = false;
    QTimer presser;
    // With a zero interval the timer fires whenever events are processed during the click. That is
    // the only chance to reach the progress dialog while the import runs.
    presser.setInterval(0);
    connect(&presser, &QTimer::timeout, this, [&] {
        for (QProgressDialog *progress : m_dialog->findChildren<QProgressDialog *>(QLatin1String(TaskProgress::objectName))) {
            // A dialog is cancelled only in the wanted stage, only after some rows are through,
            // and only once, because wasCanceled blocks a second press.
            if (progress->labelText() == stage && progress->value() > 0 && !progress->wasCanceled()) {
                progress->cancel();
                pressed = true;
            }
        }
    });
    presser.start();
    QTest::mouseClick(control<QPushButton>("BitBtn1"), Qt::LeftButton);
    // mouseClick returns only once the import has ended, so the timer is stopped before it can
    // touch a later test.
    presser.stop();

    // Without this check, the test would pass even if the stage ended before it could be
    // cancelled.
    QVERIFY(pressed);
    // Only the question about the serials, asked before anything is written.
    const QList<Prompt::Shown> shown = Prompt::Script::shown();
    QCOMPARE(shown.size(), questions);
    if (questions)
        QCOMPARE(shown.at(0).buttons, Prompt::Buttons::YesNo);
    QVERIFY(m_dialog->isVisible());
    // The count is still 0 after a cancel during writing, so rows the stage had already written
    // are undone.
    QCOMPARE(recordCount(), 0);
}

QTEST_MAIN(TestDaoru)
#include "tst_daoru.moc"
