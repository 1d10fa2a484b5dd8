// The embedded SQLite file: its connection, errors, types and statements, its FTS5 trigram
// index of serials, and rows read through SQLite's own C API.

#include "dialect.h"
#include "rowstore.h"
#include "sql.h"

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <sqlite3.h>

namespace {

// SQLite's primary result codes of the faults a clerk can meet.
bool isDatabaseFault(int code)
{
    switch (code & 0xFF) {  // an extended code carries the primary one in its low byte
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_READONLY:
    case SQLITE_IOERR:
    case SQLITE_CORRUPT:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_NOTADB:
        return true;
    default:
        return false;
    }
}

// The clerk's text for a failure SQLite reports with result code `code` and its own
// `text`: for a busy or locked, read-only, full, damaged or unreadable database a Chinese
// explanation with SQLite's text after it for the record; otherwise SQLite's text alone.
QString errorText(int code, const QString &text)
{
    QString explanation;
    switch (code & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        explanation = QStringLiteral("数据库正忙：另一个程序正在写入数据库。请稍候片刻再试一次。");
        break;
    case SQLITE_READONLY:
        explanation = QStringLiteral("数据库文件是只读的，无法保存。请检查数据库文件及其文件夹的写入权限。");
        break;
    case SQLITE_FULL:
        explanation = QStringLiteral("磁盘已满，无法保存。请腾出磁盘空间后再试一次。");
        break;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        explanation = QStringLiteral("数据库文件已损坏，无法读写。请从备份恢复数据库。");
        break;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        explanation = QStringLiteral("读写数据库文件时出错。请检查磁盘和数据库文件是否可用。");
        break;
    default:
        return text.isEmpty() ? QStringLiteral("数据库操作失败") : text;
    }
    return text.isEmpty() ? explanation : QStringLiteral("%1\n（%2）").arg(explanation, text);
}

SqlError sqliteError(int code, const QString &text)
{
    return SqlError(errorText(code, text), isDatabaseFault(code) ? SqlError::Kind::Database : SqlError::Kind::Statement,
                    code ? QString::number(code) : QString());
}

sqlite3 *handleOf(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw SqlError(QStringLiteral("数据库连接不可用"));
    return *static_cast<sqlite3 *const *>(handle.constData());
}

SqlError lastError(sqlite3 *db) { return sqliteError(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db))); }

using PreparedStatement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)>;

// Binds `values` to the "?" of `prepared` in order.
void bind(sqlite3 *db, sqlite3_stmt *prepared, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &value = values.at(i);
        int result = SQLITE_OK;
        if (value.isNull()) {
            result = sqlite3_bind_null(prepared, i + 1);
        } else if (value.typeId() == QMetaType::Double) {
            result = sqlite3_bind_double(prepared, i + 1, value.toDouble());
        } else if (value.typeId() == QMetaType::QByteArray) {
            const QByteArray bytes = value.toByteArray();
            result = sqlite3_bind_blob(prepared, i + 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        } else if (value.canConvert<qlonglong>() && value.typeId() != QMetaType::QString) {
            result = sqlite3_bind_int64(prepared, i + 1, value.toLongLong());
        } else {
            const QByteArray utf8 = value.toString().toUtf8();
            result = sqlite3_bind_text(prepared, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        }
        if (result != SQLITE_OK)
            throw lastError(db);
    }
}

PreparedStatement prepare(sqlite3 *db, const QString &statement, const QVariantList &values)
{
    sqlite3_stmt *prepared = nullptr;
    const QByteArray text = statement.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &prepared, nullptr) != SQLITE_OK)
        throw lastError(db);
    PreparedStatement owned(prepared, sqlite3_finalize);
    bind(db, prepared, values);
    return owned;
}

QStringList columnNames(sqlite3_stmt *rows)
{
    QStringList names;
    for (int i = 0; i < sqlite3_column_count(rows); ++i)
        names << QString::fromUtf8(sqlite3_column_name(rows, i));
    return names;
}

class SqliteRows : public RowSource {
public:
    SqliteRows(sqlite3 *db, PreparedStatement prepared)
        : m_db(db), m_prepared(std::move(prepared)), m_fields(columnNames(m_prepared.get()))
    {
    }

