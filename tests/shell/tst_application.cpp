// What every window gets from the application object, without a line of its own: date
// pickers left by Tab at once, message boxes and dialogs with a close box only, the
// program's icon.

#include "shell/application.h"
#include "shell/login.h"
#include "fixture.h"
#include "widgets/prompt.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

namespace {

constexpr Qt::WindowFlags TitleButtons = Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                                         | Qt::WindowContextHelpButtonHint;

} // namespace

class TestApplication : public QObject {
    Q_OBJECT
private slots:
    void programIcon() { QVERIFY(!QApplication::windowIcon().isNull()); }

    void tabLeavesADatePickerOfAnyWindow()
    {
        QWidget window;
        auto *date = new QDateEdit(QDate(2026, 12, 12), &window);
        auto *after = new QLineEdit(&window);
        auto *layout = new QHBoxLayout(&window);
        layout->addWidget(date);
        layout->addWidget(after);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        date->setFocus();
        date->setCurrentSectionIndex(0);
        QTest::keyClick(date, Qt::Key_Tab);
        QVERIFY(after->hasFocus());
    }

    // A real message box, not the test script: its caption as given, a close box only.
    void messageBoxCaptionAndButtons()
    {
        QString title;
        Qt::WindowFlags flags;
        QTimer::singleShot(0, this, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                title = box->windowTitle();
                flags = box->windowFlags();
                box->accept();
            }
        });
        Prompt::message(nullptr, QStringLiteral("请修改您的手机厂名称！"), QStringLiteral("提示"), Prompt::Icon::Error);
        QCOMPARE(title, QStringLiteral("提示"));
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QCOMPARE(flags & TitleButtons, Qt::WindowFlags());
    }

    void dialogsKeepTheirSize()
    {
        ProgramFixture fixture;
        Prompt::Script::uninstall();
        Tloginform login;
        login.load();
        login.show();
        QVERIFY(QTest::qWaitForWindowExposed(&login));
        QCOMPARE(login.windowTitle(), QStringLiteral("系统登陆"));
        QCOMPARE(login.windowFlags() & TitleButtons, Qt::WindowFlags());
        QCOMPARE(login.minimumSize(), login.maximumSize());
        QVERIFY(login.width() >= 340);
    }
};

int main(int argc, char **argv)
{
    Application app(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
