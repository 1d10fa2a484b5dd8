/*
 * Tests for operator management: the Tcaozuorenyuan window's permission tab of fourteen check
 * boxes, the Txincaozuo dialog that adds operators, and the OperatorStore and LoginStore calls
 * behind them. The Window helper shows the window on its permission tab and drives the operator
 * combo box, the boxes and the save button by object name. rowsOf and count read the database
 * directly, so each result is checked apart from what the screen shows. Prompt::Script records
 * every prompt shown and hands out queued answers, so message texts, captions and icons can be
 * compared after each action.
 */
#include "admin/caozuorenyuanfrm.h"
#include "admin/store/operatorstore.h"
#include "admin/xincaozuofrm.h"
#include "shell/login.h"
#include "core/loginstore.h"
#include "shell/mainfrm.h"
#include "core/permissions.h"
#include "core/session.h"
#include "fixture.h"
#include "grid/datagrid.h"
#include "widgets/prompt.h"
#include "sql/sql.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

// The message expected after each successful permission save.
const QString Saved = QStringLiteral("权限修改成功！");

void addOperator(const QString &number, const QString &password = QString())
{
    // The name is 员工 followed by the number, so 0002 becomes 员工0002; the password is empty unless
    // given.
    OperatorStore::add(number, QStringLiteral("员工") + number, password);
}

// The permission rows of `number` as "xuhao:name", in xuhao order.
QStringList rowsOf(const QString &number)
{
    QStringList rows;
    QSqlQuery query = Sql::exec(
        QStringLiteral("select xuhao, quanxianming from 权限清单 where bianhao = ? order by xuhao"), {number});
    while (query.next())
        rows << QStringLiteral("%1:%2").arg(query.value(0).toInt()).arg(query.value(1).toString());
    return rows;
}

int count(const QString &table)
{
    // Wraps the name in double quotes as an SQL identifier; callers pass fixed table names.
    return ProgramFixture::scalar(QStringLiteral("select count(*) from \"%1\"").arg(table)).toInt();
}

struct Window {
    Tcaozuorenyuan window;
    Window()
    {
        window.show();
        // Most tests work on the permission tab, index 1 of PageControl1.
        permissionTab();
    }
    template <typename T> T *find(const QString &name) { return window.findChild<T *>(name); }
    void permissionTab() { find<QTabWidget>(QStringLiteral("PageControl1"))->setCurrentIndex(1); }
    QComboBox *operatorBox() { return find<QComboBox>(QStringLiteral("ComboBox1")); }
    // Boxes are named CheckBox1 onwards; box n carries name(n).
    QCheckBox *box(int position) { return find<QCheckBox>(QStringLiteral("CheckBox%1").arg(position)); }
    QList<int> tickedBoxes()
    {
        QList<int> positions;
        for (int i = 1; i <= 14; ++i) {
            if (box(i)->isChecked())
                positions << i;
        }
        return positions;
    }
    // The number goes into the combo box's edit text first because changing that text reloads the
    // ticks, as everyChangeOfTheOperatorLoadsItsPermissions shows; ticking first would be
    // overwritten. Every one of the fourteen boxes is then set to match positions, unticking the
    // rest, before BitBtn2 saves.
    void save(const QString &number, const QList<int> &positions)
    {
        operatorBox()->setEditText(number);
        for (int i = 1; i <= 14; ++i)
            box(i)->setChecked(positions.contains(i));
        find<QPushButton>(QStringLiteral("BitBtn2"))->click();
    }
    DataGrid *list() { return find<DataGrid>(QStringLiteral("DBGridEh1")); }
    QStringList listed()
    {
        QStringList numbers;
        for (int row = 0; row < list()->rowCount(); ++row)
            numbers << list()->value(row, QStringLiteral("操作员")).toString();
        return numbers;
    }
};

// Positions count from 1; names() counts from 0.
QString name(int position) { return Permissions::names().at(position - 1); }

} // namespace

class TestOperators : public QObject {
    Q_OBJECT
private slots:
    void checkBoxesCarryThePermissionNames()
    {
        ProgramFixture fixture;
        Window w;
        QStringList captions;
        // Stops at the first missing box, so only consecutively numbered boxes are collected. The
        // pattern count below also takes in any box beyond a gap, so a gap or an extra box shows
        // up as a size mismatch.
        for (int i = 1; w.box(i); ++i)
            captions << w.box(i)->text();
        QCOMPARE(captions, Permissions::names());
        QCOMPARE(w.window.findChildren<QCheckBox *>(QRegularExpression(QStringLiteral("^CheckBox\\d+$"))).size(),
                 captions.size());
    }

