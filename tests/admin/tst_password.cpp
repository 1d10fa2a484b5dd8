/*
 * Drives the password-change window Txiugaimima through its line edits and its BitBtn1 button,
 * then checks three things: what it prompted, through Prompt::Script; what OperatorStore and the
 * 操作员 table hold afterwards; and where focus lands inside TMAIN. Each slot builds its own
 * ProgramFixture and calls Session::set before constructing the window, since the window shows the
 * session's operator as soon as it exists. The data-driven change test seeds a second operator, so
 * it can also check that a change touches only the session's row.
 */
#include "admin/store/operatorstore.h"
#include "admin/xiugaimimafrm.h"
#include "core/session.h"
#include "fixture.h"
#include "widgets/prompt.h"
#include "base/settingsfile.h"
#include "shell/mainfrm.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

namespace {

// Fills the old, new and confirmation boxes before clicking, so the window's check runs once on
// exactly these three texts; the boxes are found by object name.
void type(Txiugaimima &window, const QString &old, const QString &fresh, const QString &confirmation)
{
    window.findChild<QLineEdit *>(QStringLiteral("Edit2"))->setText(old);
    window.findChild<QLineEdit *>(QStringLiteral("Edit3"))->setText(fresh);
    window.findChild<QLineEdit *>(QStringLiteral("Edit4"))->setText(confirmation);
    window.findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
}

} // namespace

class TestPassword : public QObject {
    Q_OBJECT
private slots:
    // The operator number box shows the session's operator and cannot be edited, while the three
    // password boxes start empty and echo as password dots.
    void opensOnTheLoggedInOperator()
    {
        ProgramFixture fixture;
        Session::set(QStringLiteral("0003"), QStringLiteral("x"));
        Txiugaimima window;
        auto *number = window.findChild<QLineEdit *>(QStringLiteral("Edit1"));
        QCOMPARE(number->text(), QStringLiteral("0003"));
        QVERIFY(!number->isEnabled());
        for (const char *box : {"Edit2", "Edit3", "Edit4"}) {
            auto *edit = window.findChild<QLineEdit *>(QString::fromLatin1(box));
            QVERIFY(edit->text().isEmpty());
            QCOMPARE(edit->echoMode(), QLineEdit::Password);
        }
    }

