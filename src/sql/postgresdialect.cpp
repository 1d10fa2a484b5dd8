// A PostgreSQL server shared by several desks: its connection, errors by SQLSTATE, types
// and statements, pg_trgm indexes for the serial search, and rows read through libpq. The
// program's statements go through Qt's QPSQL driver; lists are read with libpq on the same
// connection, and long reads stream on reading connections of their own.

#include "dialect.h"
#include "rowstore.h"
#include "sql.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>
#include <QUrl>

#include <libpq-fe.h>
#include <algorithm>
#include <optional>
#include <vector>

namespace {

// The advisory lock that numbering transactions take, the same on every desk.
constexpr qint64 NumberingLockKey = 0x4252'4E56'0001;

// The type oids of the values the program reads (PostgreSQL's catalog pg_type).
enum TypeOid : Oid {
    BoolOid = 16,
    ByteaOid = 17,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    OidOid = 26,
    Float4Oid = 700,
    Float8Oid = 701,
    NumericOid = 1700,
};

struct Explanation {
    const char *codePrefix;  // an SQLSTATE or its class
    const char *text;
};

// The faults a clerk can meet, in the order they are looked for: a full code before its class.
const Explanation explanations[] = {
    {"23505", "其他服务台同时保存了编号或串码相同的数据，本次操作没有保存。请稍候片刻再试一次。"},
    {"40001", "其他服务台正在修改同样的数据，本次操作没有保存。请稍候片刻再试一次。"},
    {"40P01", "其他服务台正在修改同样的数据，本次操作没有保存。请稍候片刻再试一次。"},
    {"55P03", "其他服务台正在修改同样的数据，等待超时，本次操作没有保存。请稍候片刻再试一次。"},
    {"57014", "数据库服务器处理超时，本次操作没有保存。请稍候片刻再试一次。"},
    {"57P", "数据库服务器已停止服务或正在重新启动，本次操作没有保存。请稍候片刻再试一次。"},
    {"08", "与数据库服务器的连接已中断，本次操作没有保存。请检查网络和服务器，程序会在下次保存时重新连接。"},
    {"53", "数据库服务器的磁盘或内存不足，无法保存。请联系数据库管理员。"},
    {"28", "数据库服务器拒绝了登录：用户名或密码不正确。"},
    {"3D000", "数据库服务器上没有这个数据库。"},
    {"42501", "数据库用户没有读写本系统数据表的权限。请联系数据库管理员。"},
    {"25006", "数据库处于只读状态，无法保存。请联系数据库管理员。"},
    {"XX", "数据库服务器报告数据已损坏。请联系数据库管理员。"},
};

const char *explanationOf(const QString &code)
{
    for (const Explanation &explanation : explanations) {
        if (code.startsWith(QLatin1String(explanation.codePrefix)))
            return explanation.text;
    }
    return nullptr;
}

PGconn *handleOf(const QSqlDatabase &db)
{
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0)
        return nullptr;
    return *static_cast<PGconn *const *>(handle.constData());
}

PGconn *programConnection()
{
    PGconn *conn = handleOf(Sql::connection());
    if (!conn)
        throw SqlError(QStringLiteral("数据库连接不可用"), SqlError::Kind::Database);
    return conn;
}

// The server's text without libpq's "ERROR:  ", and without where in a statement or a
// function it arose, which tells a clerk nothing.
QString serverText(const char *message)
{
    QString text = QString::fromUtf8(message);
    for (const char *marker : {"\nCONTEXT:", "\nLINE ", "\nQUERY:"}) {
        const qsizetype at = text.indexOf(QLatin1String(marker));
        if (at >= 0)
            text.truncate(at);
    }
    text = text.trimmed();
    for (const char *prefix : {"ERROR:", "FATAL:"}) {
        if (text.startsWith(QLatin1String(prefix)))
            text = text.mid(int(qstrlen(prefix))).trimmed();
    }
    return text;
}

