/*
 * Adds Chinese explanations to the known English failure reasons inside a message. explained walks
 * the table in order and replaces each English reason it finds with the Chinese text, followed by
 * the original in full-width brackets.
 */
#include "osreason.h"

namespace OsReason {
namespace {

struct Reason {
    const char *original;
    const char *chinese;
};

// The reasons of glibc's strerror that file operations meet, then SQLite's for its files.
const Reason reasons[] = {
    {"No space left on device", "磁盘空间已满"},
    {"Disk quota exceeded", "超出了磁盘配额"},
    {"Permission denied", "没有访问权限"},
    {"Operation not permitted", "不允许这样操作"},
    {"Read-only file system", "文件系统是只读的"},
    {"No such file or directory", "文件或文件夹不存在"},
    {"File exists", "文件已存在"},
    {"Is a directory", "这是一个文件夹"},
    {"Not a directory", "路径中的一项不是文件夹"},
    {"Directory not empty", "文件夹不是空的"},
    {"File name too long", "文件名太长"},
    {"File too large", "文件太大"},
    {"Too many open files", "打开的文件太多"},
    {"Device or resource busy", "设备或资源正忙"},
    {"Input/output error", "磁盘读写出错"},
    {"Invalid cross-device link", "不能在不同的磁盘之间移动"},
    {"Invalid argument", "参数无效"},
    {"database or disk is full", "数据库或磁盘已满"},
    {"unable to open database file", "无法打开数据库文件"},
    {"disk I/O error", "磁盘读写出错"},
    {"attempt to write a readonly database", "数据库是只读的"},
};

} // namespace

QString explained(const QString &text)
{
    QString result = text;
    for (const Reason &reason : reasons) {
        const QString original = QString::fromUtf8(reason.original);
        const QString both = QStringLiteral("%1（%2）").arg(QString::fromUtf8(reason.chinese), original);
        // Matching is literal and case-sensitive. The check is made per reason, so in a text that
        // holds one reason already explained and another one raw, only the raw one is replaced.
        if (!result.contains(original) || result.contains(both))
            continue;
        result.replace(original, both);
    }
    return result;
}

} // namespace OsReason
