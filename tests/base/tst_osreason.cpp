// The operating system's reasons for a failed file operation, shown in Chinese beside the
// original: what strerror and QFile say on this system, found in longer messages.

#include "base/osreason.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <clocale>
#include <cstring>

// Checks OsReason::explained against real strerror and QFile texts. A known English reason gains
// Chinese in front, with the original kept inside full-width parentheses, wherever it sits in a
// longer message; anything else comes back unchanged.
class TestOsReason : public QObject {
    Q_OBJECT

private slots:
    // The system's own English texts, whatever language the machine's messages are in.
    void initTestCase() { std::setlocale(LC_MESSAGES, "C"); }

    void systemReasons_data();
    void systemReasons();
    void reasonInsideAMessage();
    void otherTextsStayAsTheyAre_data();
    void otherTextsStayAsTheyAre();
    void explainedOnce();
    void reasonOfAFailedOpen();
};

// Each row pairs an errno value with the Chinese that explained must put in front of the system's
// own text for it.
void TestOsReason::systemReasons_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("chinese");

    QTest::newRow("disk full") << ENOSPC << "磁盘空间已满";
    QTest::newRow("quota") << EDQUOT << "超出了磁盘配额";
    QTest::newRow("no permission") << EACCES << "没有访问权限";
    QTest::newRow("not permitted") << EPERM << "不允许这样操作";
    QTest::newRow("read-only") << EROFS << "文件系统是只读的";
    QTest::newRow("missing") << ENOENT << "文件或文件夹不存在";
    QTest::newRow("exists") << EEXIST << "文件已存在";
    QTest::newRow("a folder") << EISDIR << "这是一个文件夹";
    QTest::newRow("not a folder") << ENOTDIR << "路径中的一项不是文件夹";
    QTest::newRow("folder not empty") << ENOTEMPTY << "文件夹不是空的";
    QTest::newRow("name too long") << ENAMETOOLONG << "文件名太长";
    QTest::newRow("too large") << EFBIG << "文件太大";
    QTest::newRow("too many open") << EMFILE << "打开的文件太多";
    QTest::newRow("busy") << EBUSY << "设备或资源正忙";
    QTest::newRow("input/output") << EIO << "磁盘读写出错";
    QTest::newRow("other disk") << EXDEV << "不能在不同的磁盘之间移动";
}

void TestOsReason::systemReasons()
{
    QFETCH(int, code);
    QFETCH(QString, chinese);
    // The original comes from strerror at run time, so the test follows the C library's wording,
    // read in the C locale set by initTestCase.
    const QString original = QString::fromLocal8Bit(std::strerror(code));
    QCOMPARE(OsReason::explained(original), QStringLiteral("%1（%2）").arg(chinese, original));
}

// The reason is replaced where it stands, keeping the text before it and the newline after it. The
// second case is a phrase that is not a strerror text, yet it is still recognised.
void TestOsReason::reasonInsideAMessage()
{
    QCOMPARE(OsReason::explained(QStringLiteral("无法写入“历史记录.xls”：No space left on device\n请重试")),
             QStringLiteral("无法写入“历史记录.xls”：磁盘空间已满（No space left on device）\n请重试"));
    QCOMPARE(OsReason::explained(QStringLiteral("database or disk is full")),
             QStringLiteral("数据库或磁盘已满（database or disk is full）"));
}

// Passthrough rows: empty text, text with no reason, an errno text with no entry, and a known
// reason in other letter case, which shows the match is case-sensitive.
void TestOsReason::otherTextsStayAsTheyAre_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("Chinese") << "备份数据失败，请重试！";
    QTest::newRow("unknown reason") << "Unknown error 4242";
    QTest::newRow("other letter case") << "file to open is a directory";
}

void TestOsReason::otherTextsStayAsTheyAre()
{
    QFETCH(QString, text);
    QCOMPARE(OsReason::explained(text), text);
}

// Explaining an already explained text changes nothing, so a message passed through twice gets no
// doubled Chinese.
void TestOsReason::explainedOnce()
{
    const QString once = OsReason::explained(QStringLiteral("Permission denied"));
    QCOMPARE(OsReason::explained(once), once);
}

// A missing parent folder makes the open fail, and QFile's errorString then holds the missing-file
// reason; QVERIFY2 prints it if the match fails.
void TestOsReason::reasonOfAFailedOpen()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("没有的文件夹/备份.db")));
    QVERIFY(!file.open(QIODevice::WriteOnly));
    QVERIFY2(OsReason::explained(file.errorString()).contains(QStringLiteral("文件或文件夹不存在（No such file or directory）")),
             qPrintable(file.errorString()));
}

QTEST_MAIN(TestOsReason)
#include "tst_osreason.moc"
