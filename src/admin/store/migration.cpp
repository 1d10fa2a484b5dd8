#include "migration.h"

#include "core/dm1frm.h"
#include "core/schema.h"
#include "core/tables.h"
#include "sql/dialect.h"
#include "sql/rowstore.h"
#include "sql/sql.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Migration {
namespace {

using Tables::Column;
using Tables::Table;

// Rows written by one statement: many, for speed, within the bound values either engine
// takes in one statement (SQLite at most 32,766).
constexpr int RowsPerInsert = 1000;
constexpr int MostValues = 32766;
// The server keeps money as numeric(12,2): at most 10 digits before the point.
constexpr double MostFen = 1e12;

const QString Unchanged = QStringLiteral("迁移已停止，目标数据库没有改动。");

QString quoted(const QString &name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

// The column a row is known by: the table's natural key or its identity. The scratch tables
// and the permissions have none.
const Column *keyOf(const Table &table)
{
    for (const Column &column : table.columns) {
        if (column.unique || column.type == ColumnType::Identity)
            return &column;
    }
    return nullptr;
}

QString columnList(const Table &table)
{
    QStringList names;
    for (const Column &column : table.columns)
        names << quoted(column.name);
    return names.join(QStringLiteral(", "));
}

// Every row of `table`, in the same order on either engine: by its key, or by all its
// values where it has none (texts compare byte by byte on both, nulls first as SQLite
// puts them).
QString orderedRows(const Table &table)
{
    QStringList order;
    if (const Column *key = keyOf(table)) {
        order << quoted(key->name);
    } else {
        for (const Column &column : table.columns)
            order << quoted(column.name) + QStringLiteral(" NULLS FIRST");
    }
    return QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
        .arg(columnList(table), quoted(table.name), order.join(QStringLiteral(", ")));
}

QString insertStatement(const Table &table, int rows)
{
    const QString row = QLatin1Char('(') + QStringList(table.columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))
                        + QLatin1Char(')');
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(quoted(table.name), columnList(table), QStringList(rows, row).join(QStringLiteral(", ")));
}

bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Int:
        return true;
    default:
        return false;
    }
}

// A whole number as either engine keeps it: an integer, or a real without a fraction (the
// permissions' numbers on SQLite).
bool isWhole(const QVariant &value, qint64 *whole)
{
    if (!isNumber(value))
        return false;
    const double number = value.toDouble();
    if (value.typeId() == QMetaType::Double && (number != std::trunc(number) || std::fabs(number) > 9e15))
        return false;
    *whole = value.toLongLong();
    return true;
}

bool isIsoDate(const QString &text)
{
    if (text.size() != 10 || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-'))
        return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return false;
    }
    const QStringView view(text);
    return QDate(view.left(4).toInt(), view.mid(5, 2).toInt(), view.mid(8, 2).toInt()).isValid();
}

// The value to write for `value`, read from a column of `type`, such that either engine keeps
// it as the program shows it; a null value when it does not fit, with the reason in `why`.
// Money is whole fen (as the price boxes take it) within numeric(12,2); a date is
// yyyy-MM-dd; yes/no is 0 or 1; the whole numbers fit the server's integer.
QVariant fitted(ColumnType type, const QVariant &value, QString *why)
{
    if (value.isNull())
        return value;
    qint64 whole = 0;
    switch (type) {
    case ColumnType::Text:
        return value;
    case ColumnType::Date:
        if (value.typeId() == QMetaType::QString && isIsoDate(value.toString()))
            return value;
        *why = QStringLiteral("不是“年-月-日”格式的日期");
        return {};
    case ColumnType::Money: {
        const double fen = value.toDouble() * 100.0;
        const double rounded = std::round(fen);
        if (!isNumber(value) || !std::isfinite(fen)) {
            *why = QStringLiteral("不是金额");
        } else if (std::fabs(rounded) >= MostFen) {
            *why = QStringLiteral("超出了金额的范围（整数部分最多 10 位）");
        } else if (std::fabs(fen - rounded) > 1e-6) {
            *why = QStringLiteral("不是整分的金额（最多 2 位小数）");
        } else {
            return rounded / 100.0;
        }
        return {};
    }
    case ColumnType::YesNo:
        if (isWhole(value, &whole) && (whole == 0 || whole == 1))
            return whole;
        *why = QStringLiteral("不是 0 或 1（否或是）");
        return {};
    case ColumnType::Sequence:
    case ColumnType::Counter:
        if (isWhole(value, &whole) && whole >= INT32_MIN && whole <= INT32_MAX)
            return whole;
        *why = QStringLiteral("不是整数，或超出了整数的范围");
        return {};
    case ColumnType::Identity:
        if (isWhole(value, &whole))
            return whole;
        *why = QStringLiteral("不是整数");
        return {};
    }
    return value;
}