SqlError serverError(const QString &code, const QString &text, bool connectionLost)
{
    const QString effective = connectionLost && code.isEmpty() ? QStringLiteral("08006") : code;
    if (const char *explanation = explanationOf(effective)) {
        const QString shown = QString::fromUtf8(explanation);
        return SqlError(text.isEmpty() ? shown : QStringLiteral("%1\n（%2）").arg(shown, text), SqlError::Kind::Database,
                        effective);
    }
    return SqlError(text.isEmpty() ? QStringLiteral("数据库操作失败") : text, SqlError::Kind::Statement, effective);
}

SqlError resultError(PGconn *conn, const PGresult *result)
{
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const char *message = result ? PQresultErrorMessage(result) : PQerrorMessage(conn);
    if (!message || !*message)
        message = PQerrorMessage(conn);
    return serverError(QString::fromLatin1(state ? state : ""), serverText(message), PQstatus(conn) == CONNECTION_BAD);
}

using Result = std::unique_ptr<PGresult, void (*)(PGresult *)>;

// The statement with its "?" numbered as the server expects them ($1, $2, ...); a "?" in
// a quoted text or name, or in a comment, stays.
QByteArray numbered(const QString &statement)
{
    QString out;
    out.reserve(statement.size() + 16);
    int next = 1;
    QChar quote;
    for (qsizetype i = 0; i < statement.size(); ++i) {
        const QChar c = statement.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('-') && statement.mid(i, 2) == QLatin1String("--")) {
            const qsizetype end = statement.indexOf(QLatin1Char('\n'), i);
            const qsizetype stop = end < 0 ? statement.size() : end;
            out += statement.mid(i, stop - i);
            i = stop - 1;
            continue;
        } else if (c == QLatin1Char('?')) {
            out += QLatin1Char('$') + QString::number(next++);
            continue;
        }
        out += c;
    }
    return out.toUtf8();
}

// Values bound as the server reads them: texts in UTF-8, blobs as bytes, null as null.
class Parameters {
public:
    explicit Parameters(const QVariantList &values)
    {
        m_bytes.reserve(size_t(values.size()));
        for (const QVariant &value : values) {
            if (value.isNull()) {
                m_bytes.emplace_back();
                m_isNull.push_back(true);
                m_formats.push_back(0);
                continue;
            }
            m_isNull.push_back(false);
            switch (value.typeId()) {
            case QMetaType::QByteArray:
                m_bytes.push_back(value.toByteArray());
                m_formats.push_back(1);
                continue;
            case QMetaType::Double:
                m_bytes.push_back(QByteArray::number(value.toDouble(), 'g', 17));
                break;
            case QMetaType::Bool:
                m_bytes.push_back(value.toBool() ? "1" : "0");
                break;
            case QMetaType::QDate:
                m_bytes.push_back(value.toDate().toString(Qt::ISODate).toUtf8());
                break;
            default:
                m_bytes.push_back(value.toString().toUtf8());
            }
            m_formats.push_back(0);
        }
        for (size_t i = 0; i < m_bytes.size(); ++i) {
            m_values.push_back(m_isNull[i] ? nullptr : m_bytes[i].constData());
            m_lengths.push_back(int(m_bytes[i].size()));
        }
    }

    int count() const { return int(m_values.size()); }
    const char *const *values() const { return m_values.data(); }
    const int *lengths() const { return m_lengths.data(); }
    const int *formats() const { return m_formats.data(); }

private:
    std::vector<QByteArray> m_bytes;
    std::vector<bool> m_isNull;
    std::vector<const char *> m_values;
    std::vector<int> m_lengths;
    std::vector<int> m_formats;
};

QStringList fieldNames(const PGresult *result)
{
    QStringList names;
    for (int i = 0; i < PQnfields(result); ++i)
        names << QString::fromUtf8(PQfname(result, i));
    return names;
}

bool isWholeNumber(Oid type) { return type == Int2Oid || type == Int4Oid || type == Int8Oid || type == OidOid; }
bool isNumber(Oid type) { return type == NumericOid || type == Float4Oid || type == Float8Oid; }

QByteArray unescapedBytes(const char *text)
{
    size_t length = 0;
    unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &length);
    const QByteArray copy(reinterpret_cast<const char *>(bytes), qsizetype(length));
    PQfreemem(bytes);
    return copy;
}