    QStringList fields() const override { return m_fields; }

    bool next() override
    {
        const int result = sqlite3_step(m_prepared.get());
        if (result == SQLITE_ROW)
            return true;
        if (result != SQLITE_DONE)
            throw lastError(m_db);
        return false;
    }

    QVariant value(int field) const override
    {
        sqlite3_stmt *rows = m_prepared.get();
        switch (sqlite3_column_type(rows, field)) {
        case SQLITE_INTEGER:
            return qlonglong(sqlite3_column_int64(rows, field));
        case SQLITE_FLOAT:
            return sqlite3_column_double(rows, field);
        case SQLITE_TEXT:
            return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(rows, field)),
                                     sqlite3_column_bytes(rows, field));
        case SQLITE_BLOB:
            return QByteArray(static_cast<const char *>(sqlite3_column_blob(rows, field)),
                              sqlite3_column_bytes(rows, field));
        default:
            return QVariant(QMetaType::fromType<QString>());
        }
    }

    qint64 integer(int field) const override { return sqlite3_column_int64(m_prepared.get(), field); }

private:
    sqlite3 *m_db;
    PreparedStatement m_prepared;
    QStringList m_fields;
};

class SqliteBulkStatement : public BulkStatement {
public:
    SqliteBulkStatement(sqlite3 *db, const QString &statement) : m_db(db), m_prepared(prepare(db, statement, {})) {}

    void exec(const QVariantList &values) override
    {
        sqlite3_stmt *statement = m_prepared.get();
        bind(m_db, statement, values);
        const int result = sqlite3_step(statement);
        if (result != SQLITE_DONE && result != SQLITE_ROW) {
            const SqlError error = lastError(m_db);
            sqlite3_reset(statement);
            throw error;
        }
        sqlite3_reset(statement);
    }

    void finish() override {}

private:
    sqlite3 *m_db;
    PreparedStatement m_prepared;
};

// From this many rows found on, a search of the substring index reads the rows in the
// statement's order from another index instead of sorting them all.
constexpr int ManyFound = 5000;

