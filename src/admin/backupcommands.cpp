/*
 * Binds four menu commands and the main window's exit hook to backup, restore, data initialisation
 * and migration. Each action confirms with the clerk through Prompt, runs the store operation
 * under a wait cursor, and reports the outcome in a message. The object is a QObject child of the
 * main window, which deletes it. m_proposedName carries the last chosen backup path into the next
 * save dialog, and it starts from today's date. A successful restore calls m_endProgram, which
 * exits the event loop unless setEndProgram replaced it.
 */
#include "backupcommands.h"

#include "admin/store/backupstore.h"
#include "admin/store/migration.h"
#include "base/osreason.h"
#include "core/dm1frm.h"
#include "widgets/generalerror.h"
#include "shell/mainfrm.h"
#include "widgets/prompt.h"
#include "sql/sql.h"

#include <QApplication>
#include <QDate>
#include <QDir>

namespace {

// Backup and restore both use this request; restore passes an empty name, so nothing is proposed.
Prompt::FileRequest backupFileRequest(const QString &fileName)
{
    Prompt::FileRequest request;
    request.types = {{QStringLiteral("BAK文件"), QStringLiteral("*.BAK")},
                     {QStringLiteral("所有文件"), QStringLiteral("*.*")}};
    request.fileName = fileName;
    // The file written is the chosen name with ".bak" appended, so a question about
    // replacing the chosen name would ask about another file.
    request.confirmOverwrite = false;
    return request;
}

// A failure's message, then the reason where there is one, with the system's reasons in Chinese.
QString withReason(const QString &message, const QString &reason)
{
    // An empty reason leaves the message unchanged. Otherwise the explained reason goes on a line
    // of its own below the message.
    return reason.isEmpty() ? message : message + QLatin1Char('\n') + OsReason::explained(reason);
}

// A copy of a large database takes a few seconds.
class WaitCursor {
public:
    // Override cursors stack, so each guard sets one cursor and restores exactly one. The
    // destructor still runs when the guarded call throws, as in initialise and migrate. Copying is
    // deleted so that one cursor is never restored twice.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace

BackupCommands *BackupCommands::install(TMAIN &mainWindow)
{
    auto *commands = new BackupCommands(mainWindow);
    // The lambdas capture the raw pointer. The object lives as long as the main window, because
    // the window is its QObject parent.
    mainWindow.setCommand(QStringLiteral("N3"), [commands] { commands->backup(); });
    mainWindow.setCommand(QStringLiteral("N12"), [commands] { commands->restore(); });
    mainWindow.setCommand(QStringLiteral("N4"), [commands] { commands->initialise(); });
    mainWindow.setCommand(QStringLiteral("N40"), [commands] { commands->migrate(); });
    mainWindow.setExitHook([commands] { commands->backUpAtExit(); });
    return commands;
}

BackupCommands::BackupCommands(TMAIN &mainWindow)
    : QObject(&mainWindow),
      m_mainWindow(mainWindow),
      m_proposedName(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))),
      m_endProgram([] { QCoreApplication::exit(0); })
{
}

void BackupCommands::setEndProgram(std::function<void()> endProgram) { m_endProgram = std::move(endProgram); }

void BackupCommands::backup()
{
    const auto choice = Prompt::saveFile(&m_mainWindow, backupFileRequest(m_proposedName));
    if (!choice || choice->path.isEmpty())
        return;
    // The path is remembered before the result is known, so after a failed try the dialog proposes
    // the same path again.
    m_proposedName = choice->path;
    QString error;
    bool saved = false;
    {
        // The block ends before the message appears, so the message box shows with the normal
        // cursor.
        WaitCursor wait;
        saved = BackupStore::backupTo(BackupStore::manualBackupFile(choice->path), &error);
    }
    if (saved)
        Prompt::message(&m_mainWindow, QStringLiteral("备份数据成功！"), QStringLiteral("提示"),
                        Prompt::Icon::Information);
    else
        Prompt::message(&m_mainWindow, withReason(QStringLiteral("备份数据失败，请重试！!"), error),
                        QStringLiteral("错误"), Prompt::Icon::Error);
}

