#include "changenotices.h"

#include "dialect.h"
#include "sql.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <utility>

namespace {
// Owned by the application, so that its timers and socket go before the event loop does.
QPointer<ChangeNotices> notices;
} // namespace

ChangeNotices &ChangeNotices::instance()
{
    if (!notices)
        notices = new ChangeNotices(QCoreApplication::instance());
    return *notices;
}

ChangeNotices::ChangeNotices(QObject *parent) : QObject(parent)
{
    m_merge.setSingleShot(true);
    m_merge.setInterval(MergeMilliseconds);
    connect(&m_merge, &QTimer::timeout, this, &ChangeNotices::deliver);
    m_retry.setInterval(RetryMilliseconds);
    connect(&m_retry, &QTimer::timeout, this, &ChangeNotices::retry);
}

ChangeNotices::~ChangeNotices() = default;

void ChangeNotices::listen()
{
    if (isListening() || m_retry.isActive())
        return;
    if (!Sql::connection().isOpen())
        return;
    if (!open())
        m_retry.start();
}

void ChangeNotices::stop()
{
    if (notices)
        notices->close();
}

void ChangeNotices::pause()
{
    if (notices && notices->isListening())
        notices->lose();
}

void ChangeNotices::close()
{
    m_retry.stop();
    m_merge.stop();
    m_pending.clear();
    closeConnection();
}

bool ChangeNotices::isListening() const { return m_connection != nullptr; }

bool ChangeNotices::open()
{
    try {
        m_connection = Dialect::of(Sql::connection()).listen(Sql::connection());
    } catch (const SqlError &) {
        return false;
    }
    if (!m_connection)
        return true;
    m_notifier = std::make_unique<QSocketNotifier>(m_connection->socket(), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &ChangeNotices::read);
    return true;
}

void ChangeNotices::read()
{
    QList<ChangeNotice> heard;
    try {
        heard = m_connection->take();
    } catch (const SqlError &) {
        lose();
        return;
    }
    for (const ChangeNotice &notice : heard) {
        if (!notice.own)
            m_pending[notice.table] += notice.rows;
    }
    // Not restarted by later notices: a steady stream of writes still shows every while.
    if (!m_pending.isEmpty() && !m_merge.isActive())
        m_merge.start();
}

void ChangeNotices::lose()
{
    // Notices already heard are still delivered.
    closeConnection();
    m_retry.start();
}

void ChangeNotices::closeConnection()
{
    // The notifier goes before its socket closes, and later, as this may run in its signal.
    if (m_notifier) {
        m_notifier->setEnabled(false);
        m_notifier.release()->deleteLater();
    }
    m_connection.reset();
}

void ChangeNotices::retry()
{
    // The program's connection may have gone with the server too, unnoticed until a
    // statement fails; the lists about to be read again read through it.
    try {
        Sql::scalar(QStringLiteral("SELECT 1"));
    } catch (const SqlError &) {
    }
    try {
        Sql::reopenIfLost();
    } catch (const SqlError &) {
        return;
    }
    if (!open())
        return;
    m_retry.stop();
    emit resumed();
}

void ChangeNotices::deliver()
{
    const QHash<QString, int> rows = std::exchange(m_pending, {});
    emit changed(rows);
}
