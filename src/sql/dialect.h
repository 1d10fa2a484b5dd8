#pragma once
// What differs between the engines, each engine's in one file (sqlitedialect.cpp,
// postgresdialect.cpp): opening and setting up a connection, transactions, errors, the SQL
// types of the columns and the schema's version, the pieces of statements each writes its
// own way, the substring index of serials, and reading rows at the engine's own speed.
// Stores write standard SQL and ask the dialect of the program's connection for the rest.

#include "connectionsettings.h"
#include "engine.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>

class QSqlError;
class SqlError;
class RowBuilder;
class RowSource;

// A statement prepared once on a connection and run many times, each time with fresh values
// bound to its "?" in order. A server runs it while the caller goes on: a failure may be
// reported by the next exec or by finish, which the caller runs before anything else on
// the connection.
class BulkStatement {
public:
    virtual ~BulkStatement() = default;
    // Throws SqlError.
    virtual void exec(const QVariantList &values) = 0;
    // Waits until every run has ended. Throws SqlError.
    virtual void finish() = 0;
};

// A notice that rows of a table were written, as a server's trigger sends it.
struct ChangeNotice {
    QString table;
    int rows = 0;
    bool own = false;  // written on the program's own connection
};

// A connection of its own on which the notices of written rows arrive.
class NoticeConnection {
public:
    virtual ~NoticeConnection() = default;
    // Readable when notices arrived or the connection ended.
    virtual qintptr socket() const = 0;
    // The notices that arrived since the last call. Throws SqlError when the connection is lost.
    virtual QList<ChangeNotice> take() = 0;
};

// A desk connected to the database: its name and the operator signed in there, empty until
// one is; `own` for the program's own connection.
struct DeskSession {
    QString desk;
    QString operatorNumber;
    bool own = false;
};

// How a column is stored.
enum class ColumnType {
    Text,
    Date,      // a day, without a time
    Money,     // to the fen
    YesNo,
    Sequence,  // a whole number the program counts up; first stored as REAL on SQLite
    Counter,   // a whole number, 0 unless set
    Identity,  // the table's own row number, given by the database
};

// A condition with the values bound to its "?" in order.
struct Condition {
    QString sql;
    QVariantList values;
};

// The substring index over some text columns of a table: the serial search finds the rows
// whose columns hold a piece of text through it instead of reading every row.
struct SubstringIndex {
    QString table;
    QString name;         // the index; the SQLite triggers that keep it are named after it
    QString key;          // the table's row key the index refers to (rowid, or an identity)
    QStringList columns;
};

class Dialect {
public:
    virtual ~Dialect() = default;

    static const Dialect &of(Engine engine);
    // The dialect of an open connection.
    static const Dialect &of(const QSqlDatabase &db);

    virtual Engine engine() const = 0;

    // --- The connection ---
    // A connection named `name` to the database of `settings`, set up but not yet open.
    virtual QSqlDatabase addConnection(const ConnectionSettings &settings, const QString &name) const = 0;
    // Whether the database of `settings` asks for a password that was not given or that it
    // refused: a connection that failed is then worth a second try with the clerk's password.
    virtual bool needsPassword(const ConnectionSettings &settings) const = 0;
    // Run once the connection is open.
    virtual void prepareSession(QSqlDatabase db) const = 0;
    // Run before the program's connection closes: whatever the dialect keeps open beside it
    // goes too.
    virtual void endSession() const = 0;
    // Whether the connection to the database is gone (a server restarted, a network lost).
    virtual bool isConnectionLost(const QSqlDatabase &db) const = 0;
    virtual QString beginStatement() const = 0;
    // Whether a statement of the open transaction failed, so that a commit would only roll
    // it back.
    virtual bool hasFailedTransaction(const QSqlDatabase &db) const = 0;

    // --- Errors ---
    // A failure the driver reports, worded for the clerk, with the engine's own code kept.
    virtual SqlError error(const QSqlError &error) const = 0;
    // True when `error` came from another connection's work at the same moment (a unique
    // key taken meanwhile, a deadlock, a lock or a serialization conflict), so that the
    // transaction may simply run again.
    virtual bool isContention(const SqlError &error) const = 0;
    // True when `error` says that another connection holds the database locked beyond the
    // time the program waits for it.
    virtual bool isBusy(const SqlError &error) const = 0;
    // The statement that makes the rest of the caller's write transaction the only one
    // giving out record and batch numbers; empty where the transaction already is.
    virtual QString numberingLock() const = 0;

