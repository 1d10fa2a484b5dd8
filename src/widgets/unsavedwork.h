#pragma once
// A window that holds typed work not yet saved asks before it closes, whichever way it is
// closed: its own button, Esc or Ctrl+W (关闭窗口), or its frame's close box. Ticks and
// choices are no typed work; texts typed into boxes or cells are.

#include <QList>
#include <QString>
#include <QStringList>

class QCloseEvent;
class QWidget;

namespace UnsavedWork {

// For a window's closeEvent: when `unsaved` names work not yet saved ("表格中的接机记录还没有
// 保存"), asks whether to close all the same, and ignores `event` unless the answer is Yes.
// True when the window may close.
bool mayClose(QWidget *window, QCloseEvent *event, const QString &unsaved);

// The texts of a form's boxes (line edits, combo boxes' edit texts, plain text edits) as
// last saved, to tell what was typed since.
class SavedTexts {
public:
    explicit SavedTexts(const QList<QWidget *> &boxes) : m_boxes(boxes) {}

    // The texts the boxes hold now are saved, or are what the form opened with.
    void keep();
    // Whether a box holds another text than the one kept.
    bool changed() const;

private:
    QList<QWidget *> m_boxes;
    QStringList m_texts;
};

} // namespace UnsavedWork
