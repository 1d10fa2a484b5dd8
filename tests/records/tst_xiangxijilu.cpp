// The history window: its controls, the list it opens with, filtering and serial search
// through the controls, the remark edit, the deletion, the rollback and the export.

#include "fixture.h"
#include "historyphones.h"
#include "core/session.h"
#include "grid/datagrid.h"
#include "widgets/prompt.h"
#include "records/xiangxijilufrm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

namespace {

// Looks a control up by object name anywhere under the window. A missing name calls qFatal, which
// ends the whole test run rather than failing one check, so a renamed control in the form stops
// every test. Callers never receive null.
template <typename T>
T *control(const QWidget *window, const QString &name)
{
    T *found = window->findChild<T *>(name);
    if (!found)
        qFatal("no control %s", qPrintable(name));
    return found;
}

// Collects the last two characters of each row's 编号, in grid order, so "0000000006" becomes "06".
// selectRecord and every expectation rely on these two-digit tails, so the records' numbers must
// differ in their last two digits.
QStringList listedNumbers(const DataGrid *grid)
{
    QStringList numbers;
    for (int row = 0; row < grid->rowCount(); ++row)
        numbers << grid->value(row, QStringLiteral("编号")).toString().right(2);
    return numbers;
}

// Sorts a copy taken by value. It is used where the grid's row order is not part of what is
// checked.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

// Each test gets a fresh fixture database and a fresh window from init and cleanup. m_grid points
// into that window.
class TestXiangxijilu : public QObject {
    Q_OBJECT

private slots:
    // The order matters. The fixture and its records must exist, and the operator must be set,
    // before the window is built, because the window already lists all seven records when init
    // returns. The operator is set to "0001", whose deletions deletionOnlyByTheAdministrator shows
    // are allowed.
    void init()
    {
        m_program = std::make_unique<ProgramFixture>();
        insertPhonesAtEveryStage();
        Session::set(QStringLiteral("0001"), QString());
        m_window = std::make_unique<Txiangxijilu>();
        m_window->show();
        m_grid = control<DataGrid>(m_window.get(), QStringLiteral("DBGridEh1"));
    }
    // The window is released before the fixture, so it is destroyed while the data it reads still
    // exists.
    void cleanup()
    {
        m_window.reset();
        m_program.reset();
    }

    // These defaults are "all customers", "all models", stage 5 (显示全部手机) and date choice 4
    // (查询全部日期). That is why all seven records show even though both dates are today. The footer
    // pairs a caption with its figure: the count sits at index 2 and the repair-price sum at index
    // 16.
    void opensWithEveryRecord()
    {
        QCOMPARE(m_window->windowTitle(), QStringLiteral("手机售后服务历史记录查询"));
        QVERIFY(control<QCheckBox>(m_window.get(), "CheckBox1")->isChecked());
        QVERIFY(control<QCheckBox>(m_window.get(), "CheckBox2")->isChecked());
        QComboBox *customers = control<QComboBox>(m_window.get(), "ComboBox1");
        QCOMPARE(customers->currentText(), QStringLiteral("华强北一店"));
        QCOMPARE(customers->count(), 6);
        QCOMPARE(control<QComboBox>(m_window.get(), "ComboBox2")->currentText(), QStringLiteral("D400"));
        QCOMPARE(control<QDateEdit>(m_window.get(), "DateTimePicker1")->date(), QDate::currentDate());
        QCOMPARE(control<QDateEdit>(m_window.get(), "DateTimePicker2")->date(), QDate::currentDate());
        QVERIFY(control<QRadioButton>(m_window.get(), "RadioGroup1_5")->isChecked());
        QVERIFY(control<QRadioButton>(m_window.get(), "RadioGroup2_4")->isChecked());
        QVERIFY(control<QLineEdit>(m_window.get(), "Edit1")->text().isEmpty());
        QCOMPARE(sorted(listedNumbers(m_grid)), (QStringList{"01", "02", "03", "04", "05", "06", "07"}));
        const QStringList footer = m_grid->footerTexts();
        QCOMPARE(footer.mid(1, 2), (QStringList{"合计数量", "7"}));
        QCOMPARE(footer.mid(15, 2), (QStringList{"合计维修价格", "70"}));
    }

