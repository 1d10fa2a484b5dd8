#include "taskprogress.h"

#include <QCoreApplication>
#include <QProgressDialog>

#include <algorithm>

const char *TaskProgress::objectName = "progressDialog";

namespace {

// QProgressDialog counts in int; large totals are shown in proportion.
constexpr int scale = 1000;

} // namespace

TaskProgress::TaskProgress(QWidget *parent, const QString &label, qint64 total)
    : m_dialog(new QProgressDialog(label, QStringLiteral("取消"), 0, total > 0 ? scale : 0, parent)),
      m_total(total)
{
    m_dialog->setObjectName(QLatin1String(objectName));
    m_dialog->setWindowTitle(QStringLiteral("请稍候"));
    m_dialog->setAccessibleName(label);
    m_dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                             | Qt::WindowCloseButtonHint);
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setMinimumDuration(500);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setValue(0);  // starts the half second
}

TaskProgress::~TaskProgress() { delete m_dialog; }

bool TaskProgress::update(qint64 done)
{
    m_dialog->setValue(m_total > 0 ? int(std::min(done, m_total) * scale / m_total) : 0);
    // Until the dialog shows, only timers and painting run: no click may start other
    // work in the middle of this one. Once shown, it is modal and takes the events itself.
    if (!m_dialog->isVisible())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return !m_dialog->wasCanceled();
}