    void xuhaoOfTwoSavesInARow_data()
    {
        QTest::addColumn<QList<int>>("existing");  // xuhao of rows of another operator
        QTest::addColumn<QList<int>>("first");
        QTest::addColumn<QList<int>>("second");
        QTest::addColumn<QStringList>("afterFirst");
        QTest::addColumn<QStringList>("afterSecond");
        // Expected xuhao = highest xuhao in the table before the save + box position. An empty
        // table with box 1 gives 1; the next save of boxes 1 and 14 starts from 1, the operator's
        // own old row, giving 2 and 15.
        QTest::newRow("first row of an empty table")
            << QList<int>() << QList<int>({1}) << QList<int>({1, 14})
            << QStringList({"1:" + name(1)}) << QStringList({"2:" + name(1), "15:" + name(14)});
        // With another operator at 30, boxes 2 and 5 give 32 and 35 and leave a gap for the
        // unticked boxes; saving box 2 next starts from 35 and gives 37.
        QTest::newRow("gaps of unticked boxes kept")
            << QList<int>({30}) << QList<int>({2, 5}) << QList<int>({2})
            << QStringList({"32:" + name(2), "35:" + name(5)}) << QStringList({"37:" + name(2)});
    }
    void xuhaoOfTwoSavesInARow()
    {
        QFETCH(QList<int>, existing);
        QFETCH(QList<int>, first);
        QFETCH(QList<int>, second);
        QFETCH(QStringList, afterFirst);
        QFETCH(QStringList, afterSecond);
        ProgramFixture fixture;
        addOperator(QStringLiteral("0002"));
        addOperator(QStringLiteral("0003"));
        for (int xuhao : existing)
            ProgramFixture::exec(QStringLiteral("insert into 权限清单(xuhao, bianhao, quanxianming) values (?, '0003', ?)"),
                                 {xuhao, name(6)});
        Window w;
        w.save(QStringLiteral("0002"), first);
        QCOMPARE(rowsOf(QStringLiteral("0002")), afterFirst);
        w.save(QStringLiteral("0002"), second);
        QCOMPARE(rowsOf(QStringLiteral("0002")), afterSecond);
        QCOMPARE(Prompt::Script::messages(), QStringList({Saved, Saved}));
        QCOMPARE(Prompt::Script::shown().first().caption, QStringLiteral("提示"));
        QCOMPARE(Prompt::Script::shown().first().icon, Prompt::Icon::Information);
        // Saving one operator must not touch another operator's rows.
        QCOMPARE(rowsOf(QStringLiteral("0003")).size(), existing.size());
    }

    void noBoxTickedRemovesEveryPermission()
    {
        ProgramFixture fixture;
        addOperator(QStringLiteral("0002"));
        OperatorStore::setPermissions(QStringLiteral("0002"), {name(3), name(7)});
        Window w;
        // Opening the window loads the ticks of the first listed operator, here 0002.
        QCOMPARE(w.tickedBoxes(), QList<int>({3, 7}));
        w.save(QStringLiteral("0002"), {});
        QVERIFY(rowsOf(QStringLiteral("0002")).isEmpty());
        QCOMPARE(Prompt::Script::messages(), QStringList({Saved}));
    }

    void selectAllThenSaveGrantsAllFourteen()
    {
        ProgramFixture fixture;
        addOperator(QStringLiteral("0002"));
        Window w;
        auto *toggle = w.find<QPushButton>(QStringLiteral("Button1"));
        QCOMPARE(toggle->text(), QStringLiteral("全选"));
        toggle->click();
        QCOMPARE(toggle->text(), QStringLiteral("全清"));
        // The toggle flips its caption between 全选 and 全清; ticking all gives fourteen.
        QCOMPARE(w.tickedBoxes().size(), 14);
        w.find<QPushButton>(QStringLiteral("BitBtn2"))->click();
        // LoginStore returns the granted names in the same order as Permissions::names().
        QCOMPARE(LoginStore::permissionsOf(QStringLiteral("0002")), Permissions::names());
        // Saving does not reset the toggle's caption.
        QCOMPARE(toggle->text(), QStringLiteral("全清"));
        toggle->click();
        QVERIFY(w.tickedBoxes().isEmpty());
        QCOMPARE(toggle->text(), QStringLiteral("全选"));
    }