// Adds a piece of a row's checksum text: its length, then its bytes.
void appendSized(QByteArray &row, const char *bytes, qsizetype size)
{
    const qint32 length = qint32(size);
    row.append(reinterpret_cast<const char *>(&length), sizeof length);
    row.append(bytes, size);
}

void appendText(QByteArray &row, const QString &text)
{
    appendSized(row, reinterpret_cast<const char *>(text.utf16()), text.size() * qsizetype(sizeof(char16_t)));
}

// A date as the text yyyy-MM-dd (as a file keeps it) would be added.
void appendDate(QByteArray &row, const QDate &date)
{
    char16_t text[10];
    const auto digits = [&text](int at, int count, int number) {
        for (int i = at + count - 1; i >= at; --i, number /= 10)
            text[i] = char16_t(u'0' + number % 10);
    };
    digits(0, 4, date.year());
    text[4] = u'-';
    digits(5, 2, date.month());
    text[7] = u'-';
    digits(8, 2, date.day());
    appendSized(row, reinterpret_cast<const char *>(text), sizeof text);
}

void appendWhole(QByteArray &row, qint64 number)
{
    appendSized(row, reinterpret_cast<const char *>(&number), sizeof number);
}

// Adds one value to a row's checksum text in one form, whichever engine and driver read it:
// as the program shows it (texts as they are, money in fen, dates as yyyy-MM-dd, whole
// numbers as numbers), each with its length so that no two rows run together, and a null
// apart from the empty text.
void appendShown(QByteArray &row, ColumnType type, const QVariant &value)
{
    if (value.isNull()) {
        row += 'N';
        return;
    }
    row += 'V';
    switch (type) {
    case ColumnType::Text:
        appendText(row, value.toString());
        break;
    case ColumnType::Date:
        if (value.typeId() == QMetaType::QDate)
            appendDate(row, value.toDate());
        else
            appendText(row, value.toString());
        break;
    case ColumnType::Money:
        appendWhole(row, std::llround(value.toDouble() * 100.0));
        break;
    case ColumnType::YesNo:
    case ColumnType::Sequence:
    case ColumnType::Counter:
    case ColumnType::Identity:
        appendWhole(row, value.toLongLong());
        break;
    }
}

// A table's rows and their checksum.
struct Digest {
    qint64 rows = 0;
    QByteArray checksum;
};

class DigestBuilder {
public:
    void addRow(const QByteArray &shown)
    {
        m_hash.addData(shown);
        ++m_rows;
    }
    qint64 rows() const { return m_rows; }
    Digest result() const { return {m_rows, m_hash.result()}; }

private:
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    qint64 m_rows = 0;
};

// The database the rows go to, on a connection of its own. What the migration wrote is
// rolled back unless it committed, and a file created for it removed.
class Target {
public:
    explicit Target(const ConnectionSettings &settings)
        : m_settings(settings), m_db(Dialect::of(settings.engine).addConnection(settings, ConnectionName))
    {
    }

    ~Target()
    {
        if (m_inTransaction)
            QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(ConnectionName);
        if (m_createdFile && !m_committed) {
            QFile::remove(m_settings.path);
            QFile::remove(m_settings.path + QStringLiteral("-journal"));
        }
    }

    Target(const Target &) = delete;
    Target &operator=(const Target &) = delete;

