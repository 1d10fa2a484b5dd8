/*
 * Checks the login dialog and the menu gating that follows a login. This covers password
 * comparison in LoginStore, the operator drop-down filled from the 操作员 table, wrong-password
 * counting, and how 权限清单 rows enable TMAIN's menu items. Tests that need data build a
 * ProgramFixture, add operators or permission rows with the helpers below, then drive a
 * LoginAttempt. LoginAttempt wraps a loaded Tloginform and reaches its controls by object name.
 * Results are read from the dialog's result, from Session, and from the prompts recorded by
 * Prompt::Script.
 */
#include "shell/login.h"
#include "core/loginstore.h"
#include "shell/mainfrm.h"
#include "core/permissions.h"
#include "core/session.h"
#include "fixture.h"
#include "widgets/prompt.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// These items stay enabled for every login, even for an operator without any permission rows.
const QStringList AlwaysOpen = {"N11", "N8", "N27", "N28"};

// Walks Permissions::all() and returns the enabled items in that order, so the expected lists must
// follow it too. Every listed item must exist as a QAction in the window.
QStringList enabledGatedItems(TMAIN &window)
{
    QStringList enabled;
    for (const Permissions::Permission &permission : Permissions::all()) {
        for (const QString &item : permission.items) {
            if (window.findChild<QAction *>(item)->isEnabled())
                enabled << item;
        }
    }
    return enabled;
}

// Gives the new operator a 序号 one above the current maximum, so operators are listed in the order
// they were added. The name is "员工" followed by the number. A null QVariant stores no password.
void addOperator(const QString &number, const QVariant &password)
{
    ProgramFixture::exec(QStringLiteral("insert into 操作员(操作员, 姓名, 密码, 序号)"
                                        " select ?, ?, ?, max(序号) + 1 from 操作员"),
                         {number, QStringLiteral("员工") + number, password});
}

// Numbers the row by the current row count plus one. The permission is given by its name, as in
// Permissions::all().
void grant(const QString &number, const QString &permission)
{
    ProgramFixture::exec(QStringLiteral("insert into 权限清单(xuhao, bianhao, quanxianming) values "
                                        "((select count(*) + 1 from 权限清单), ?, ?)"),
                         {number, permission});
}

// Loading in the constructor fills the operator drop-down before any test reads it. Most tests
// never show the dialog, because clicking button1 works without it.
struct LoginAttempt {
    Tloginform dialog;
    explicit LoginAttempt() { dialog.load(); }
    QComboBox *operatorBox() { return dialog.findChild<QComboBox *>(QStringLiteral("cbusername")); }
    QLineEdit *password() { return dialog.findChild<QLineEdit *>(QStringLiteral("edtpassword")); }
    // Shows the dialog as the program does; false when it never became active.
    bool shown()
    {
        dialog.show();
        return QTest::qWaitForWindowActive(&dialog);
    }
    // Each call is one login try. Text is set directly, so no key handling of the controls runs.
    void tryPassword(const QString &number, const QString &typed)
    {
        operatorBox()->setCurrentText(number);
        password()->setText(typed);
        dialog.findChild<QPushButton *>(QStringLiteral("button1"))->click();
    }
};

} // namespace