void BackupCommands::restore()
{
    // Only an Ok answer goes on to the file dialog; any other answer returns with nothing changed.
    if (Prompt::message(&m_mainWindow, QStringLiteral("数据库恢复将要覆盖原来数据库中所有的数据，继续吗？"),
                        QStringLiteral("数据恢复"), Prompt::Icon::Question, Prompt::Buttons::OkCancel)
        != Prompt::Answer::Ok)
        return;
    const auto choice = Prompt::openFile(&m_mainWindow, backupFileRequest(QString()));
    if (!choice || choice->path.isEmpty())
        return;
    BackupStore::RestoreResult result;
    {
        WaitCursor wait;
        result = BackupStore::restoreFrom(choice->path, QDateTime::currentDateTime());
    }
    switch (result.outcome) {
    case BackupStore::RestoreResult::Outcome::Restored:
        Prompt::message(&m_mainWindow,
                        QStringLiteral("恢复数据成功！请重新启动软件！\n恢复前的数据库已另存为：%1")
                            .arg(QDir::toNativeSeparators(result.safetyCopy)),
                        QStringLiteral("提示"), Prompt::Icon::Information);
        // Prompt::message returns the clerk's answer, so the program ends only after the success
        // message has been closed.
        m_endProgram();
        break;
    case BackupStore::RestoreResult::Outcome::NotOurs:
        Prompt::message(&m_mainWindow, QStringLiteral("所选文件不是本系统的数据库备份，数据库没有任何改动！"),
                        QStringLiteral("错误"), Prompt::Icon::Error);
        break;
    // For this outcome, result.error holds the text placed into the message rather than a failure
    // reason.
    case BackupStore::RestoreResult::Outcome::Newer:
        Prompt::message(&m_mainWindow,
                        QStringLiteral("所选备份是较新版本的程序建立的（%1），本程序不能恢复它，数据库没有任何改动！"
                                       "\n请使用新版本的程序。")
                            .arg(result.error),
                        QStringLiteral("错误"), Prompt::Icon::Error);
        break;
    case BackupStore::RestoreResult::Outcome::Failed:
        // The reason, where there is one, tells the clerk what to do before the next try.
        Prompt::message(&m_mainWindow, withReason(QStringLiteral("恢复数据失败，请重试！!"), result.error),
                        QStringLiteral("错误"), Prompt::Icon::Error);
        break;
    }
}

void BackupCommands::initialise()
{
    if (Prompt::message(&m_mainWindow,
                        QStringLiteral("确实进行数据初始化？该操作将清空数据库的全部内容，该操作不可恢复！请谨慎操作！"),
                        QStringLiteral("数据初始化"), Prompt::Icon::Question, Prompt::Buttons::OkCancel)
        != Prompt::Answer::Ok)
        return;
    // The wait cursor lives inside the try block, so it is restored before GeneralError shows a
    // failure.
    try {
        WaitCursor wait;
        BackupStore::initialise();
    } catch (const Failure &error) {
        GeneralError::show(&m_mainWindow, error.message());
        return;
    }
    // This message appears only when initialise threw no Failure.
    Prompt::message(&m_mainWindow, QStringLiteral("初始化成功！"), QStringLiteral("提示"), Prompt::Icon::Information);
}

void BackupCommands::migrate()
{
    const std::optional<QString> typed =
        Prompt::input(&m_mainWindow, QStringLiteral("数据迁移"),
                      QStringLiteral("把当前数据库的全部数据复制到（数据库文件的路径，"
                                     "或服务器地址 postgresql://用户@主机:端口/数据库名）："));
    // A cancelled dialog or blank input returns silently. The text is trimmed the same way in
    // every later use.
    if (!typed || typed->trimmed().isEmpty())
        return;
    const std::optional<ConnectionSettings> target = ConnectionSettings::fromText(typed->trimmed());
    if (!target) {
        Prompt::message(&m_mainWindow, QStringLiteral("无法识别的数据库地址：%1").arg(typed->trimmed()),
                        QStringLiteral("错误"), Prompt::Icon::Error);
        return;
    }
    // The source settings feed only the confirmation text and the summary; the copy itself reads
    // from the open connection.
    const ConnectionSettings source = DataModule::opened();
    if (Prompt::message(&m_mainWindow,
                        QStringLiteral("将把%1 的全部数据复制到%2。\n目标中不能有本系统的数据表；"
                                       "当前数据库不会改动。继续吗？")
                            .arg(source.description(), target->description()),
                        QStringLiteral("数据迁移"), Prompt::Icon::Question, Prompt::Buttons::OkCancel)
        != Prompt::Answer::Ok)
        return;
    QList<Migration::TableRows> tables;
    try {
        WaitCursor wait;
        // The list returned is handed to Migration::summary for the closing message.
        tables = Migration::copyOpenDatabase(*target);
    } catch (const Failure &failure) {
        Prompt::message(&m_mainWindow, withReason(QStringLiteral("数据迁移失败！"), failure.message()),
                        QStringLiteral("错误"), Prompt::Icon::Error);
        return;
    }
    Prompt::message(&m_mainWindow, Migration::summary(source, *target, tables), QStringLiteral("提示"),
                    Prompt::Icon::Information);
}

void BackupCommands::backUpAtExit()
{
    QString error;
    bool saved = false;
    {
        WaitCursor wait;
        // The automatic backup is tied to today's date. When it fails, the clerk is not offered a
        // manual copy.
        saved = BackupStore::backupForDay(QDate::currentDate(), &error);
    }
    if (!saved) {
        Prompt::message(&m_mainWindow, withReason(QStringLiteral("备份数据失败，请重试！"), error),
                        QStringLiteral("错误"), Prompt::Icon::Error);
        return;
    }
    // Ok clicks the N3 item, which runs backup() through the command installed above, so the clerk
    // chooses a file for a second copy.
    if (Prompt::message(&m_mainWindow,
                        QStringLiteral("退出系统前软件已经自动进行数据备份！备份文件名称为当前日期，"
                                       "备份文件存放地址为软件安装目录下的“backup”文件夹下。"
                                       "您还需要再次手动备份，以便保留备份文件副本吗？"
                                       "点击“确定”再次进行备份，点击“取消”不再次备份！"),
                        QStringLiteral("提示"), Prompt::Icon::Question, Prompt::Buttons::OkCancel)
        == Prompt::Answer::Ok)
        m_mainWindow.clickItem(QStringLiteral("N3"));
}