    // Opens the target, creating a file that is not there (an empty file is an empty SQLite
    // database). Refuses a database that holds any of the program's tables.
    void open()
    {
        const QString where = m_settings.description();
        if (m_settings.engine == Engine::SQLite && !QFileInfo::exists(m_settings.path)) {
            QDir().mkpath(QFileInfo(m_settings.path).absolutePath());
            QFile file(m_settings.path);
            if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                throw Refusal(QStringLiteral("无法建立迁移的目标%1。\n（%2）").arg(where, file.errorString()));
            m_createdFile = true;
        }
        if (!m_db.open())
            throw Refusal(QStringLiteral("无法打开迁移的目标%1。\n（%2）").arg(where, m_db.lastError().text()));
        if (Schema::version(m_db) < 0)
            throw Refusal(QStringLiteral("无法读取迁移的目标%1：它不是数据库，或已经损坏。\n（%2）")
                              .arg(where, m_db.lastError().text()));
        const QStringList present = dialect().tableNames(m_db);
        QStringList ours;
        for (const QString &table : Tables::names()) {
            if (present.contains(table))
                ours << table;
        }
        if (!ours.isEmpty()) {
            throw Refusal(QStringLiteral("%1 中已经有本系统的数据表（%2）。迁移只能写入没有本系统数据表的空数据库，"
                                         "目标数据库没有任何改动。")
                              .arg(where, ours.join(QStringLiteral("、"))));
        }
        dialect().prepareSession(m_db);
    }

    const Dialect &dialect() const { return Dialect::of(m_settings.engine); }
    QSqlDatabase db() const { return m_db; }

    void begin()
    {
        exec(dialect().beginStatement());
        m_inTransaction = true;
    }

    void commit()
    {
        exec(QStringLiteral("COMMIT"));
        m_inTransaction = false;
        m_committed = true;
    }

    void exec(const QString &statement)
    {
        QSqlQuery query(m_db);
        if (!query.exec(statement))
            fail(query.lastError());
    }

    std::unique_ptr<BulkStatement> prepare(const QString &statement)
    {
        try {
            return dialect().prepareBulk(m_db, statement);
        } catch (const SqlError &error) {
            fail(error);
        }
    }

    void run(BulkStatement &statement, const QVariantList &values)
    {
        try {
            statement.exec(values);
        } catch (const SqlError &error) {
            fail(error);
        }
    }

    void finish(BulkStatement &statement)
    {
        try {
            statement.finish();
        } catch (const SqlError &error) {
            fail(error);
        }
    }

    // Makes the tables, or their indexes, with Schema's `part`.
    void make(bool (*part)(QSqlDatabase, QString *))
    {
        QString error;
        if (!part(m_db, &error))
            throw SqlError(failedText(error));
    }

    [[noreturn]] void fail(const QSqlError &error) const { fail(dialect().error(error)); }

    [[noreturn]] void fail(const SqlError &error) const
    {
        throw SqlError(failedText(error.message()), error.kind(), error.code());
    }

private:
    static inline const QString ConnectionName = QStringLiteral("migration-target");

    QString failedText(const QString &reason) const
    {
        return QStringLiteral("写入%1 时出错，迁移已撤销，目标数据库没有改动。\n（%2）").arg(m_settings.description(), reason);
    }

    ConnectionSettings m_settings;
    QSqlDatabase m_db;
    bool m_createdFile = false;
    bool m_inTransaction = false;
    bool m_committed = false;
};

// Writes the rows of one table into the target, many to a statement.
class Writer {
public:
    Writer(Target &target, const Table &table)
        : m_target(target),
          m_table(table),
          m_rowsPerStatement(std::min(RowsPerInsert, MostValues / int(table.columns.size()))),
          m_full(target.prepare(insertStatement(table, m_rowsPerStatement)))
    {
        m_values.reserve(m_rowsPerStatement * table.columns.size());
    }

    void add(const QVariant &value)
    {
        m_values << value;
        if (m_values.size() == m_rowsPerStatement * m_table.columns.size())
            write(*m_full);
    }

    // Writes the rows that did not fill a statement, and waits until every row is written.
    void finish()
    {
        m_target.finish(*m_full);
        if (m_values.isEmpty())
            return;
        const std::unique_ptr<BulkStatement> last =
            m_target.prepare(insertStatement(m_table, int(m_values.size() / m_table.columns.size())));
        write(*last);
        m_target.finish(*last);
    }

private:
    void write(BulkStatement &statement)
    {
        m_target.run(statement, m_values);
        m_values.clear();
    }

    Target &m_target;
    const Table &m_table;
    int m_rowsPerStatement;
    std::unique_ptr<BulkStatement> m_full;
    QVariantList m_values;
};

