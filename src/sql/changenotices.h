#pragma once
// The other desks' writes as the program's open lists hear of them: on a server, a
// connection of its own listens for the notice each writing statement sends (the dialect's
// listen), drops those of the program's own connection and merges a burst into one signal.
// A lost connection is opened again, every few seconds until it answers; the lists are then
// told that they may have missed writes. On SQLite nothing is heard.
//
// Usage:
//     ChangeNotices &notices = ChangeNotices::instance();
//     notices.listen();
//     connect(&notices, &ChangeNotices::changed, list, [](const QHash<QString, int> &rows) { ... });

#include <QHash>
#include <QObject>
#include <QTimer>

#include <memory>

class NoticeConnection;
class QSocketNotifier;

class ChangeNotices : public QObject {
    Q_OBJECT
public:
    static ChangeNotices &instance();
    ~ChangeNotices() override;

    // Listens on the database of the program's connection, unless already listening. Nothing
    // on a database that sends no notices (SQLite); a server out of reach is tried again
    // every few seconds.
    void listen();
    // Stops listening, as the program's connection closes; nothing when nothing listens.
    static void stop();
    // Closes the listening connection for a while, as a database about to be renamed needs;
    // it is opened again later, as after a lost connection.
    static void pause();
    bool isListening() const;

    // How long notices are gathered before `changed`: a batch of statements is one change.
    static constexpr int MergeMilliseconds = 300;
    static constexpr int RetryMilliseconds = 2000;

signals:
    // Rows other desks wrote, counted per table.
    void changed(const QHash<QString, int> &rowsByTable);
    // Listening again after a lost connection: any write meanwhile went unheard.
    void resumed();

private:
    explicit ChangeNotices(QObject *parent);
    void close();
    bool open();
    void read();
    void lose();
    void closeConnection();
    void retry();
    void deliver();

    std::unique_ptr<NoticeConnection> m_connection;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer m_merge;
    QTimer m_retry;
    QHash<QString, int> m_pending;
};
