/*
 * Checks the help guide with an outside Python script that reads the HTML and prints one fault per
 * line. The guide in the source tree must give no faults. A copy with one picture deleted must
 * give exactly the broken link to that picture. Both tests find the source tree through
 * BRENVIK_SOURCE_DIR.
 */
#include "admin/help.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Returns an empty string when the variable is unset, which everyPageIsThereAndWhole checks before
// anything else.
QString sourceDir() { return qEnvironmentVariable("BRENVIK_SOURCE_DIR"); }

// The guide as an independent HTML reader sees it: the faults it lists, one a line.
QStringList faults(const QString &guide)
{
    // The script gets the guide folder and then every name from Help::pages() as its arguments.
    QProcess checker;
    checker.start(QStringLiteral("/usr/bin/python3"),
                  QStringList{QDir(sourceDir()).filePath(QStringLiteral("tests/admin/helpcheck.py")), guide}
                      + Help::pages());
    if (!checker.waitForFinished(60000))
        return {QStringLiteral("checker did not finish")};
    const QStringList lines = QString::fromUtf8(checker.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // A non-zero exit with no output lines turns stderr into the single fault. A crashing script
    // therefore fails the test instead of passing with an empty list.
    if (checker.exitCode() != 0 && lines.isEmpty())
        return {QString::fromUtf8(checker.readAllStandardError())};
    return lines;
}

// Copies files and subfolders depth first and stops at the first failure. QFile::copy does not
// overwrite, so a file already at the target also counts as a failure.
bool copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const QFileInfo &entry : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir() ? !copyFolder(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

} // namespace

class TestHelpGuide : public QObject {
    Q_OBJECT
private slots:
    void everyPageIsThereAndWhole()
    {
        QVERIFY(!sourceDir().isEmpty());
        const QStringList found = faults(QDir(sourceDir()).filePath(QStringLiteral("doc/help")));
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

    void aMissingPictureIsFound()
    {
        QTemporaryDir dir;
        const QString guide = QDir(dir.path()).filePath(QStringLiteral("help"));
        QVERIFY(copyFolder(QDir(sourceDir()).filePath(QStringLiteral("doc/help")), guide));
        // Only the temporary copy loses the picture. The expected fault names the page that links
        // to it, not the picture alone.
        QVERIFY(QFile::remove(QDir(guide).filePath(QStringLiteral("images/quanxian.png"))));
        QCOMPARE(faults(guide), QStringList({"caozuorenyuan.html: broken link images/quanxian.png"}));
    }
};

QTEST_MAIN(TestHelpGuide)
#include "tst_helpguide.moc"