// Which row a message names: by its key, or by its place in the table's order.
QString rowName(const Column *key, const QVariant &keyValue, qint64 place)
{
    if (key)
        return QStringLiteral("“%1”为“%2”的一行").arg(key->name, keyValue.toString());
    return QStringLiteral("第 %1 行").arg(place);
}

// Copies every row of `table` from the program's connection into the target, checking each
// value; returns the rows read with their checksum.
Digest copyTable(const Table &table, Target &target)
{
    const Column *key = keyOf(table);
    const int keyField = key ? int(key - table.columns.constData()) : -1;
    Writer writer(target, table);
    DigestBuilder digest;
    RowCursor rows(orderedRows(table));
    QVariant previousKey;
    QByteArray shown;
    while (rows.next()) {
        const QVariant keyValue = key ? rows.value(keyField) : QVariant();
        if (key && digest.rows() > 0 && keyValue == previousKey) {
            throw Refusal(QStringLiteral("数据表“%1”中有不止一行的“%2”是“%3”，而目标数据库中它不能重复。%4")
                              .arg(table.name, key->name, keyValue.toString(), Unchanged));
        }
        shown.resize(0);
        for (int field = 0; field < table.columns.size(); ++field) {
            const Column &column = table.columns.at(field);
            const QVariant value = rows.value(field);
            QString why;
            const QVariant written = fitted(column.type, value, &why);
            if (!why.isEmpty()) {
                throw Refusal(QStringLiteral("数据表“%1”%2的“%3”是“%4”，%5，目标数据库中存不下。%6")
                                  .arg(table.name, rowName(key, keyValue, digest.rows() + 1), column.name,
                                       value.toString(), why, Unchanged));
            }
            writer.add(written);
            appendShown(shown, column.type, value);
        }
        digest.addRow(shown);
        previousKey = keyValue;
    }
    writer.finish();
    return digest.result();
}

// The rows of `table` in the target, read back in the same order, with their checksum.
Digest digestOf(Target &target, const Table &table)
{
    QSqlQuery query(target.db());
    query.setForwardOnly(true);
    if (!query.exec(orderedRows(table)))
        target.fail(query.lastError());
    DigestBuilder digest;
    QByteArray shown;
    while (query.next()) {
        shown.resize(0);
        for (int field = 0; field < table.columns.size(); ++field)
            appendShown(shown, table.columns.at(field).type, query.value(field));
        digest.addRow(shown);
    }
    if (query.lastError().isValid())
        target.fail(query.lastError());
    return digest.result();
}

// Compares each table's rows in the target with those copied from the source.
QList<TableRows> compare(Target &target, const QList<Digest> &copied, const Progress &tell)
{
    QList<TableRows> tables;
    for (int i = 0; i < Tables::all().size(); ++i) {
        const Table &table = Tables::all().at(i);
        const Digest written = digestOf(target, table);
        if (written.rows != copied.at(i).rows) {
            throw SqlError(QStringLiteral("迁移后核对不一致：数据表“%1”在源数据库中有 %2 行，在目标数据库中有 %3 行。"
                                          "迁移已撤销，目标数据库没有改动。")
                               .arg(table.name)
                               .arg(copied.at(i).rows)
                               .arg(written.rows));
        }
        if (written.checksum != copied.at(i).checksum) {
            throw SqlError(QStringLiteral("迁移后核对不一致：数据表“%1”的 %2 行在目标数据库中的内容与源数据库不同。"
                                          "迁移已撤销，目标数据库没有改动。")
                               .arg(table.name)
                               .arg(written.rows));
        }
        tell(QStringLiteral("已核对 %1：%2 行，一致").arg(table.name).arg(written.rows));
        tables.append({table.name, written.rows});
    }
    return tables;
}

Progress orNothing(const Progress &progress)
{
    return progress ? progress : Progress([](const QString &) {});
}

QList<TableRows> copyInto(Target &target, const Progress &progress)
{
    const Progress tell = orNothing(progress);
    if (!DataModule::isOpen())
        throw Refusal(QStringLiteral("数据库未打开"));
    target.begin();
    target.make(Schema::createTables);
    // The schema gives a new database its administrator; the operators come from the source.
    target.exec(QStringLiteral("DELETE FROM 操作员"));
    QList<Digest> copied;
    for (const Table &table : Tables::all()) {
        copied << copyTable(table, target);
        tell(QStringLiteral("已复制 %1：%2 行").arg(table.name).arg(copied.last().rows));
        for (const Column &column : table.columns) {
            if (column.type == ColumnType::Identity) {
                for (const QString &statement : target.dialect().continueIdentity(table.name, column.name))
                    target.exec(statement);
            }
        }
    }
    tell(QStringLiteral("正在建立索引……"));
    target.make(Schema::createIndexes);
    tell(QStringLiteral("正在核对……"));
    const QList<TableRows> tables = compare(target, copied, tell);
    target.commit();
    tell(QStringLiteral("正在更新统计信息……"));
    target.dialect().afterBulkLoad(target.db());
    return tables;
}