    // For each button group_0 … group_(count-1), the lambda collects its caption. It inserts
    // "(another row)" whenever a button's y differs from the one before it. The expected lists
    // hold no such marker, so each group must lie on a single row.
    void controlsAndCaptions()
    {
        const auto texts = [this](const QString &group, int count) {
            QStringList captions;
            int top = -1;
            for (int i = 0; i < count; ++i) {
                auto *choice = control<QRadioButton>(m_window.get(), QStringLiteral("%1_%2").arg(group).arg(i));
                captions << choice->text();
                if (top >= 0 && choice->y() != top)
                    captions << QStringLiteral("(another row)");
                top = choice->y();
            }
            return captions;
        };
        QCOMPARE(texts(QStringLiteral("RadioGroup1"), 6),
                 (QStringList{"未领机", "已领机", "已经维修完毕", "已交付给顾客", "已退货", "显示全部手机"}));
        QCOMPARE(control<QGroupBox>(m_window.get(), "RadioGroup1")->title(), QStringLiteral("手机状态"));
        QCOMPARE(texts(QStringLiteral("RadioGroup2"), 5),
                 (QStringList{"按接机日期查询", "按领机日期查询", "按维修日期查询", "按返回日期查询", "查询全部日期"}));
        // The caption "接机日期条件" belongs to the box around RadioGroup2, not to RadioGroup2 itself.
        QCOMPARE(qobject_cast<QGroupBox *>(control<QGroupBox>(m_window.get(), "RadioGroup2")->parentWidget())->title(),
                 QStringLiteral("接机日期条件"));
        QCOMPARE(control<QCheckBox>(m_window.get(), "CheckBox1")->text(), QStringLiteral("显示全部客户"));
        QCOMPARE(control<QCheckBox>(m_window.get(), "CheckBox2")->text(), QStringLiteral("显示全部型号"));
        // The object names are listed in screen order. BitBtn2 is the query button used
        // throughout, BitBtn1 deletes and BitBtn6 exports.
        const QStringList buttons{"BitBtn2", "BitBtn1", "BitBtn6", "BitBtn3"};
        QStringList captions;
        for (const QString &name : buttons)
            captions << control<QPushButton>(m_window.get(), name)->text();
        QCOMPARE(captions, (QStringList{"开始查询", "删除记录", "EXCEL", "退出"}));
        QCOMPARE(control<QAction>(m_window.get(), "N1")->text(), QStringLiteral("返回上一流程"));
        // The rollback action N1 is reached through the grid's view, not through a button.
        QVERIFY(m_grid->view()->actions().contains(control<QAction>(m_window.get(), "N1")));
        QVERIFY(m_window->width() <= 1366 && m_window->height() <= 620);
    }

    void columns()
    {
        const QList<GridColumn> columns = m_grid->columns();
        // Captions and widths are compared in order. Adding or moving a column shifts every index
        // used below, including the footer's indexes 2, 15 and 16.
        QCOMPARE(columns.size(), 37);
        QStringList titles;
        QList<int> widths;
        for (const GridColumn &column : columns) {
            titles << column.caption();
            widths << column.width;
            QCOMPARE(column.alignment, Qt::Alignment(Qt::AlignCenter));
        }
        QCOMPARE(titles, (QStringList{
                             "单据编号", "串码", "型号", "配件", "颜色", "价格", "顾客名称", "电话", "故障现象",
                             "处理意见", "客户要求", "客户发货日期", "接机日期", "接机经手人", "接机备注",
                             "已维修领机", "维修价格", "领机日期", "领机经手人", "领机备注", "已维修", "退货",
                             "维修人", "维修日期", "维修经手人", "维修备注", "已换机", "新串码", "新型号", "新颜色",
                             "新配件", "新价格", "已返回", "返回日期", "快递单号", "返回经手人", "返回备注"}));
        QCOMPARE(widths, (QList<int>{80, 100, 70, 70, 40, 60, 60, 100, 70, 70, 80, 80, 80, 70, 80, 80, 60, 80, 70,
                                     70, 50, 50, 80, 80, 70, 80, 45, 100, 60, 50, 65, 60, 50, 80, 80, 70, 80}));
        // Shown at least as wide as the figures, the serials wide enough for 15 digits.
        const QHeaderView *header = m_grid->view()->horizontalHeader();
        for (int column = 0; column < columns.size(); ++column)
            QVERIFY2(header->sectionSize(column) >= widths.at(column), qPrintable(titles.at(column)));
        // This is the pixel width of a 15-digit serial in the view's own font. Columns 1 (串码) and
        // 27 (新串码) must each exceed it.
        const int digits = m_grid->view()->fontMetrics().horizontalAdvance(QStringLiteral("861234567890123"));
        QVERIFY(header->sectionSize(1) > digits);
        QVERIFY(header->sectionSize(27) > digits);
        // The footer's "合计维修价格" under 已维修领机 shows in full.
        QCOMPARE(m_grid->footerTexts().at(15), QStringLiteral("合计维修价格"));
        QVERIFY(header->sectionSize(15) > m_grid->view()->fontMetrics().horizontalAdvance(QStringLiteral("合计维修价格")));
        // The cells' tooltips are their own texts; how to sort is told on the titles.
        QVERIFY(m_grid->view()->toolTip().isEmpty());
        QCOMPARE(header->toolTip(), QStringLiteral("单击列头可实现排序"));
    }

