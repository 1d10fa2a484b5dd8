/*
 * Tests that withFullStop adds a "." to a message unless it already ends in ".", "。" or ")", and
 * that an exception thrown from a click handler is shown once, as an error prompt with the full
 * stop added, while the program keeps handling clicks. main runs the test under the program's own
 * Application instead of QTEST_MAIN, so the second test uses the program's own event handling.
 */
#include "shell/application.h"
#include "widgets/generalerror.h"
#include "widgets/prompt.h"
#include "sql/sql.h"

#include <QPushButton>
#include <QTest>

class TestGeneralError : public QObject {
    Q_OBJECT
private slots:
    void fullStopRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ends in a letter") << "no such table: abc" << "no such table: abc.";
        QTest::newRow("ends in a digit") << "error 14" << "error 14.";
        QTest::newRow("ends in Chinese") << "数据库已锁定" << "数据库已锁定.";
        QTest::newRow("ends in a full stop") << "Failed." << "Failed.";
        QTest::newRow("ends in a bracket") << "constraint (价格)" << "constraint (价格)";
        QTest::newRow("ends in a Chinese full stop") << "失败。" << "失败。";
    }
    void fullStopRule()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(GeneralError::withFullStop(text), shown);
    }

    void unhandledErrorIsShownAndTheProgramCarriesOn()
    {
        Prompt::Script::install();
        QPushButton button(QStringLiteral("保存"));
        int clicks = 0;
        connect(&button, &QPushButton::clicked, [&clicks] {
            // Only the first click throws; the second click being counted shows that events still
            // run after the error.
            if (++clicks == 1)
                throw SqlError(QStringLiteral("no such column: 价钱"));
        });
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicks, 2);
        const QList<Prompt::Shown> shown = Prompt::Script::shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().text, QStringLiteral("no such column: 价钱."));
        QCOMPARE(shown.first().caption, QStringLiteral("手机厂Brenvik"));
        QCOMPARE(shown.first().icon, Prompt::Icon::Error);
        Prompt::Script::uninstall();
    }
};

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    TestGeneralError test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_generalerror.moc"