// One field of a text-format result as RowStore reads it.
QVariant fieldValue(const PGresult *result, int row, int field)
{
    if (PQgetisnull(result, row, field))
        return QVariant(QMetaType::fromType<QString>());
    const char *text = PQgetvalue(result, row, field);
    const Oid type = PQftype(result, field);
    if (isWholeNumber(type))
        return qlonglong(QByteArray(text).toLongLong());
    if (isNumber(type))
        return QByteArray(text).toDouble();
    if (type == BoolOid)
        return qlonglong(text[0] == 't' ? 1 : 0);
    if (type == ByteaOid)
        return unescapedBytes(text);
    return QString::fromUtf8(text, PQgetlength(result, row, field));
}

void addField(RowBuilder &rows, const PGresult *result, int row, int field)
{
    if (PQgetisnull(result, row, field)) {
        rows.addNull();
        return;
    }
    const char *text = PQgetvalue(result, row, field);
    const Oid type = PQftype(result, field);
    if (isWholeNumber(type)) {
        rows.addInteger(QByteArray::fromRawData(text, PQgetlength(result, row, field)).toLongLong());
    } else if (isNumber(type)) {
        rows.addReal(QByteArray::fromRawData(text, PQgetlength(result, row, field)).toDouble());
    } else if (type == BoolOid) {
        rows.addInteger(text[0] == 't' ? 1 : 0);
    } else if (type == ByteaOid) {
        const QByteArray bytes = unescapedBytes(text);
        rows.addBlob(bytes.constData(), qint32(bytes.size()));
    } else {
        rows.addText(text, PQgetlength(result, row, field));
    }
}

// A desk's connections show on the server as "<desk>", and "<desk> <operator>" once an
// operator signed in there: each name percent-encoded, as the server keeps only printable
// ASCII of an application name (of at most 63 bytes) and a space parts the two.
QString encodedName(const QString &name, qsizetype room)
{
    QByteArray text = QUrl::toPercentEncoding(name);
    if (text.size() > room) {
        text.truncate(room);
        const qsizetype escape = text.lastIndexOf('%');
        if (escape > text.size() - 3)
            text.truncate(escape);
    }
    return QString::fromLatin1(text);
}

constexpr qsizetype DeskRoom = 48;

const QRegularExpression &applicationNameOption()
{
    static const QRegularExpression option(QStringLiteral("application_name='([^']*)'"));
    return option;
}

// The application name the connection `db` opens with.
QString applicationNameOf(const QSqlDatabase &db) { return applicationNameOption().match(db.connectOptions()).captured(1); }

// The desk and operator of a connection's application name; a connection of another
// program (psql, a backup) by the name it gave.
DeskSession deskOf(const QString &applicationName)
{
    static const QRegularExpression form(QStringLiteral("^([A-Za-z0-9._~%-]+)(?: ([A-Za-z0-9._~%-]+))?$"));
    const QRegularExpressionMatch match = form.match(applicationName);
    if (!match.hasMatch())
        return DeskSession{applicationName, QString()};
    const auto decoded = [](const QString &text) { return QString::fromUtf8(QByteArray::fromPercentEncoding(text.toLatin1())); };
    return DeskSession{decoded(match.captured(1)), decoded(match.captured(2))};
}

// The libpq connection string of the program's connection, for a connection of its own to
// the same database as the same user, shown on the server as `application`.
QByteArray sideConnectionString(const QSqlDatabase &db, const QString &application)
{
    const auto quoted = [](const QString &value) {
        QString escaped = value;
        escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
        return QLatin1Char('\'') + escaped + QLatin1Char('\'');
    };
    QStringList parts;
    if (!db.hostName().isEmpty())
        parts << QStringLiteral("host=") + quoted(db.hostName());
    if (db.port() > 0)
        parts << QStringLiteral("port=%1").arg(db.port());
    parts << QStringLiteral("dbname=") + quoted(db.databaseName());
    if (!db.userName().isEmpty())
        parts << QStringLiteral("user=") + quoted(db.userName());
    if (!db.password().isEmpty())
        parts << QStringLiteral("password=") + quoted(db.password());
    parts << QStringLiteral("application_name='%1' options='-c DateStyle=ISO -c client_min_messages=warning -c jit=off'")
                 .arg(application);
    return parts.join(QLatin1Char(' ')).toUtf8();
}