class TestLogin : public QObject {
    Q_OBJECT
private slots:
    // The expectations show the rules. ASCII letters compare without case, but other letters such
    // as ä and Ä keep theirs. Chinese must be equal, a trailing blank counts, and only an empty
    // stored password matches an empty entry.
    void passwordComparison_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("match");
        QTest::newRow("same") << "abc123" << "abc123" << true;
        QTest::newRow("Latin letters in any case") << "PassWord" << "pASSwORD" << true;
        QTest::newRow("blank added at the end") << "secret" << "secret " << false;
        QTest::newRow("empty stored, empty typed") << "" << "" << true;
        QTest::newRow("empty stored, something typed") << "" << "x" << false;
        QTest::newRow("stored, nothing typed") << "x" << "" << false;
        QTest::newRow("Chinese must be equal") << "密码a" << "密码A" << true;
        QTest::newRow("Chinese differs") << "密码" << "秘码" << false;
        QTest::newRow("non-ASCII letters keep their case") << "ä" << "Ä" << false;
    }
    void passwordComparison()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, match);
        // The arguments are passed typed first, then stored.
        QCOMPARE(LoginStore::passwordsMatch(typed, stored), match);
    }

    // The dialog opens on 0001 and shows its name, and 0001's empty password is accepted without
    // any message.
    void administratorWithEmptyPasswordLogsIn()
    {
        ProgramFixture fixture;
        LoginAttempt attempt;
        QCOMPARE(attempt.operatorBox()->currentText(), QStringLiteral("0001"));
        QCOMPARE(attempt.dialog.findChild<QLineEdit *>(QStringLiteral("Edit1"))->text(), QStringLiteral("系统管理员"));
        attempt.tryPassword(QStringLiteral("0001"), QString());
        QCOMPARE(attempt.dialog.result(), int(QDialog::Accepted));
        QCOMPARE(Session::currentOperator(), QStringLiteral("0001"));
        QVERIFY(Prompt::Script::messages().isEmpty());
    }

    void operatorsListedInTableOrderWithTheirNames()
    {
        ProgramFixture fixture;
        addOperator(QStringLiteral("0009"), QStringLiteral("a"));
        addOperator(QStringLiteral("0003"), QVariant());
        LoginAttempt attempt;
        QStringList items;
        for (int i = 0; i < attempt.operatorBox()->count(); ++i)
            items << attempt.operatorBox()->itemText(i);
        // 0009 comes before 0003 because the list follows the table's 序号, not the numbers. A
        // number that is not in the list (0004) clears the name box.
        QCOMPARE(items, QStringList({"0001", "0009", "0003"}));
        attempt.operatorBox()->setCurrentText(QStringLiteral("0003"));
        QCOMPARE(attempt.dialog.findChild<QLineEdit *>(QStringLiteral("Edit1"))->text(), QStringLiteral("员工0003"));
        attempt.operatorBox()->setCurrentText(QStringLiteral("0004"));
        QCOMPARE(attempt.dialog.findChild<QLineEdit *>(QStringLiteral("Edit1"))->text(), QString());
    }

    void fourWrongPasswordsThenTheRightOne()
    {
        ProgramFixture fixture;
        addOperator(QStringLiteral("0003"), QStringLiteral("Secret"));
        LoginAttempt attempt;
        // Each wrong try empties the password box and adds one message. Four tries do not yet end
        // the login.
        for (int i = 0; i < 4; ++i) {
            attempt.tryPassword(QStringLiteral("0003"), QStringLiteral("wrong"));
            QVERIFY(attempt.password()->text().isEmpty());
        }
        QCOMPARE(Prompt::Script::messages(), QStringList(4, QStringLiteral("密码错误，请重新输入！")));
        attempt.tryPassword(QStringLiteral("0003"), QStringLiteral("sECRET"));
        QCOMPARE(attempt.dialog.result(), int(QDialog::Accepted));
        QCOMPARE(Session::currentOperator(), QStringLiteral("0003"));
        // Session keeps the password as typed, "sECRET", not the stored "Secret".
        QCOMPARE(Session::loginPassword(), QStringLiteral("sECRET"));
    }

    void fifthWrongPasswordEndsTheLogin()
    {
        ProgramFixture fixture;
        addOperator(QStringLiteral("0003"), QStringLiteral("Secret"));
        LoginAttempt attempt;
        // The dialog is shown so that its closing after the fifth try can be checked. The trailing
        // blank makes each try wrong.
        attempt.dialog.show();
        for (int i = 0; i < 5; ++i)
            attempt.tryPassword(QStringLiteral("0003"), QStringLiteral("Secret "));
        QCOMPARE(Prompt::Script::messages().last(), QStringLiteral("密码错误超过五次，软件将被关闭！"));
        QCOMPARE(Prompt::Script::shown().last().caption, QStringLiteral("提示"));
        QCOMPARE(Prompt::Script::shown().last().icon, Prompt::Icon::Error);
        QCOMPARE(attempt.dialog.result(), int(QDialog::Rejected));
        QVERIFY(!attempt.dialog.isVisible());
    }

    void unknownOperatorIsRefused()
    {
        ProgramFixture fixture;
        LoginAttempt attempt;
        attempt.tryPassword(QStringLiteral("9999"), QString());
        QVERIFY(Prompt::Script::messages().contains(QStringLiteral("不存在的用户！")));
        QVERIFY(attempt.dialog.result() != int(QDialog::Accepted));
    }

    void typingAnOperatorNumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("movesOn");
        QTest::newRow("an operator's number") << "0003" << true;
        QTest::newRow("the start of one") << "00" << false;
        QTest::newRow("no operator's number") << "0009" << false;
    }
    // Key by key, as a clerk types: the box keeps every key until the text is an operator's.
    void typingAnOperatorNumber()
    {
        // selectAll lets the typed keys replace the preselected "0001". The box keeps partial or
        // unknown text without a message. Only a full operator's number moves focus to the
        // password box and selects that operator (index 1, after 0001).
        QFETCH(QString, typed);
        QFETCH(bool, movesOn);
        ProgramFixture fixture;
        addOperator(QStringLiteral("0003"), QString());
        LoginAttempt attempt;
        QVERIFY(attempt.shown());
        attempt.operatorBox()->setFocus();
        attempt.operatorBox()->lineEdit()->selectAll();
        QTest::keyClicks(attempt.operatorBox()->lineEdit(), typed);
        QCOMPARE(attempt.operatorBox()->currentText(), typed);
        QVERIFY(Prompt::Script::messages().isEmpty());
        QCOMPARE(attempt.password()->hasFocus(), movesOn);
        QCOMPARE(attempt.operatorBox()->hasFocus(), !movesOn);
        if (movesOn) {
            QCOMPARE(attempt.operatorBox()->currentIndex(), 1);
            QCOMPARE(attempt.dialog.findChild<QLineEdit *>(QStringLiteral("Edit1"))->text(),
                     QStringLiteral("员工0003"));
        }
    }

    void leavingTheDropDown_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        QTest::newRow("an operator's number") << "0003" << false;
        QTest::newRow("no operator's number") << "0009" << true;
    }
    void leavingTheDropDown()
    {
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        ProgramFixture fixture;
        addOperator(QStringLiteral("0003"), QString());
        LoginAttempt attempt;
        QVERIFY(attempt.shown());
        attempt.operatorBox()->setFocus();
        attempt.operatorBox()->setEditText(typed);
        // Tab towards the password box, as a clerk leaves a number that did not move on.
        if (attempt.operatorBox()->hasFocus())
            QTest::keyClick(attempt.operatorBox()->lineEdit(), Qt::Key_Tab);
        QCOMPARE(Prompt::Script::messages().contains(QStringLiteral("不存在的用户！")), refused);
        // An unknown number is refused: focus stays in the box and its text is selected, ready for
        // retyping.
        if (refused) {
            QVERIFY(attempt.operatorBox()->hasFocus());
            QCOMPARE(attempt.operatorBox()->lineEdit()->selectedText(), typed);
        } else {
            QVERIFY(attempt.password()->hasFocus());
            QCOMPARE(attempt.operatorBox()->currentIndex(), 1);
        }
    }

    void enterLogsInOnce_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("in the password box") << "edtpassword";
        QTest::newRow("on the focused login button") << "button1";
    }
    // One Return, whether in the password box or on the focused button, must make exactly one
    // login try. So exactly one wrong-password message appears.
    void enterLogsInOnce()
    {
        QFETCH(QString, control);
        ProgramFixture fixture;
        addOperator(QStringLiteral("0003"), QStringLiteral("right"));
        LoginAttempt attempt;
        QVERIFY(attempt.shown());
        attempt.operatorBox()->setCurrentText(QStringLiteral("0003"));
        attempt.password()->setText(QStringLiteral("wrong"));
        QWidget *target = attempt.dialog.findChild<QWidget *>(control);
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Return);
        QCOMPARE(Prompt::Script::messages(), QStringList({"密码错误，请重新输入！"}));
    }

    void permissionsGateTheMenu_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QStringList>("granted");
        QTest::addColumn<QStringList>("enabled");
        QStringList all;
        for (const Permissions::Permission &permission : Permissions::all())
            all << permission.items;
        // The administrator gets every gated item without any rows. Another operator gets nothing
        // without rows.
        QTest::newRow("administrator without rows") << "0001" << QStringList() << all;
        QTest::newRow("operator without rows") << "0003" << QStringList() << QStringList();
        // Names map to items: 售后接机 to N10, 备用手机使用情况（返还） to N16, 提醒 to N6.
        QTest::newRow("operator with some rows")
            << "0003" << QStringList({"售后接机", "备用手机使用情况（返还）", "提醒"})
            << QStringList({"N10", "N16", "N6"});
        QTest::newRow("rows of another operator") << "0004" << QStringList() << QStringList();
    }
    void permissionsGateTheMenu()
    {
        QFETCH(QString, number);
        QFETCH(QStringList, granted);
        QFETCH(QStringList, enabled);
        ProgramFixture fixture;
        for (const QString &permission : granted)
            grant(QStringLiteral("0003"), permission);
        TMAIN window;
        window.applyLogin(number, LoginStore::permissionsOf(number));
        QCOMPARE(enabledGatedItems(window), enabled);
        for (const QString &item : AlwaysOpen)
            QVERIFY(window.findChild<QAction *>(item)->isEnabled());
        // The status pane names the number passed to applyLogin.
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("RzStatusPane1"))->text(),
                 QStringLiteral("当前用户为:") + number);
    }

    // RzToolButton9 runs N10's command only while N10 is enabled, but the button itself stays
    // enabled. The command is set before either login, and the second applyLogin enables N10 on
    // the same window.
    void toolbarFollowsADisabledItem()
    {
        ProgramFixture fixture;
        TMAIN window;
        int opened = 0;
        window.setCommand(QStringLiteral("N10"), [&opened] { ++opened; });
        auto *button = window.findChild<QToolButton *>(QStringLiteral("RzToolButton9"));
        window.applyLogin(QStringLiteral("0003"), {});
        button->click();
        QCOMPARE(opened, 0);
        QVERIFY(button->isEnabled());
        window.applyLogin(QStringLiteral("0003"), {QStringLiteral("售后接机")});
        button->click();
        QCOMPARE(opened, 1);
    }
};

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