    void filterThroughTheControls_data()
    {
        // stage indexes RadioGroup1 (0 to 5) and dateField indexes RadioGroup2 (0 to 4), in the
        // caption order checked in controlsAndCaptions. footer holds the figures at footer indexes
        // 2 and 16.
        QTest::addColumn<int>("stage");
        QTest::addColumn<int>("dateField");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("customer");  // "*": every customer
        QTest::addColumn<QString>("model");     // "*": every model
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("footer");  // count and repair-price sum

        const QDate today = QDate::currentDate();
        QTest::newRow("已交付给顾客") << 3 << 4 << today << today << "*" << "*" << QStringList{"04", "06"}
                                << QStringList{"2", "40"};
        QTest::newRow("已退货") << 4 << 4 << today << today << "*" << "*" << QStringList{"05", "06"}
                             << QStringList{"2", "0"};
        // The range is given backwards, 31 May to 3 May, and records 03 and 04 must still be
        // listed.
        QTest::newRow("repair dates, from after to")
            << 5 << 2 << QDate(2024, 5, 31) << QDate(2024, 5, 3) << "*" << "*" << QStringList{"03", "04"}
            << QStringList{"2", "70"};
        // The "all customers" box is unchecked and the customer text is empty. This still lists
        // six records with a sum of 70, so an empty text does not exclude every customer.
        QTest::newRow("empty customer text") << 5 << 4 << today << today << "" << "*"
                                             << QStringList{"01", "02", "03", "04", "05", "06"}
                                             << QStringList{"6", "70"};
        QTest::newRow("exchange model") << 5 << 4 << today << today << "*" << "Z9" << QStringList{"04"}
                                        << QStringList{"1", "40"};
        // "华强北" is only the start of "华强北一店", yet it finds 01. A partial customer text therefore
        // matches.
        QTest::newRow("customer part and stage") << 0 << 0 << QDate(2024, 1, 1) << QDate(2024, 12, 31) << "华强北"
                                                 << "*" << QStringList{"01"} << QStringList{"1", "0"};
        QTest::newRow("nothing") << 1 << 3 << QDate(2024, 1, 1) << QDate(2024, 12, 31) << "*" << "*"
                                 << QStringList{} << QStringList{"0", "0"};
    }
    // The controls are set first, and the filter takes effect only when BitBtn2 is clicked. The
    // check then compares the sorted two-digit numbers and the count and sum figures in the
    // footer.
    void filterThroughTheControls()
    {
        QFETCH(int, stage);
        QFETCH(int, dateField);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, customer);
        QFETCH(QString, model);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, footer);
        control<QRadioButton>(m_window.get(), QStringLiteral("RadioGroup1_%1").arg(stage))->setChecked(true);
        control<QRadioButton>(m_window.get(), QStringLiteral("RadioGroup2_%1").arg(dateField))->setChecked(true);
        control<QDateEdit>(m_window.get(), "DateTimePicker1")->setDate(from);
        control<QDateEdit>(m_window.get(), "DateTimePicker2")->setDate(to);
        // The "all" boxes are checked exactly when the row gives "*". With a box checked, the "*"
        // typed into the combo still lists every customer or model, so the text is not applied as
        // a filter then.
        control<QCheckBox>(m_window.get(), "CheckBox1")->setChecked(customer == QLatin1String("*"));
        control<QComboBox>(m_window.get(), "ComboBox1")->setEditText(customer);
        control<QCheckBox>(m_window.get(), "CheckBox2")->setChecked(model == QLatin1String("*"));
        control<QComboBox>(m_window.get(), "ComboBox2")->setEditText(model);
        control<QPushButton>(m_window.get(), "BitBtn2")->click();
        QCOMPARE(sorted(listedNumbers(m_grid)), expected);
        const QStringList shown = m_grid->footerTexts();
        QCOMPARE((QStringList{shown.at(2), shown.at(16)}), footer);
    }

    void serialSearchByEnterIgnoresTheFilters()
    {
        // A query is made that lists nothing: stage 未领机 and an unknown customer. This shows that
        // the later search ignores the stage and customer filters.
        control<QRadioButton>(m_window.get(), "RadioGroup1_0")->setChecked(true);
        control<QCheckBox>(m_window.get(), "CheckBox1")->setChecked(false);
        control<QComboBox>(m_window.get(), "ComboBox1")->setEditText(QStringLiteral("没有这个客户"));
        control<QPushButton>(m_window.get(), "BitBtn2")->click();
        QCOMPARE(m_grid->rowCount(), 0);
        // Record 06's date is changed only in the database, not in the window. It then comes first
        // in the search result, which shows that the search reads the table afresh.
        ProgramFixture::exec(QStringLiteral("update 流水记录 set 接机日期 = '2020-01-01' where 编号 = '0000000006'"));

        QLineEdit *serial = control<QLineEdit>(m_window.get(), "Edit1");
        serial->setFocus();
        QTest::keyClicks(serial, QStringLiteral("00000000"));
        QCOMPARE(m_grid->rowCount(), 0);  // nothing before Enter
        QTest::keyClick(serial, Qt::Key_Return);
        QCOMPARE(listedNumbers(m_grid), (QStringList{"06", "01", "02", "03", "04", "05", "07"}));
        // "9000044" is only a fragment, and it matches record 04 alone.
        serial->setText(QStringLiteral("9000044"));
        QTest::keyClick(serial, Qt::Key_Enter);
        QCOMPARE(listedNumbers(m_grid), QStringList{"04"});
    }

    void remarkEdit()
    {
        // First round: the scripted answer is saved as 维修备注. The prompt carries caption 请输入, the
        // padded text, and an empty starting value.
        selectRecord(QStringLiteral("0000000003"));
        Prompt::Script::answerInput(QStringLiteral("换屏完毕"));
        doubleClickCurrentRow();
        const QList<Prompt::Shown> shown = Prompt::Script::shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().kind, Prompt::Shown::Kind::Input);
        QCOMPARE(shown.first().caption, QStringLiteral("请输入"));
        QCOMPARE(shown.first().text, QStringLiteral("请输入维修备注          "));
        QCOMPARE(shown.first().value, QString());
        QCOMPARE(storedField(QStringLiteral("0000000003"), QStringLiteral("维修备注")).toString(),
                 QStringLiteral("换屏完毕"));
        // The list is read again: the remark shows, the first row is current.
        QCOMPARE(m_grid->currentRow(), 0);
        QCOMPARE(m_grid->value(listedNumbers(m_grid).indexOf(QStringLiteral("03")), QStringLiteral("维修备注")).toString(),
                 QStringLiteral("换屏完毕"));

        selectRecord(QStringLiteral("0000000003"));
        // A cancelled prompt (nullopt) leaves the stored remark as it was.
        Prompt::Script::answerInput(std::nullopt);
        doubleClickCurrentRow();
        QCOMPARE(storedField(QStringLiteral("0000000003"), QStringLiteral("维修备注")).toString(),
                 QStringLiteral("换屏完毕"));

        // An empty answer confirmed with OK empties the remark.
        Prompt::Script::answerInput(QString());
        selectRecord(QStringLiteral("0000000003"));
        doubleClickCurrentRow();
        QCOMPARE(storedField(QStringLiteral("0000000003"), QStringLiteral("维修备注")).toString(), QString());
    }

    void enterOnARowEditsItsRemarkAsADoubleClickDoes()
    {
        selectRecord(QStringLiteral("0000000004"));
        Prompt::Script::answerInput(QStringLiteral("等配件"));
        // Return on the grid opens the same remark prompt a double-click opens. processEvents lets
        // any queued handling of the key finish before the checks.
        QTest::keyClick(m_grid->view(), Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(Prompt::Script::shown().size(), 1);
        QCOMPARE(Prompt::Script::shown().first().caption, QStringLiteral("请输入"));
        QCOMPARE(storedField(QStringLiteral("0000000004"), QStringLiteral("维修备注")).toString(),
                 QStringLiteral("等配件"));
    }

    void remarkThatCannotBeWrittenIsReported_data()
    {
        // deleted removes record 03 after the window has read it. Otherwise a write refusal named
        // no_remark with the given reason is installed on 流水记录.
        QTest::addColumn<bool>("deleted");  // else the database refuses the write
        QTest::addColumn<QString>("reason");
        QTest::newRow("write refused") << false << "磁盘坏了";
        // In this case the reason is the window's own text, naming the record that was changed
        // after it was read.
        QTest::newRow("record deleted meanwhile") << true << "单据编号0000000003的记录在本窗口读取之后已被修改";
    }
    void remarkThatCannotBeWrittenIsReported()
    {
        QFETCH(bool, deleted);
        QFETCH(QString, reason);
        selectRecord(QStringLiteral("0000000003"));
        if (deleted)
            ProgramFixture::exec(QStringLiteral("delete from 流水记录 where 编号 = '0000000003'"));
        else
            ProgramFixture::refuseWrites(QStringLiteral("no_remark"), QStringLiteral("update of 维修备注"),
                                         QStringLiteral("流水记录"), QStringLiteral("1 = 1"), reason);
        Prompt::Script::answerInput(QStringLiteral("换屏完毕"));
        doubleClickCurrentRow();
        // The refusal is lifted right after the one attempt it is meant for.
        if (!deleted)
            ProgramFixture::allowWrites(QStringLiteral("no_remark"), QStringLiteral("流水记录"));

        const QStringList messages = Prompt::Script::messages();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.at(0).startsWith(QStringLiteral("单据编号0000000003的维修备注没有保存：")), qPrintable(messages.at(0)));
        QVERIFY2(messages.at(0).contains(reason), qPrintable(messages.at(0)));
        QCOMPARE(Prompt::Script::shown().constLast().icon, Prompt::Icon::Error);
        // No row holds the typed remark, so a failed write leaves nothing behind.
        QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from 流水记录 where 维修备注 = '换屏完毕'")).toInt(), 0);
    }

    void remarkOnAnEmptyListChangesNothing()
    {
        // On an empty list, the double-click still shows the input prompt once, but nothing is
        // written.
        showNothing();
        Prompt::Script::answerInput(QStringLiteral("无"));
        doubleClickCurrentRow();
        QCOMPARE(Prompt::Script::shown().size(), 1);
        QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from 流水记录 where 维修备注 = '无'")).toInt(), 0);
    }

    void deletionOnlyByTheAdministrator_data()
    {
        QTest::addColumn<QString>("operatorNumber");
        QTest::newRow("another operator") << "0002";
        // The trailing blank is refused, so the number is compared as it stands, without trimming.
        QTest::newRow("an operator named like the administrator") << "0001 ";
        QTest::newRow("no operator") << "";
    }
    void deletionOnlyByTheAdministrator()
    {
        QFETCH(QString, operatorNumber);
        // The operator is changed after the window was built. The check is made on the click,
        // against the current session.
        Session::set(operatorNumber, QString());
        selectRecord(QStringLiteral("0000000004"));
        control<QPushButton>(m_window.get(), "BitBtn1")->click();
        const QList<Prompt::Shown> shown = Prompt::Script::shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().text, QStringLiteral("对不起，只有系统管理员可以删除记录，请用系统管理员登陆进行删除！"));
        QCOMPARE(shown.first().caption, QStringLiteral("提示"));
        QCOMPARE(shown.first().icon, Prompt::Icon::Error);
        QCOMPARE(m_grid->rowCount(), 7);
        QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from 流水记录")).toInt(), 7);
    }

    void deletion()
    {
        selectRecord(QStringLiteral("0000000004"));
        const int row = m_grid->currentRow();
        // The Cancel answer applies to the first confirmation only. The second click, after
        // clearShown, confirms and deletes.
        Prompt::Script::answer(Prompt::Answer::Cancel);
        control<QPushButton>(m_window.get(), "BitBtn1")->click();
        QCOMPARE(m_grid->rowCount(), 7);

        Prompt::Script::clearShown();
        control<QPushButton>(m_window.get(), "BitBtn1")->click();
        const QList<Prompt::Shown> shown = Prompt::Script::shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().text, QStringLiteral("确实删除该记录？该操作不可恢复！请谨慎操作！"));
        QCOMPARE(shown.first().caption, QStringLiteral("郑重提示"));
        QCOMPARE(shown.first().icon, Prompt::Icon::Question);
        QCOMPARE(shown.first().buttons, Prompt::Buttons::OkCancel);
        QVERIFY(!listedNumbers(m_grid).contains(QStringLiteral("04")));
        QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from 流水记录 where 编号 = '0000000004'")).toInt(), 0);
        const QStringList footer = m_grid->footerTexts();
        // Removing 04 takes the count from 7 to 6 and the sum from 70 to 30. That is 70 minus 04's
        // repair price of 40, the sum the "exchange model" row shows for 04 alone.
        QCOMPARE((QStringList{footer.at(2), footer.at(16)}), (QStringList{"6", "30"}));
        // The current row keeps its index after the deletion, not the record.
        QCOMPARE(m_grid->currentRow(), row);
    }

    void deletionOnAnEmptyListDeletesNothing()
    {
        showNothing();
        control<QPushButton>(m_window.get(), "BitBtn1")->click();
        QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from 流水记录")).toInt(), 7);
    }

    // Record 04 starts at 已交付给顾客. Each confirmed rollback moves it back one stage, until 未领机,
    // where a further rollback is refused with an error message. An empty list gets the same
    // refusal.
    void threeRollbacksThenARefusal()
    {
        const QString refusal = QStringLiteral(
            "对不起，本记录还没有到“维修领机”流程，因此无法返回上一步，可以删除本记录后重新录入！");
        QAction *rollBack = control<QAction>(m_window.get(), "N1");
        const QString number = QStringLiteral("0000000004");
        const QStringList expectedStages{"已经维修完毕", "已领机", "未领机"};
        for (int step = 0; step < 3; ++step) {
            // stageOf re-runs the query and moves the current row, so the record is selected again
            // before every trigger.
            selectRecord(number);
            Prompt::Script::clearShown();
            rollBack->trigger();
            const QList<Prompt::Shown> shown = Prompt::Script::shown();
            // There are two prompts per rollback: the confirmation question, then the success
            // notice.
            QCOMPARE(shown.size(), 2);
            QCOMPARE(shown.at(0).text, QStringLiteral("确实返回到上一流程？"));
            QCOMPARE(shown.at(0).caption, QStringLiteral("郑重提示"));
            QCOMPARE(shown.at(0).icon, Prompt::Icon::Question);
            QCOMPARE(shown.at(0).buttons, Prompt::Buttons::OkCancel);
            QCOMPARE(shown.at(1).text, QStringLiteral("返回上一流程成功！"));
            QCOMPARE(shown.at(1).caption, QStringLiteral("提示"));
            QCOMPARE(shown.at(1).icon, Prompt::Icon::Information);
            QCOMPARE(stageOf(number), expectedStages.at(step));
            QCOMPARE(m_grid->currentRow(), 0);
        }
        selectRecord(number);
        Prompt::Script::clearShown();
        rollBack->trigger();
        QCOMPARE(Prompt::Script::messages(), QStringList{refusal});
        QCOMPARE(Prompt::Script::shown().first().icon, Prompt::Icon::Error);
        QCOMPARE(stageOf(number), QStringLiteral("未领机"));

        showNothing();
        Prompt::Script::clearShown();
        rollBack->trigger();
        QCOMPARE(Prompt::Script::messages(), QStringList{refusal});
    }

    void rollbackCancelledChangesNothing()
    {
        selectRecord(QStringLiteral("0000000003"));
        Prompt::Script::answer(Prompt::Answer::Cancel);
        control<QAction>(m_window.get(), "N1")->trigger();
        QCOMPARE(Prompt::Script::messages(), QStringList{"确实返回到上一流程？"});
        QCOMPARE(stageOf(QStringLiteral("0000000003")), QStringLiteral("已经维修完毕"));
    }

    void exportProposesItsName()
    {
        const QString path = QDir(m_program->folder()).filePath(QStringLiteral("导出"));
        Prompt::Script::answerFile(Prompt::FileChoice{path, 1});  // CSV
        control<QPushButton>(m_window.get(), "BitBtn6")->click();
        const QList<Prompt::Shown> shown = Prompt::Script::shown();
        QVERIFY(!shown.isEmpty());
        QCOMPARE(shown.first().kind, Prompt::Shown::Kind::SaveFile);
        QCOMPARE(shown.first().file.fileName, QStringLiteral("详细记录"));
        QDir folder(m_program->folder());
        const QStringList written = folder.entryList({QStringLiteral("导出*")}, QDir::Files);
        QCOMPARE(written.size(), 1);
        QFile file(folder.filePath(written.first()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.size() > 0);
    }

private:
    // Finds the row by the number's last two digits. A failed QVERIFY2 here returns only from this
    // helper. The failure is recorded, but the calling test goes on with the old current row.
    void selectRecord(const QString &number)
    {
        const int row = listedNumbers(m_grid).indexOf(number.right(2));
        QVERIFY2(row >= 0, qPrintable(number));
        m_grid->setCurrentRow(row);
    }

    // When no row is current (-1), row 0 is used. On an empty list the index is invalid and its
    // rect is empty, so the click falls back to (5,5) on the viewport. This lets the double-click
    // still reach the view.
    void doubleClickCurrentRow()
    {
        QTableView *view = m_grid->view();
        const int row = std::max(m_grid->currentRow(), 0);
        QRect cell = view->visualRect(view->model()->index(row, 1));
        if (!cell.isValid())
            cell = QRect(5, 5, 1, 1);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QCoreApplication::processEvents();
    }

    // Stage 已领机 combined with the 返回日期 choice and today's dates lists nothing here, and the
    // emptiness is asserted. Recorded prompts are cleared so callers count only their own.
    void showNothing()
    {
        control<QRadioButton>(m_window.get(), "RadioGroup1_1")->setChecked(true);
        control<QRadioButton>(m_window.get(), "RadioGroup2_3")->setChecked(true);
        control<QPushButton>(m_window.get(), "BitBtn2")->click();
        QCOMPARE(m_grid->rowCount(), 0);
        Prompt::Script::clearShown();
    }

    // The stage choice that lists the record.
    QString stageOf(const QString &number)
    {
        // Each of the five stages is queried in turn, and every stage that lists the record is
        // collected. Record 06, listed under both 已交付给顾客 and 已退货, would give "已交付给顾客+已退货". Before
        // returning, it restores 显示全部手机 and queries again, so the full list is showing afterwards.
        const QStringList stages{"未领机", "已领机", "已经维修完毕", "已交付给顾客", "已退货"};
        QStringList found;
        for (int i = 0; i < stages.size(); ++i) {
            control<QRadioButton>(m_window.get(), QStringLiteral("RadioGroup1_%1").arg(i))->setChecked(true);
            control<QPushButton>(m_window.get(), "BitBtn2")->click();
            if (listedNumbers(m_grid).contains(number.right(2)))
                found << stages.at(i);
        }
        control<QRadioButton>(m_window.get(), "RadioGroup1_5")->setChecked(true);
        control<QPushButton>(m_window.get(), "BitBtn2")->click();
        return found.join(QLatin1Char('+'));
    }

    std::unique_ptr<ProgramFixture> m_program;
    std::unique_ptr<Txiangxijilu> m_window;
    // Owned by m_window. The pointer is valid only between init and the window's reset in cleanup.
    DataGrid *m_grid = nullptr;
};

// Generates main(), which runs every private slot above, with init and cleanup around each.
QTEST_MAIN(TestXiangxijilu)
#include "tst_xiangxijilu.moc"