    void everyChangeOfTheOperatorLoadsItsPermissions()
    {
        ProgramFixture fixture;
        addOperator(QStringLiteral("0002"));
        addOperator(QStringLiteral("0003"));
        OperatorStore::setPermissions(QStringLiteral("0003"), {name(4), name(14)});
        Window w;
        QCOMPARE(w.operatorBox()->currentText(), QStringLiteral("0002"));
        w.box(1)->setChecked(true);
        // Switching operators drops the unsaved tick on box 1 and loads 0003's boxes.
        w.operatorBox()->setCurrentIndex(1);
        QCOMPARE(w.tickedBoxes(), QList<int>({4, 14}));
        // A partial number that matches no operator clears every box.
        w.operatorBox()->setEditText(QStringLiteral("000"));
        QVERIFY(w.tickedBoxes().isEmpty());
        w.operatorBox()->setEditText(QStringLiteral("0003"));
        QCOMPARE(w.tickedBoxes(), QList<int>({4, 14}));
        // The tick set for 0002 was never saved.
        QVERIFY(rowsOf(QStringLiteral("0002")).isEmpty());
    }

    void permissionsOfNoOperatorAreRefused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty box") << "" << "请先选择要修改权限的操作员！";
        QTest::newRow("no operator's number") << "0009" << "操作员编号“0009”不存在，权限没有修改！";
        // The number is matched exactly: a trailing blank is not trimmed.
        QTest::newRow("a number with a blank added") << "0002 " << "操作员编号“0002 ”不存在，权限没有修改！";
        QTest::newRow("the administrator") << "0001" << "系统管理员拥有全部权限，不需要设置！";
    }
    void permissionsOfNoOperatorAreRefused()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        ProgramFixture fixture;
        addOperator(QStringLiteral("0002"));
        OperatorStore::setPermissions(QStringLiteral("0002"), {name(2)});
        Window w;
        w.save(typed, {1, 2, 3});
        QCOMPARE(Prompt::Script::messages(), QStringList({message}));
        QCOMPARE(Prompt::Script::shown().first().icon, Prompt::Icon::Error);
        // A refused save writes nothing, so the table keeps 0002's single row.
        QCOMPARE(count(QStringLiteral("权限清单")), 1);
        QCOMPARE(rowsOf(QStringLiteral("0002")), QStringList({"2:" + name(2)}));
    }

    void aFailingSaveWritesNothing()
    {
        ProgramFixture fixture;
        addOperator(QStringLiteral("0002"));
        OperatorStore::setPermissions(QStringLiteral("0002"), {name(1), name(2)});
        // The third insert fails: every row of the save must be undone, the old ones kept.
        ProgramFixture::refuseWrites(QStringLiteral("refuse"), QStringLiteral("insert"), QStringLiteral("权限清单"),
                                     QStringLiteral("new.quanxianming = '%1'").arg(name(9)), QStringLiteral("refused"));
        // Boxes 3 and 5 are inserted before the refused name(9). setPermissions must throw
        // SqlError, and the test expects both the removal of the old rows and these inserts to be
        // undone together.
        QVERIFY_THROWS_EXCEPTION(SqlError, OperatorStore::setPermissions(QStringLiteral("0002"),
                                                                         {name(3), name(5), name(9)}));
        QCOMPARE(rowsOf(QStringLiteral("0002")), QStringList({"1:" + name(1), "2:" + name(2)}));
    }

    void deletingAnOperator()
    {
        ProgramFixture fixture;
        addOperator(QStringLiteral("0002"));
        addOperator(QStringLiteral("0003"));
        OperatorStore::setPermissions(QStringLiteral("0002"), {name(1), name(2)});
        OperatorStore::setPermissions(QStringLiteral("0003"), {name(3)});
        Tcaozuorenyuan window;
        window.show();
        auto *list = window.findChild<DataGrid *>(QStringLiteral("DBGridEh1"));
        QCOMPARE(list->rowCount(), 2);
        list->setCurrentRow(0);
        // The first delete is cancelled and leaves the fixture's operator plus 0002 and 0003.
        Prompt::Script::answer(Prompt::Answer::Cancel);
        window.findChild<QPushButton *>(QStringLiteral("BtnDelete"))->click();
        QCOMPARE(count(QStringLiteral("操作员")), 3);
        // The second click goes through, showing the confirmation again and then the success
        // message.
        window.findChild<QPushButton *>(QStringLiteral("BtnDelete"))->click();
        QCOMPARE(Prompt::Script::messages(), QStringList({"确实删除当前操作人员？该操作不可恢复！",
                                                          "确实删除当前操作人员？该操作不可恢复！",
                                                          "删除当前操作人员成功！"}));
        QCOMPARE(Prompt::Script::shown().first().caption, QStringLiteral("删除提示"));
        QCOMPARE(Prompt::Script::shown().first().buttons, Prompt::Buttons::OkCancel);
        QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from 操作员 where 操作员 = '0002'")).toInt(), 0);
        // Deleting an operator also removes its permission rows but leaves other operators' rows.
        QVERIFY(rowsOf(QStringLiteral("0002")).isEmpty());
        QCOMPARE(rowsOf(QStringLiteral("0003")).size(), 1);
        // The grid is refreshed after the delete.
        QCOMPARE(list->rowCount(), 1);
    }

    void deletingFromAnEmptyList()
    {
        ProgramFixture fixture;
        Tcaozuorenyuan window;
        window.show();
        // With no rows listed, the delete button shows no prompt at all.
        window.findChild<QPushButton *>(QStringLiteral("BtnDelete"))->click();
        QVERIFY(Prompt::Script::messages().isEmpty());
        QCOMPARE(count(QStringLiteral("操作员")), 1);
        // OperatorStore::remove refuses 0001 and returns false, so the count stays at one.
        QVERIFY(!OperatorStore::remove(QStringLiteral("0001")));
        QCOMPARE(count(QStringLiteral("操作员")), 1);
    }

    void newOperatorIsListedAndLogsInWithNothingEnabled()
    {
        ProgramFixture fixture;
        Window w;
        // The fixture's one operator row appears in neither the grid nor the combo box.
        QVERIFY(w.listed().isEmpty());
        QCOMPARE(w.operatorBox()->count(), 0);
        // click() on BtnNew does not return until the modal dialog closes, so the dialog is filled
        // from a zero-delay timer that runs inside its event loop.
        QTimer::singleShot(0, [] {
            auto *dialog = qobject_cast<Txincaozuo *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(QStringLiteral("0005"));
            dialog->findChild<QLineEdit *>(QStringLiteral("Edit3"))->setText(QStringLiteral("王芳"));
            dialog->findChild<QLineEdit *>(QStringLiteral("Edit2"))->setText(QStringLiteral("Abc"));
            // BitBtn4 saves, keeps the dialog open and clears Edit1 for the next operator; BitBtn5
            // then closes it.
            dialog->findChild<QPushButton *>(QStringLiteral("BitBtn4"))->click();
            // Ready for the next operator.
            QVERIFY(dialog->isVisible());
            QVERIFY(dialog->findChild<QLineEdit *>(QStringLiteral("Edit1"))->text().isEmpty());
            dialog->findChild<QPushButton *>(QStringLiteral("BitBtn5"))->click();
        });
        w.find<QPushButton>(QStringLiteral("BtnNew"))->click();
        QCOMPARE(Prompt::Script::messages(),
                 QStringList({"新增操作员成功！目前该操作人员没有任何权限！请打开“操作人员管理”的“权限管理”，"
                              "为该操作人员开放适当的权限！请该操作人员登陆软件后，点“系统设置”→“修改密码”"
                              "来修改自己的登陆密码！"}));
        QCOMPARE(w.listed(), QStringList({"0005"}));
        QCOMPARE(w.list()->value(0, QStringLiteral("姓名")).toString(), QStringLiteral("王芳"));
        QCOMPARE(w.list()->value(0, QStringLiteral("密码")).toString(), QStringLiteral("Abc"));
        // The combo box is not refreshed by the add; leaving the permission tab and entering it
        // again reloads it with 0005.
        QCOMPARE(w.operatorBox()->count(), 0);
        w.find<QTabWidget>(QStringLiteral("PageControl1"))->setCurrentIndex(0);
        w.permissionTab();
        QCOMPARE(w.operatorBox()->currentText(), QStringLiteral("0005"));

        Tloginform login;
        login.load();
        login.findChild<QComboBox *>(QStringLiteral("cbusername"))->setCurrentText(QStringLiteral("0005"));
        login.findChild<QLineEdit *>(QStringLiteral("edtpassword"))->setText(QStringLiteral("Abc"));
        // The new number and password must be accepted at login.
        login.findChild<QPushButton *>(QStringLiteral("button1"))->click();
        QCOMPARE(login.result(), int(QDialog::Accepted));
        TMAIN main;
        main.applyLogin(Session::currentOperator(), LoginStore::permissionsOf(Session::currentOperator()));
        for (const Permissions::Permission &permission : Permissions::all())
            QVERIFY2(!main.findChild<QAction *>(permission.items.first())->isEnabled(), qPrintable(permission.name));

        // After boxes 6 and 14 are granted, exactly those two permissions' first actions become
        // enabled, listed in Permissions::all() order.
        w.save(QStringLiteral("0005"), {6, 14});
        main.applyLogin(QStringLiteral("0005"), LoginStore::permissionsOf(QStringLiteral("0005")));
        QStringList enabled;
        for (const Permissions::Permission &permission : Permissions::all()) {
            if (main.findChild<QAction *>(permission.items.first())->isEnabled())
                enabled << permission.items.first();
        }
        QCOMPARE(enabled, QStringList({"N10", "N6"}));
    }

    void numberRefusedOnLeavingAndAtSaving_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("message");
        QTest::newRow("the administrator's") << "0001" << "0001编号为系统管理员专用，请选用其他编号！";
        QTest::newRow("taken") << "0002" << "该操作员编号已经存在！请重新设定一个新的操作员编号！";
    }
    void numberRefusedOnLeavingAndAtSaving()
    {
        QFETCH(QString, number);
        QFETCH(QString, message);
        ProgramFixture fixture;
        addOperator(QStringLiteral("0002"));
        Txincaozuo dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("Edit1"));
        QVERIFY(edit->hasFocus());
        edit->setText(number);
        // Return in Edit1 checks the number: a refusal shows an error prompt captioned 提示, clears
        // the box and keeps focus on it.
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(Prompt::Script::messages(), QStringList({message}));
        QCOMPARE(Prompt::Script::shown().first().caption, QStringLiteral("提示"));
        QCOMPARE(Prompt::Script::shown().first().icon, Prompt::Icon::Error);
        QVERIFY(edit->text().isEmpty());
        QVERIFY(edit->hasFocus());

        edit->setText(number);
        dialog.findChild<QLineEdit *>(QStringLiteral("Edit3"))->setText(QStringLiteral("某人"));
        // save() checks the number again, so the same refusal is shown a second time and nothing
        // is inserted.
        dialog.save();
        QCOMPARE(Prompt::Script::messages(), QStringList({message, message}));
        QVERIFY(edit->text().isEmpty());
        // Only the fixture's operator and 0002 remain.
        QCOMPARE(count(QStringLiteral("操作员")), 2);
        // After the refusal cleared the number, saving again reports the empty number instead.
        dialog.save();
        QCOMPARE(Prompt::Script::messages().last(), QStringLiteral("操作员编号不能为空！"));
        QCOMPARE(count(QStringLiteral("操作员")), 2);
    }

    // Leaving the number for another box checks it; leaving it for "保存" (which checks it
    // itself) or "退出" does not, so one refusal is shown once and leaving is never blocked.
    void whereTheFocusGoesDecidesTheCheck_data()
    {
        QTest::addColumn<QString>("next");
        QTest::addColumn<bool>("checked");
        QTest::newRow("name") << "Edit3" << true;
        QTest::newRow("password") << "Edit2" << true;
        QTest::newRow("save") << "BitBtn4" << false;
        QTest::newRow("quit") << "BitBtn5" << false;
    }
    void whereTheFocusGoesDecidesTheCheck()
    {
        QFETCH(QString, next);
        QFETCH(bool, checked);
        ProgramFixture fixture;
        Txincaozuo dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        dialog.findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(QStringLiteral("0001"));
        // MouseFocusReason moves focus as a click would; a check shows one prompt and clears 0001
        // from Edit1.
        dialog.findChild<QWidget *>(next)->setFocus(Qt::MouseFocusReason);
        QCOMPARE(Prompt::Script::messages().size(), checked ? 1 : 0);
        QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("Edit1"))->text().isEmpty(), checked);
    }

    void enterWalksTheBoxesAndSaves()
    {
        ProgramFixture fixture;
        Txincaozuo dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        const QStringList order = {"Edit1", "Edit3", "Edit2"};
        for (const QString &box : order) {
            auto *edit = dialog.findChild<QLineEdit *>(box);
            QVERIFY2(edit->hasFocus(), qPrintable(box));
            // Only the number is typed; Return moves from Edit1 to Edit3 to Edit2, and Return in
            // Edit2 saves.
            QTest::keyClicks(edit, box == QLatin1String("Edit1") ? QStringLiteral("0007") : QString());
            QTest::keyClick(edit, Qt::Key_Return);
        }
        // Saving shows one prompt, the only one expected along the way.
        QCOMPARE(Prompt::Script::messages().size(), 1);
        // Empty boxes are stored as empty texts, not as null.
        QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from 操作员 where 操作员 = '0007' "
                                                       "and 姓名 = '' and 密码 = ''")).toInt(), 1);
        // After the save, focus returns to Edit1, ready for the next operator.
        QVERIFY(dialog.findChild<QLineEdit *>(QStringLiteral("Edit1"))->hasFocus());
    }
};

QTEST_MAIN(TestOperators)
#include "tst_operators.moc"
