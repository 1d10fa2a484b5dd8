// The import dialog through its named controls, with prompts answered by the script.

#include "fixture.h"
#include "widgets/prompt.h"
#include "records/daorufrm.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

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

private:
    template <typename T> T *control(const char *name) const
    {
        T *found = m_dialog->findChild<T *>(QLatin1String(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }
    static QString dataFile(const char *name)
    {
        return qEnvironmentVariable("BRENVIK_SOURCE_DIR") + QStringLiteral("/tests/records/data/") + QLatin1String(name);
    }
    static QString calcWorkbook() { return dataFile("import_calc.xls"); }
    static int recordCount() { return ProgramFixture::scalar(QStringLiteral("select count(*) from 流水记录")).toInt(); }

    std::unique_ptr<ProgramFixture> m_program;
    std::unique_ptr<Tdaoru> m_dialog;
};

void TestDaoru::init()
{
    m_program = std::make_unique<ProgramFixture>();
    m_dialog = std::make_unique<Tdaoru>(QStringLiteral("0003"));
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
    Prompt::Script::answerFile(std::nullopt);
    QTest::mouseClick(control<QToolButton>("SpeedButton1"), Qt::LeftButton);
    QCOMPARE(control<QLineEdit>("Edit2")->text(), QStringLiteral("/tmp/a.xls"));
}

void TestDaoru::importWithoutPathWarns_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("empty") << QString();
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
    QVERIFY2(shown.at(0).text.contains(reason), qPrintable(shown.at(0).text));
    QCOMPARE(shown.at(0).icon, Prompt::Icon::Error);
    QVERIFY(m_dialog->isVisible());
    QCOMPARE(recordCount(), 0);
}

void TestDaoru::successfulImportReportsAndCloses()
{
    control<QLineEdit>("Edit2")->setText(QStringLiteral("  %1  ").arg(calcWorkbook()));
    control<QLineEdit>("Edit1")->clear();
    QTest::mouseClick(control<QPushButton>("BitBtn1"), Qt::LeftButton);

    QCOMPARE(control<QLineEdit>("Edit1")->text(), QStringLiteral("sheet1"));
    const QList<Prompt::Shown> shown = Prompt::Script::shown();
    QCOMPARE(shown.size(), 2);
    // Two of the workbook's serials have a wrong IMEI check digit: confirmed first (Yes).
    QCOMPARE(shown.at(0).buttons, Prompt::Buttons::YesNo);
    QVERIFY2(shown.at(0).text.endsWith(QStringLiteral("确实要导入吗？")), qPrintable(shown.at(0).text));
    QCOMPARE(shown.at(1).text, QStringLiteral("从EXCEL批量导入接机记录成功!"));
    QCOMPARE(shown.at(1).caption, QStringLiteral("提示"));
    QCOMPARE(shown.at(1).icon, Prompt::Icon::Information);
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
    QCOMPARE(recordCount(), 3);
    QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from 流水记录 where 接机经手人 = '0003'")).toInt(), 3);
}

QTEST_MAIN(TestDaoru)
#include "tst_daoru.moc"