// Reading connections: one per cursor open at the same time, kept for the next cursor while
// the program's connection stays on the same database.
class ReaderPool {
public:
    PGconn *take(const QSqlDatabase &db)
    {
        const QByteArray wanted = sideConnectionString(db, applicationNameOf(db));
        if (wanted != m_connectionString) {
            closeAll();
            m_connectionString = wanted;
        }
        while (!m_free.empty()) {
            PGconn *conn = m_free.back();
            m_free.pop_back();
            if (PQstatus(conn) == CONNECTION_OK)
                return conn;
            PQfinish(conn);
        }
        PGconn *conn = PQconnectdb(m_connectionString.constData());
        if (PQstatus(conn) != CONNECTION_OK) {
            const SqlError error = resultError(conn, nullptr);
            PQfinish(conn);
            throw error;
        }
        return conn;
    }

    void giveBack(PGconn *conn)
    {
        if (PQtransactionStatus(conn) == PQTRANS_IDLE)
            m_free.push_back(conn);
        else
            PQfinish(conn);
    }

    void closeAll()
    {
        for (PGconn *conn : m_free)
            PQfinish(conn);
        m_free.clear();
    }

    ~ReaderPool() { closeAll(); }

private:
    QByteArray m_connectionString;
    std::vector<PGconn *> m_free;
};

ReaderPool &readers()
{
    static ReaderPool pool;
    return pool;
}

// The channel the triggers of core/schema.cpp (step 10) send their notices on.
constexpr char ChangeChannel[] = "brenvik_changes";

// The listening connection: LISTEN on a connection of its own, apart from the program's,
// whose queries would take the notices into libpq's queue where nothing reads them until
// the next one, and whose loss is found only at the next save.
class ServerNotices : public NoticeConnection {
public:
    explicit ServerNotices(const QSqlDatabase &db) : m_conn(PQconnectdb(sideConnectionString(db, applicationNameOf(db))))
    {
        if (PQstatus(m_conn) != CONNECTION_OK)
            fail(nullptr);
        // The server's word on ending the connection is taken as the loss it is, not printed.
        PQsetNoticeProcessor(m_conn, [](void *, const char *) {}, nullptr);
        const Result listening(PQexec(m_conn, QByteArray("LISTEN ").append(ChangeChannel).constData()), PQclear);
        if (PQresultStatus(listening.get()) != PGRES_COMMAND_OK)
            fail(listening.get());
    }

    ~ServerNotices() override { PQfinish(m_conn); }

    qintptr socket() const override { return PQsocket(m_conn); }

    QList<ChangeNotice> take() override
    {
        if (!PQconsumeInput(m_conn) || PQstatus(m_conn) != CONNECTION_OK)
            throw resultError(m_conn, nullptr);
        // The program's connection may have been opened again since the last notice.
        const PGconn *program = handleOf(Sql::connection());
        const int ownProcess = program ? PQbackendPID(program) : 0;
        QList<ChangeNotice> notices;
        while (PGnotify *notify = PQnotifies(m_conn)) {
            const QJsonObject payload = QJsonDocument::fromJson(notify->extra).object();
            notices << ChangeNotice{payload.value(QLatin1String("table")).toString(),
                                    payload.value(QLatin1String("rows")).toInt(), notify->be_pid == ownProcess};
            PQfreemem(notify);
        }
        return notices;
    }

private:
    [[noreturn]] void fail(const PGresult *result)
    {
        const SqlError error = resultError(m_conn, result);
        PQfinish(m_conn);
        throw error;
    }

    PGconn *m_conn;
};