// The text as an FTS5 phrase: its characters in this order, quotes doubled.
QString phrase(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString likeAny(const SubstringIndex &index)
{
    QStringList terms;
    for (const QString &column : index.columns)
        terms << QStringLiteral("%1 like ? escape '\\'").arg(column);
    return QLatin1Char('(') + terms.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

QString triggerStatement(const QString &name)
{
    return Sql::text(Sql::scalar(QStringLiteral("select sql from sqlite_master where type = 'trigger' and name = ?"), {name}));
}

// Runs `work` with the trigger `name` set aside, in the caller's transaction (a rollback
// brings the trigger back as well).
void withoutTrigger(const QString &name, const std::function<void()> &work)
{
    const QString trigger = triggerStatement(name);
    Sql::exec(QStringLiteral("drop trigger \"%1\"").arg(name));
    try {
        work();
    } catch (...) {
        try {
            Sql::exec(trigger);
        } catch (const SqlError &) {
            // The caller's rollback brings the trigger back as well.
        }
        throw;
    }
    Sql::exec(trigger);
}

class SqliteDialect : public Dialect {
public:
    Engine engine() const override { return Engine::SQLite; }

    QSqlDatabase addConnection(const ConnectionSettings &settings, const QString &name) const override
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        // mode=rw: a missing file fails instead of being created.
        db.setDatabaseName(QStringLiteral("file:%1?mode=rw")
                               .arg(QString::fromLatin1(
                                   QUrl::toPercentEncoding(QFileInfo(settings.path).absoluteFilePath(), "/"))));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
        return db;
    }

    void prepareSession(QSqlDatabase db) const override
    {
        QSqlQuery(db).exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
        // A batch of new records writes into some twenty indexes of 流水记录; in SQLite's
        // default cache of 2 MiB their pages are written out and read back while the batch
        // runs. 32 MiB hold them (an import of 50,000 rows takes a fifth less time).
        QSqlQuery(db).exec(QStringLiteral("PRAGMA cache_size = -32768"));
    }

    bool needsPassword(const ConnectionSettings &) const override { return false; }
    void endSession() const override {}
    bool isConnectionLost(const QSqlDatabase &) const override { return false; }
    QString beginStatement() const override { return QStringLiteral("BEGIN IMMEDIATE"); }
    bool hasFailedTransaction(const QSqlDatabase &) const override { return false; }

    SqlError error(const QSqlError &error) const override
    {
        bool ok = false;
        const int code = error.nativeErrorCode().toInt(&ok);
        return sqliteError(ok ? code : 0, error.databaseText().isEmpty() ? error.text() : error.databaseText());
    }

    // A number another program stored first under a unique key. A lock is not: the busy
    // timeout has waited for it already.
    bool isContention(const SqlError &error) const override
    {
        bool ok = false;
        const int code = error.code().toInt(&ok);
        return ok && (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY);
    }

    bool isBusy(const SqlError &error) const override
    {
        bool ok = false;
        const int code = error.code().toInt(&ok) & 0xFF;
        return ok && (code == SQLITE_BUSY || code == SQLITE_LOCKED);
    }

    // BEGIN IMMEDIATE already holds the file's write lock for the whole transaction.
    QString numberingLock() const override { return QString(); }

    QString columnType(ColumnType type, const QString &quotedName) const override
    {
        switch (type) {
        case ColumnType::Text:
        case ColumnType::Date:
            return QStringLiteral("TEXT");
        case ColumnType::Money:
        case ColumnType::Sequence:
            return QStringLiteral("REAL NOT NULL DEFAULT 0");
        case ColumnType::YesNo:
            return QStringLiteral("INTEGER NOT NULL DEFAULT 0 CHECK (%1 IN (0, 1))").arg(quotedName);
        case ColumnType::Counter:
            return QStringLiteral("INTEGER NOT NULL DEFAULT 0");
        case ColumnType::Identity:
            return QStringLiteral("INTEGER PRIMARY KEY");
        }
        return QStringLiteral("TEXT");
    }

    QString tableOptions() const override { return QStringLiteral(" STRICT"); }

    // The program never gathers statistics on a file, so that its plans stay the same.
    void afterBulkLoad(const QSqlDatabase &) const override {}

    QString tableListStatement() const override { return QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"); }

    int version(const QSqlDatabase &db) const override
    {
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
            return -1;
        return query.value(0).toInt();
    }

    QStringList setVersion(int version) const override
    {
        return {QStringLiteral("PRAGMA user_version = %1").arg(version)};
    }

    // An INTEGER PRIMARY KEY goes on after the largest value by itself.
    QStringList continueIdentity(const QString &, const QString &) const override { return {}; }

    QString contains(const QString &expression) const override
    {
        return QStringLiteral("%1 like ? escape '\\'").arg(expression);
    }
    QString holdsText(const QString &expression) const override { return QStringLiteral("instr(%1, ?) > 0").arg(expression); }
    // A table is read in rowid order, the order its rows were added in.
    QString inTableOrder(const QString &) const override { return QString(); }
    QString offsetOnly() const override { return QStringLiteral(" LIMIT -1 OFFSET ?"); }
    QString unindexed(const QString &column) const override { return QLatin1Char('+') + column; }

    QString numberText(const QString &field) const override
    {
        return QStringLiteral("CASE WHEN typeof(%1) IN ('integer', 'real') THEN printf('%.15g', %1) ELSE %1 END").arg(field);
    }
    QString isDate(const QString &field) const override
    {
        return QStringLiteral("%1 GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*'").arg(field);
    }
    QString isoDateText(const QString &field) const override { return field; }
    QString weekday(const QString &field) const override
    {
        // strftime counts the days of the week from Sunday as 0.
        return QStringLiteral("(CAST(strftime('%w', %1) AS INTEGER) + 6) % 7 + 1").arg(field);
    }

    Condition holdsPiece(const SubstringIndex &index, const QString &text) const override
    {
        const QString pattern = Sql::containsPattern(text);
        const QVariantList patterns(index.columns.size(), pattern);
        // The trigram index finds pieces of three characters or more.
        if (text.toUcs4().size() < 3)
            return {likeAny(index), patterns};
        // It finds every row holding the text's three-character pieces in that order; the
        // LIKE then keeps exactly the rows a plain substring test keeps.
        const QString found = QStringLiteral("select rowid from %1 where %1 match ?").arg(index.name);
        // A few rows found are looked up one by one. Many (a common piece of a serial) are
        // tested instead against the rows of the index the statement reads in its order
        // (+key: not looked up one by one), so that the first page needs only as many of
        // that index's rows as it takes to find its own.
        const bool many = Sql::scalar(QStringLiteral("select count(*) from (%1 limit ?)").arg(found),
                                      {phrase(text), ManyFound})
                              .toInt()
                          >= ManyFound;
        return {QStringLiteral("%1%2 in (%3) and %4").arg(many ? QStringLiteral("+") : QString(), index.key, found, likeAny(index)),
                QVariantList{phrase(text)} + patterns};
    }

    void insertMany(const SubstringIndex &index, const std::function<void()> &insertRows) const override
    {
        // New rows get keys above the largest one so far.
        const qint64 lastBefore =
            Sql::scalar(QStringLiteral("select coalesce(max(%1), 0) from %2").arg(index.key, index.table)).toLongLong();
        // With any trigger on its inserts, SQLite keeps a statement journal for every insert:
        // a copy of each table and index page the row changes, which doubles the cost of a
        // row. The insert trigger is set aside and the rows indexed in one statement after.
        withoutTrigger(index.name + QStringLiteral("_新增"), [&] {
            insertRows();
            const QString columns = index.columns.join(QStringLiteral(", "));
            Sql::exec(QStringLiteral("insert into %1(rowid, %2) select %3, %2 from %4 where %3 > ?")
                          .arg(index.name, columns, index.key, index.table),
                      {lastBefore});
        });
    }

    void deleteAll(const SubstringIndex &index) const override
    {
        // The delete trigger would take each row out of the index one at a time, minutes
        // for a million records; set aside, the table is emptied in one step and the index
        // with it.
        withoutTrigger(index.name + QStringLiteral("_删除"), [&] {
            Sql::exec(QStringLiteral("delete from %1").arg(index.table));
            Sql::exec(QStringLiteral("insert into %1(%1) values ('delete-all')").arg(index.name));
        });
    }

    void readRows(const QString &statement, const QVariantList &values, RowBuilder &rows) const override
    {
        sqlite3 *db = handleOf(Sql::connection());
        const PreparedStatement prepared = prepare(db, statement, values);
        sqlite3_stmt *step = prepared.get();
        const int fields = sqlite3_column_count(step);
        rows.setFields(columnNames(step));
        int result;
        while ((result = sqlite3_step(step)) == SQLITE_ROW) {
            rows.beginRow();
            for (int i = 0; i < fields; ++i) {
                switch (sqlite3_column_type(step, i)) {
                case SQLITE_INTEGER:
                    rows.addInteger(sqlite3_column_int64(step, i));
                    break;
                case SQLITE_FLOAT:
                    rows.addReal(sqlite3_column_double(step, i));
                    break;
                case SQLITE_TEXT:
                    rows.addText(reinterpret_cast<const char *>(sqlite3_column_text(step, i)), sqlite3_column_bytes(step, i));
                    break;
                case SQLITE_BLOB:
                    rows.addBlob(sqlite3_column_blob(step, i), sqlite3_column_bytes(step, i));
                    break;
                default:
                    rows.addNull();
                }
            }
        }
        if (result != SQLITE_DONE)
            throw lastError(db);
    }

    std::unique_ptr<RowSource> openRows(const QString &statement, const QVariantList &values) const override
    {
        sqlite3 *db = handleOf(Sql::connection());
        return std::make_unique<SqliteRows>(db, prepare(db, statement, values));
    }

    // A file database does not know who else has it open.
    void signIn(QSqlDatabase, const QString &) const override {}
    QList<DeskSession> desks(const QSqlDatabase &) const override { return {}; }

    // SQLite sends no notices of written rows: the lists of a file database refresh when asked.
    std::unique_ptr<NoticeConnection> listen(const QSqlDatabase &) const override { return nullptr; }

    std::unique_ptr<BulkStatement> prepareBulk(const QSqlDatabase &db, const QString &statement) const override
    {
        return std::make_unique<SqliteBulkStatement>(handleOf(db), statement);
    }
};

} // namespace

const Dialect &sqliteDialect()
{
    static const SqliteDialect dialect;
    return dialect;
}