    // --- The schema ---
    // The type of a column with its default and check; `quotedName` is the column's name.
    virtual QString columnType(ColumnType type, const QString &quotedName) const = 0;
    virtual QString tableOptions() const = 0;
    // The names of the tables of `db`; empty when they cannot be read.
    QStringList tableNames(const QSqlDatabase &db) const;
    // The statement listing them.
    virtual QString tableListStatement() const = 0;
    // The schema version kept in `db`: 0 for a database that keeps none, -1 when it cannot be read.
    virtual int version(const QSqlDatabase &db) const = 0;
    virtual QStringList setVersion(int version) const = 0;
    // The statements that make the identity `column` of `table` (ColumnType::Identity) go on
    // after its largest value, once rows were written with values of their own.
    virtual QStringList continueIdentity(const QString &table, const QString &column) const = 0;
    // Brings what the planner knows of `db` up to date after rows were loaded in bulk (a
    // migration, a restore), so that the first lists read as fast as on a database in use.
    // Outside a transaction; it only speeds the database up, so nothing is reported.
    virtual void afterBulkLoad(const QSqlDatabase &db) const = 0;

    // --- Pieces of statements ---
    // True when `expression` contains the text bound as a LIKE pattern (Sql::containsPattern),
    // ASCII letters in either case, as SQLite's LIKE compares them.
    virtual QString contains(const QString &expression) const = 0;
    // True when `expression` holds the text bound to its "?", letters as they are.
    virtual QString holdsText(const QString &expression) const = 0;
    // The ORDER BY that lists a table's rows in the order they were added, by its row key
    // `key`; nothing where the engine reads them in that order by itself.
    virtual QString inTableOrder(const QString &key) const = 0;
    // Skips the number of rows bound to its "?" and reads the rest.
    virtual QString offsetOnly() const = 0;
    // The column in a condition that no index is to be taken for, so that the planner looks
    // up rows by another, narrower condition; the column itself where the engine decides.
    virtual QString unindexed(const QString &column) const = 0;
    // A stored number as text with up to 15 significant digits, as a grid shows it.
    virtual QString numberText(const QString &field) const = 0;
    // True when the stored value is a date (SQLite keeps dates as texts, which an older
    // release may have filled with something else).
    virtual QString isDate(const QString &field) const = 0;
    // A stored date as yyyy-MM-dd text.
    virtual QString isoDateText(const QString &field) const = 0;
    // The day of the week of a stored date, Monday 1 to Sunday 7.
    virtual QString weekday(const QString &field) const = 0;

    // --- The substring index ---
    // The rows of the index's table whose columns hold `text`, exactly as a LIKE finds them.
    virtual Condition holdsPiece(const SubstringIndex &index, const QString &text) const = 0;
    // Runs `insertRows`, which adds rows to the index's table, in the caller's transaction,
    // keeping the index current at the least cost.
    virtual void insertMany(const SubstringIndex &index, const std::function<void()> &insertRows) const = 0;
    // Deletes every row of the index's table, in the caller's transaction.
    virtual void deleteAll(const SubstringIndex &index) const = 0;

    // --- Reading rows ---
    // Every row of `statement`, values bound to its "?" in order, handed to `rows`.
    virtual void readRows(const QString &statement, const QVariantList &values, RowBuilder &rows) const = 0;
    // The rows of `statement` to be read forwards one at a time, without holding them all.
    virtual std::unique_ptr<RowSource> openRows(const QString &statement, const QVariantList &values) const = 0;

    // --- The desks ---
    // Shows the other desks (desks) that `operatorNumber` signed in on the connection `db`,
    // also after it is opened again. Throws SqlError.
    virtual void signIn(QSqlDatabase db, const QString &operatorNumber) const = 0;
    // The desks connected to the database of `db` now, each desk and operator once, and any
    // other program connected by the name it gave; empty on an engine that does not tell.
    // Throws SqlError.
    virtual QList<DeskSession> desks(const QSqlDatabase &db) const = 0;

    // --- Notices of written rows ---
    // A connection to the database of `db` that hears the notice every statement writing
    // records, loans or spare phones sends (core/schema.cpp, step 10); nullptr where the
    // engine sends none. Throws SqlError when the database cannot be reached.
    virtual std::unique_ptr<NoticeConnection> listen(const QSqlDatabase &db) const = 0;

    // --- Writing rows ---
    // `statement` prepared on the connection `db` to be run many times, as a batch of
    // multi-row inserts is, at the engine's own speed: through SQLite's own API, whose "?"
    // QSqlQuery would rename one by one (and SQLite then look each name up among those
    // before it), or through libpq's bound parameters, which QPSQL would write into the text
    // of an SQL EXECUTE for the server to parse.
    virtual std::unique_ptr<BulkStatement> prepareBulk(const QSqlDatabase &db, const QString &statement) const = 0;
};