// Rows streamed one at a time on a reading connection (libpq's single-row mode).
class ServerRows : public RowSource {
public:
    ServerRows(const QString &statement, const QVariantList &values)
        : m_conn(readers().take(Sql::connection())), m_row(nullptr, PQclear)
    {
        const QByteArray text = numbered(statement);
        const Parameters parameters(values);
        if (!PQsendQueryParams(m_conn, text.constData(), parameters.count(), nullptr, parameters.values(),
                               parameters.lengths(), parameters.formats(), 0)
            || !PQsetSingleRowMode(m_conn)) {
            const SqlError error = resultError(m_conn, nullptr);
            finish();
            throw error;
        }
        // The first row, or the end, tells the fields.
        fetch();
        if (m_row)
            m_fields = fieldNames(m_row.get());
    }

    ~ServerRows() override { finish(); }

    QStringList fields() const override { return m_fields; }

    bool next() override
    {
        if (m_first) {
            m_first = false;
            return m_row && PQntuples(m_row.get()) == 1;
        }
        fetch();
        return m_row && PQntuples(m_row.get()) == 1;
    }

    QVariant value(int field) const override { return fieldValue(m_row.get(), 0, field); }
    qint64 integer(int field) const override { return QByteArray(PQgetvalue(m_row.get(), 0, field)).toLongLong(); }

private:
    void fetch()
    {
        m_row.reset(PQgetResult(m_conn));
        if (!m_row)
            return;
        const ExecStatusType status = PQresultStatus(m_row.get());
        if (status == PGRES_SINGLE_TUPLE)
            return;
        if (status == PGRES_TUPLES_OK) {
            // The end: its result still names the fields of a statement without rows.
            if (m_fields.isEmpty())
                m_fields = fieldNames(m_row.get());
            return;
        }
        const SqlError error = resultError(m_conn, m_row.get());
        m_row.reset();
        throw error;
    }

    void finish()
    {
        if (!m_conn)
            return;
        // A cursor left before its end: the rest of the rows are not wanted.
        if (PQisBusy(m_conn)) {
            if (PGcancel *cancel = PQgetCancel(m_conn)) {
                char ignored[256];
                PQcancel(cancel, ignored, sizeof ignored);
                PQfreeCancel(cancel);
            }
        }
        while (PGresult *rest = PQgetResult(m_conn))
            PQclear(rest);
        readers().giveBack(m_conn);
        m_conn = nullptr;
    }

    PGconn *m_conn;
    Result m_row;
    QStringList m_fields;
    bool m_first = true;
};

// A statement prepared on the server under a name of its own, run with the values bound as
// parameters of the protocol. Each run is sent without waiting for the one before, so that
// the server writes a batch of rows while the caller makes the next one.
class ServerBulkStatement : public BulkStatement {
public:
    ServerBulkStatement(const QSqlDatabase &db, const QString &statement)
        : m_conn(handleOf(db)), m_name("brenvik_bulk_" + QByteArray::number(++s_count))
    {
        if (!m_conn)
            throw SqlError(QStringLiteral("数据库连接不可用"), SqlError::Kind::Database);
        const Result prepared(PQprepare(m_conn, m_name.constData(), numbered(statement).constData(), 0, nullptr), PQclear);
        if (PQresultStatus(prepared.get()) != PGRES_COMMAND_OK)
            throw resultError(m_conn, prepared.get());
    }

    ~ServerBulkStatement() override
    {
        takeResults();
        // Fails harmlessly in a transaction that failed: the statement then goes with the session.
        PQclear(PQexec(m_conn, ("DEALLOCATE " + m_name).constData()));
    }

    void exec(const QVariantList &values) override
    {
        finish();
        const Parameters parameters(values);
        if (!PQsendQueryPrepared(m_conn, m_name.constData(), parameters.count(), parameters.values(),
                                 parameters.lengths(), parameters.formats(), 0))
            throw resultError(m_conn, nullptr);
        m_sent = true;
    }