    // Each row gives operator 0003's stored password, the three typed texts, the one prompt
    // expected with its caption, and the password stored afterwards. The rows show that the old
    // password must match exactly, so letter case and a trailing blank both refuse. The
    // confirmation is compared case-sensitively, a null stored password matches only an empty old
    // box, and an empty new password is accepted.
    void change_data()
    {
        QTest::addColumn<QVariant>("stored");  // null: no password, as after an initialisation
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("storedAfter");
        QTest::newRow("changed") << QVariant("abc") << "abc" << "New1" << "New1" << "修改成功！" << "提示！" << "New1";
        QTest::newRow("old one in another case") << QVariant("abc") << "ABC" << "New1" << "New1" << "旧密码不正确！"
                                                 << "错误！" << "abc";
        QTest::newRow("old one with a blank") << QVariant("abc") << "abc " << "n" << "n" << "旧密码不正确！" << "错误！"
                                              << "abc";
        QTest::newRow("confirmation differs") << QVariant("abc") << "abc" << "New1" << "new1" << "两次密码不一致！"
                                              << "错误！" << "abc";
        QTest::newRow("no password after an initialisation")
            << QVariant() << "" << "first" << "first" << "修改成功！" << "提示！" << "first";
        // A refusal with nothing stored expects an empty storedAfter, because
        // OperatorStore::password reads the NULL back as empty text.
        QTest::newRow("something typed for no password")
            << QVariant() << "x" << "first" << "first" << "旧密码不正确！" << "错误！" << "";
        QTest::newRow("empty new password") << QVariant("abc") << "abc" << "" << "" << "修改成功！" << "提示！" << "";
    }
    void change()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, old);
        QFETCH(QString, fresh);
        QFETCH(QString, confirmation);
        QFETCH(QString, message);
        QFETCH(QString, caption);
        QFETCH(QString, storedAfter);
        ProgramFixture fixture;
        // A typeless null QVariant is replaced by a null one typed as QString, so the bound
        // parameter stores NULL in 密码 rather than text.
        ProgramFixture::exec(QStringLiteral("insert into 操作员(操作员, 姓名, 密码) values ('0003', '张三', ?)"),
                             {stored.isNull() ? QVariant(QMetaType::fromType<QString>()) : stored});
        ProgramFixture::exec(QStringLiteral("insert into 操作员(操作员, 姓名, 密码) values ('0004', '李四', 'keep')"));
        // The session carries the same password, with a null stored value read as an empty string.
        Session::set(QStringLiteral("0003"), stored.toString());
        Txiugaimima window;
        type(window, old, fresh, confirmation);
        // A click shows exactly one prompt, and its caption decides the expected icon: error for
        // the refusal caption, information otherwise.
        QCOMPARE(Prompt::Script::messages(), QStringList({message}));
        QCOMPARE(Prompt::Script::shown().first().caption, caption);
        QCOMPARE(Prompt::Script::shown().first().icon,
                 caption == QStringLiteral("错误！") ? Prompt::Icon::Error : Prompt::Icon::Information);
        QCOMPARE(OperatorStore::password(QStringLiteral("0003")), storedAfter);
        // A change stores the empty text, never null; a refusal leaves the stored value alone.
        const bool isNullAfter =
            ProgramFixture::scalar(QStringLiteral("select 密码 is null from 操作员 where 操作员 = '0003'")).toBool();
        // For example, the "something typed for no password" row keeps NULL, while "no password
        // after an initialisation" ends with "first" stored.
        QCOMPARE(isNullAfter, stored.isNull() && message != QStringLiteral("修改成功！"));
        // The boxes are kept as typed.
        QCOMPARE(window.findChild<QLineEdit *>(QStringLiteral("Edit2"))->text(), old);
        // Only this operator's password.
        QCOMPARE(OperatorStore::password(QStringLiteral("0004")), QStringLiteral("keep"));
    }

    // Inside TMAIN, opening the window puts focus in the old-password box, and coming back after
    // switching to another child restores the box that last had focus.
    void startsInTheOldPasswordAndComesBackWhereItWasLeft()
    {
        ProgramFixture fixture;
        SettingsFile::setText(QStringLiteral("店铺名称"), QStringLiteral("测试店"));
        Session::set(QStringLiteral("0001"), QString());
        TMAIN main;
        main.registerChild(QStringLiteral("N11"), QStringLiteral("修改密码"), [] { return new Txiugaimima; });
        // The second child's line edit is its focus proxy, so switching to it really takes focus
        // away from Edit3.
        main.registerChild(QStringLiteral("N10"), QStringLiteral("接机"), [] {
            auto *other = new QWidget;
            other->setFocusProxy(new QLineEdit(other));
            return other;
        });
        main.show();
        // Focus checks need an active top-level window, so the test waits for activation before
        // clicking any item.
        QVERIFY(QTest::qWaitForWindowActive(&main));
        main.clickItem(QStringLiteral("N11"));
        // Focus may settle only after queued events, so QTRY_ keeps polling until some widget has
        // it.
        QTRY_VERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Edit2"));

        // Moving focus to Edit3 by hand makes it the place the window should return to.
        main.mdiArea()->activeSubWindow()->widget()->findChild<QLineEdit *>(QStringLiteral("Edit3"))->setFocus();
        main.clickItem(QStringLiteral("N10"));
        // Waiting until focus has really left Edit3 keeps the final comparison from passing
        // without any restore taking place.
        QTRY_VERIFY(QApplication::focusWidget()->objectName() != QLatin1String("Edit3"));
        main.clickItem(QStringLiteral("N11"));
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Edit3"));
    }
};

QTEST_MAIN(TestPassword)
#include "tst_password.moc"