// The source database opened as the program's connection for the while; an older SQLite
// file through an up-to-date copy of its own, so that the file stays as it was.
class OpenedSource {
public:
    OpenedSource(const ConnectionSettings &settings, const Progress &tell)
    {
        ConnectionSettings opened = settings;
        if (settings.engine == Engine::SQLite) {
            if (!QFileInfo(settings.path).isFile())
                throw Refusal(QStringLiteral("找不到迁移的源%1。").arg(settings.description()));
            const int version = olderVersion(settings);
            if (version >= 0) {
                tell(QStringLiteral("源数据库是旧版本（版本 %1），在它的副本上升级到版本 %2……")
                         .arg(version)
                         .arg(Schema::currentVersion()));
                opened = ConnectionSettings::file(upToDateCopy(settings.path));
            }
        }
        if (!DataModule::open(opened))
            throw Refusal(DataModule::failure());
    }

    ~OpenedSource() { DataModule::close(); }

    OpenedSource(const OpenedSource &) = delete;
    OpenedSource &operator=(const OpenedSource &) = delete;

private:
    // The version of the program's database file at `settings` when it is older than this
    // program's, else -1 (up to date, newer or none of the program's, which opening tells).
    static int olderVersion(const ConnectionSettings &settings)
    {
        const QString name = QStringLiteral("migration-source");
        int older = -1;
        {
            QSqlDatabase db = Dialect::of(settings.engine).addConnection(settings, name);
            if (db.open() && Schema::hasAllTables(db)) {
                const int version = Schema::version(db);
                if (version >= 0 && version < Schema::currentVersion())
                    older = version;
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return older;
    }

    // A copy of the file (with the journal a writer left, which SQLite then rolls back on the
    // copy as it would on the file) in a folder of its own, to be upgraded when opened.
    QString upToDateCopy(const QString &path)
    {
        if (!m_folder.isValid())
            throw Refusal(QStringLiteral("无法建立临时文件夹：%1").arg(m_folder.errorString()));
        const QString copy = m_folder.filePath(QStringLiteral("source.db"));
        const QString journal = path + QStringLiteral("-journal");
        if (!QFile::copy(path, copy)
            || (QFileInfo::exists(journal) && !QFile::copy(journal, copy + QStringLiteral("-journal"))))
            throw Refusal(QStringLiteral("无法复制源数据库文件 %1").arg(QDir::toNativeSeparators(path)));
        for (const QString &file : {copy, copy + QStringLiteral("-journal")}) {
            if (QFileInfo::exists(file))
                QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        }
        return copy;
    }

    QTemporaryDir m_folder;
};

} // namespace

QList<TableRows> copyOpenDatabase(const ConnectionSettings &target, const Progress &progress)
{
    Target into(target);
    into.open();
    return copyInto(into, progress);
}

QList<TableRows> migrate(const ConnectionSettings &source, const ConnectionSettings &target, const Progress &progress)
{
    const Progress tell = orNothing(progress);
    // The target is judged first: a refused one leaves the source unopened.
    Target into(target);
    into.open();
    const OpenedSource from(source, tell);
    return copyInto(into, tell);
}

QString summary(const ConnectionSettings &source, const ConnectionSettings &target, const QList<TableRows> &tables)
{
    QStringList lines{QStringLiteral("迁移完成：%1 → %2").arg(source.description(), target.description())};
    qint64 total = 0;
    for (const TableRows &table : tables) {
        lines << QStringLiteral("  %1：%2 行").arg(table.table).arg(table.rows);
        total += table.rows;
    }
    lines << QStringLiteral("共 %1 个数据表 %2 行，每个数据表的行数和内容都已核对一致。").arg(tables.size()).arg(total);
    return lines.join(QLatin1Char('\n'));
}

} // namespace Migration