    void finish() override
    {
        if (!m_sent)
            return;
        const std::optional<SqlError> failure = takeResults();
        if (failure)
            throw *failure;
    }

private:
    // Reads the results of the run sent last; the first failure among them.
    std::optional<SqlError> takeResults()
    {
        std::optional<SqlError> failure;
        if (!m_sent)
            return failure;
        m_sent = false;
        while (PGresult *result = PQgetResult(m_conn)) {
            const ExecStatusType status = PQresultStatus(result);
            if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && !failure)
                failure = resultError(m_conn, result);
            PQclear(result);
        }
        return failure;
    }

    static inline int s_count = 0;
    PGconn *m_conn;
    QByteArray m_name;
    bool m_sent = false;
};

class PostgresDialect : public Dialect {
public:
    Engine engine() const override { return Engine::PostgreSQL; }

    QSqlDatabase addConnection(const ConnectionSettings &settings, const QString &name) const override
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(settings.host);
        if (settings.port > 0)
            db.setPort(settings.port);
        db.setDatabaseName(settings.database);
        db.setUserName(settings.user);
        db.setPassword(settings.password);
        // No statement waits long for another desk's lock or runs away with the server, and
        // a transaction left open by a program that hangs does not hold its locks for ever.
        // Dates come as yyyy-MM-dd, times in the desk's own time zone. No just-in-time
        // compiling: it costs a list's count over a million records a tenth of a second
        // more than it saves.
        db.setConnectOptions(QStringLiteral("connect_timeout=10;application_name='%1';options='-c lock_timeout=5000"
                                            " -c statement_timeout=60000 -c idle_in_transaction_session_timeout=300000"
                                            " -c client_min_messages=warning -c DateStyle=ISO -c jit=off -c TimeZone=%2'")
                                 .arg(encodedName(settings.applicationName, DeskRoom),
                                      QString::fromLatin1(QTimeZone::systemTimeZoneId()).remove(QLatin1Char('\''))));
        return db;
    }

    bool needsPassword(const ConnectionSettings &settings) const override
    {
        // libpq tells whether the server asked for a password; a wrong one is refused with
        // the same question answered, which a second try settles as well.
        const QByteArray host = settings.host.toUtf8(), port = settings.port > 0 ? QByteArray::number(settings.port) : QByteArray();
        const QByteArray database = settings.database.toUtf8(), user = settings.user.toUtf8(),
                         password = settings.password.toUtf8();
        const char *keywords[] = {"host", "port", "dbname", "user", "password", "connect_timeout", nullptr};
        const char *values[] = {host.isEmpty() ? nullptr : host.constData(),
                                port.isEmpty() ? nullptr : port.constData(),
                                database.constData(),
                                user.isEmpty() ? nullptr : user.constData(),
                                password.isEmpty() ? nullptr : password.constData(),
                                "10",
                                nullptr};
        PGconn *conn = PQconnectdbParams(keywords, values, 0);
        const bool needs = PQstatus(conn) == CONNECTION_BAD
                           && (PQconnectionNeedsPassword(conn) || PQconnectionUsedPassword(conn));
        PQfinish(conn);
        return needs;
    }

    void prepareSession(QSqlDatabase) const override {}
    void endSession() const override { readers().closeAll(); }

    bool isConnectionLost(const QSqlDatabase &db) const override
    {
        PGconn *conn = handleOf(db);
        return db.isOpen() && conn && PQstatus(conn) == CONNECTION_BAD;
    }

    QString beginStatement() const override { return QStringLiteral("BEGIN"); }

    bool hasFailedTransaction(const QSqlDatabase &db) const override
    {
        PGconn *conn = handleOf(db);
        return conn && PQtransactionStatus(conn) == PQTRANS_INERROR;
    }

    SqlError error(const QSqlError &error) const override
    {
        QString text = error.databaseText().isEmpty() ? error.driverText() : error.databaseText();
        // QPSQL adds the code after the text: "(23505)".
        const QString code = error.nativeErrorCode();
        if (!code.isEmpty())
            text.remove(QStringLiteral("(%1)").arg(code));
        return serverError(code, serverText(text.toUtf8().constData()), isConnectionLost(Sql::connection()));
    }

    bool isContention(const SqlError &error) const override
    {
        static const QStringList codes{QStringLiteral("23505"), QStringLiteral("40001"), QStringLiteral("40P01"),
                                       QStringLiteral("55P03")};
        return codes.contains(error.code());
    }

    bool isBusy(const SqlError &error) const override { return error.code() == QLatin1String("55P03"); }

    // A lock of the transaction's own, given back at COMMIT or ROLLBACK: another desk's save
    // waits here, and then reads the largest number this one stored.
    QString numberingLock() const override { return QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(NumberingLockKey); }

    QString columnType(ColumnType type, const QString &quotedName) const override
    {
        switch (type) {
        case ColumnType::Text:
            // Compared and sorted by code point, as SQLite does, whatever the server's locale.
            return QStringLiteral("text COLLATE \"C\"");
        case ColumnType::Date:
            return QStringLiteral("date");
        case ColumnType::Money:
            return QStringLiteral("numeric(12,2) NOT NULL DEFAULT 0");
        case ColumnType::YesNo:
            return QStringLiteral("smallint NOT NULL DEFAULT 0 CHECK (%1 IN (0, 1))").arg(quotedName);
        case ColumnType::Sequence:
        case ColumnType::Counter:
            return QStringLiteral("integer NOT NULL DEFAULT 0");
        case ColumnType::Identity:
            return QStringLiteral("bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
        }
        return QStringLiteral("text");
    }

    QString tableOptions() const override { return QString(); }

    // The statistics guide the plans, and the visibility map lets a list read its partial
    // index alone; autovacuum would get there only after a while. A large table takes longer
    // than the program lets a statement run. A failure leaves it to autovacuum.
    void afterBulkLoad(const QSqlDatabase &db) const override
    {
        QSqlQuery query(db);
        for (const char *statement : {"SET statement_timeout = 0", "VACUUM (ANALYZE)", "RESET statement_timeout"})
            query.exec(QString::fromLatin1(statement));
    }

    QString tableListStatement() const override
    {
        return QStringLiteral("select table_name from information_schema.tables"
                              " where table_schema = current_schema() and table_type = 'BASE TABLE'");
    }

    int version(const QSqlDatabase &db) const override
    {
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("select to_regclass('数据库版本') is not null")) || !query.next())
            return -1;
        if (!query.value(0).toBool())
            return 0;
        if (!query.exec(QStringLiteral("select max(版本) from 数据库版本")) || !query.next())
            return -1;
        return query.value(0).toInt();
    }

    QStringList setVersion(int version) const override
    {
        return {QStringLiteral("CREATE TABLE IF NOT EXISTS 数据库版本 (版本 integer NOT NULL)"),
                QStringLiteral("DELETE FROM 数据库版本"),
                QStringLiteral("INSERT INTO 数据库版本 (版本) VALUES (%1)").arg(version)};
    }

    QStringList continueIdentity(const QString &table, const QString &column) const override
    {
        // The sequence behind the identity hands out the value after the largest one (1 for
        // an empty table).
        return {QStringLiteral("select setval(pg_get_serial_sequence('\"%1\"', '%2'), coalesce(max(\"%2\"), 0) + 1, false)"
                               " from \"%1\"")
                    .arg(table, column)};
    }

    QString contains(const QString &expression) const override
    {
        // ILIKE under the C collation folds ASCII letters only, as SQLite's LIKE does.
        return QStringLiteral("%1 ilike ? escape '\\'").arg(expression);
    }
    QString holdsText(const QString &expression) const override { return QStringLiteral("strpos(%1, ?) > 0").arg(expression); }
    // A server hands out a table's rows in no set order: an update moves a row.
    QString inTableOrder(const QString &key) const override { return QStringLiteral(" order by ") + key; }
    QString offsetOnly() const override { return QStringLiteral(" OFFSET ?"); }
    QString unindexed(const QString &column) const override { return column; }

    QString numberText(const QString &field) const override
    {
        return QStringLiteral("CAST(trim_scale(%1) AS text)").arg(field);
    }
    QString isDate(const QString &field) const override { return QStringLiteral("%1 IS NOT NULL").arg(field); }
    QString isoDateText(const QString &field) const override { return QStringLiteral("to_char(%1, 'YYYY-MM-DD')").arg(field); }
    QString weekday(const QString &field) const override
    {
        return QStringLiteral("CAST(extract(isodow from %1) AS integer)").arg(field);
    }

    Condition holdsPiece(const SubstringIndex &index, const QString &text) const override
    {
        // The pg_trgm index of each column answers the ILIKE of a piece of three or more
        // characters and rechecks every row it finds, so the rows are exact.
        QStringList terms;
        for (const QString &column : index.columns)
            terms << contains(column);
        return {QLatin1Char('(') + terms.join(QStringLiteral(" or ")) + QLatin1Char(')'),
                QVariantList(index.columns.size(), Sql::containsPattern(text))};
    }

    void insertMany(const SubstringIndex &, const std::function<void()> &insertRows) const override { insertRows(); }

    void deleteAll(const SubstringIndex &index) const override
    {
        Sql::exec(QStringLiteral("delete from %1").arg(index.table));
    }

    void readRows(const QString &statement, const QVariantList &values, RowBuilder &rows) const override
    {
        PGconn *conn = programConnection();
        const QByteArray text = numbered(statement);
        const Parameters parameters(values);
        const Result result(PQexecParams(conn, text.constData(), parameters.count(), nullptr, parameters.values(),
                                         parameters.lengths(), parameters.formats(), 0),
                            PQclear);
        if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
            throw resultError(conn, result.get());
        rows.setFields(fieldNames(result.get()));
        const int fields = PQnfields(result.get());
        for (int row = 0; row < PQntuples(result.get()); ++row) {
            rows.beginRow();
            for (int field = 0; field < fields; ++field)
                addField(rows, result.get(), row, field);
        }
    }

    std::unique_ptr<RowSource> openRows(const QString &statement, const QVariantList &values) const override
    {
        return std::make_unique<ServerRows>(statement, values);
    }

    void signIn(QSqlDatabase db, const QString &operatorNumber) const override
    {
        const QString desk = applicationNameOf(db).section(QLatin1Char(' '), 0, 0);
        const QString name = desk + QLatin1Char(' ') + encodedName(operatorNumber, 62 - desk.size());
        QString options = db.connectOptions();
        options.replace(applicationNameOption(), QStringLiteral("application_name='%1'").arg(name));
        db.setConnectOptions(options);
        QSqlQuery query(db);
        query.prepare(QStringLiteral("SELECT set_config('application_name', ?, false)"));
        query.addBindValue(name);
        if (!query.exec())
            throw error(query.lastError());
    }

    QList<DeskSession> desks(const QSqlDatabase &db) const override
    {
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("SELECT application_name, pid = pg_backend_pid() FROM pg_stat_activity"
                                       " WHERE datname = current_database() AND backend_type = 'client backend'"
                                       " ORDER BY 1")))
            throw error(query.lastError());
        QList<DeskSession> found;
        while (query.next()) {
            DeskSession desk = deskOf(query.value(0).toString());
            desk.own = query.value(1).toBool();
            // A desk's other connections (its listening and reading ones) show it once.
            const auto same = std::find_if(found.begin(), found.end(), [&](const DeskSession &each) {
                return each.desk == desk.desk && each.operatorNumber == desk.operatorNumber;
            });
            if (same == found.end())
                found << desk;
            else
                same->own = same->own || desk.own;
        }
        // A desk shown with its operator is not shown again without one.
        QSet<QString> signedIn;
        for (const DeskSession &each : found) {
            if (!each.operatorNumber.isEmpty())
                signedIn.insert(each.desk);
        }
        found.removeIf([&signedIn](const DeskSession &each) {
            return each.operatorNumber.isEmpty() && signedIn.contains(each.desk);
        });
        return found;
    }

    std::unique_ptr<NoticeConnection> listen(const QSqlDatabase &db) const override
    {
        return std::make_unique<ServerNotices>(db);
    }

    std::unique_ptr<BulkStatement> prepareBulk(const QSqlDatabase &db, const QString &statement) const override
    {
        return std::make_unique<ServerBulkStatement>(db, statement);
    }
};

} // namespace

const Dialect &postgresDialect()
{
    static const PostgresDialect dialect;
    return dialect;
}
