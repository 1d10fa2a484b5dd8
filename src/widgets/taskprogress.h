#pragma once
// The progress of a long export or search: a window-modal dialog with a cancel button
// that appears once the work has run for half a second, and never for quick work.
//
//     TaskProgress progress(this, QStringLiteral("正在导出数据..."), rows);
//     while (...) { if (!progress.update(done)) break; }   // false: cancelled

#include <QString>

class QProgressDialog;
class QWidget;

class TaskProgress {
public:
    // `total` steps make the whole; 0 when not known.
    TaskProgress(QWidget *parent, const QString &label, qint64 total);
    ~TaskProgress();
    TaskProgress(const TaskProgress &) = delete;
    TaskProgress &operator=(const TaskProgress &) = delete;

    // Shows `done` steps and lets the dialog take its events; false once the operator
    // has cancelled.
    bool update(qint64 done);

    // The dialog's object name, for tests that press its cancel button.
    static const char *objectName;

private:
    QProgressDialog *m_dialog;
    qint64 m_total;
};
