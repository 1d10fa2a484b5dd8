// A store refuses what the clerk typed or chose with a Refusal; the window shows its text,
// in the box it shows every failure of that action in, and nothing is written.

#include "fixture.h"
#include "stagephones.h"
#include "stagewindowtest.h"
#include "admin/caozuorenyuanfrm.h"
#include "admin/store/operatorstore.h"
#include "widgets/prompt.h"
#include "records/baojiafrm.h"
#include "records/intakegrid.h"
#include "records/jiejifrm.h"
#include "records/weixiufrm.h"

#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

const QString ProgramTitle = QStringLiteral("手机厂Brenvik");

int count(const QString &statement) { return ProgramFixture::scalar(statement).toInt(); }

} // namespace

class TestRefusals : public QObject {
    Q_OBJECT
private slots:
    void refusalReachesTheWindowAsItsText_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<Prompt::Icon>("icon");
        QTest::newRow("intake: a price that is no number")
            << "intake" << "第1行的价格“12元”不是有效的数字" << ProgramTitle << Prompt::Icon::None;
        QTest::newRow("pick-up: a quoted price that is no number")
            << "pick-up" << "单据编号0000000001的维修价格“1.2.3”不是有效的数字" << ProgramTitle << Prompt::Icon::None;
        QTest::newRow("repair: a phone handled since the list was read")
            << "repair"
            << "单据编号0000000001的手机已经处理过，请刷新显示全部数据后再操作！\n"
               "（它在本窗口读取列表之后已被处理，可能是其他服务台；本次操作没有保存。）"
            << ProgramTitle
            << Prompt::Icon::None;
        QTest::newRow("permissions: an operator that does not exist")
            << "permissions" << "操作员编号“0009”不存在，权限没有修改！" << "提示" << Prompt::Icon::Error;
    }
    void refusalReachesTheWindowAsItsText()
    {
        QFETCH(QString, action);
        QFETCH(QString, text);
        QFETCH(QString, caption);
        QFETCH(Prompt::Icon, icon);
        ProgramFixture fixture;
        int unchanged = 0;
        QString written;

        if (action == QLatin1String("intake")) {
            Tjieji window;
            window.show();
            namedChild<QComboBox>(&window, "ComboBox1")->setEditText(QStringLiteral("华强店"));
            namedChild<QComboBox>(&window, "ComboBox2")->setEditText(QStringLiteral("13800000000"));
            auto *grid = namedChild<IntakeGrid>(&window, "AdvStringGrid1");
            const QStringList cells{"A1", "", "黑", "电池", "12元", "不开机", "维修", "尽快", ""};
            for (int column = 1; column <= cells.size(); ++column)
                grid->setCell(1, column, cells.at(column - 1));
            QTest::mouseClick(namedChild<QPushButton>(&window, "BitBtn1"), Qt::LeftButton);
            written = QStringLiteral("select count(*) from 流水记录");
        } else if (action == QLatin1String("pick-up") || action == QLatin1String("repair")) {
            Phone phone(QStringLiteral("0000000001"), QStringLiteral("2024-03-01"));
            if (action == QLatin1String("repair"))
                phone.pickedUp();
            phone.insert();
            std::unique_ptr<QWidget> window;
            if (action == QLatin1String("pick-up"))
                window = std::make_unique<Tbaojia>();
            else
                window = std::make_unique<Tweixiu>();
            window->show();
            auto *list = namedChild<CheckList>(window.get(), "DBAdvListView1");
            if (action == QLatin1String("pick-up")) {
                list->setCell(0, 10, QStringLiteral("1.2.3"));
                written = QStringLiteral("select count(*) from 流水记录 where 已检测 = 1");
            } else {
                // Sent back from the handling dialog of another window meanwhile.
                ProgramFixture::exec(QStringLiteral("update 流水记录 set 已维修 = 1, 退货 = 1"));
                unchanged = 1;
                written = QStringLiteral("select count(*) from 流水记录 where 已维修 = 1");
            }
            list->setTicked(0, true);
            QTest::mouseClick(namedChild<QPushButton>(window.get(), "BitBtn1"), Qt::LeftButton);
            QVERIFY(window->isVisible());
            QCOMPARE(count(QStringLiteral("select count(*) from 临时")), 0);
        } else {
            OperatorStore::add(QStringLiteral("0002"), QStringLiteral("员工"), QString());
            Tcaozuorenyuan window;
            window.show();
            namedChild<QTabWidget>(&window, "PageControl1")->setCurrentIndex(1);
            namedChild<QComboBox>(&window, "ComboBox1")->setEditText(QStringLiteral("0009"));
            QTest::mouseClick(namedChild<QPushButton>(&window, "BitBtn2"), Qt::LeftButton);
            written = QStringLiteral("select count(*) from 权限清单");
        }

        QCOMPARE(Prompt::Script::messages(), QStringList{text});
        QCOMPARE(Prompt::Script::shown().first().caption, caption);
        QCOMPARE(Prompt::Script::shown().first().icon, icon);
        QCOMPARE(count(written), unchanged);
    }
};

QTEST_MAIN(TestRefusals)
#include "tst_refusals.moc"
