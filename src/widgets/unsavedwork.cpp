/*
 * Backs the close guard of forms: mayClose asks the operator through Prompt before work named as
 * unsaved is lost, and SavedTexts compares the boxes' current texts with the snapshot its keep
 * call last took.
 */
#include "unsavedwork.h"

#include "prompt.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace UnsavedWork {
namespace {

QString textOf(const QWidget *box)
{
    if (const auto *edit = qobject_cast<const QLineEdit *>(box))
        return edit->text();
    if (const auto *combo = qobject_cast<const QComboBox *>(box))
        return combo->currentText();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(box))
        return plain->toPlainText();
    // Any other widget counts as holding an empty text, so it never shows a change.
    return QString();
}

} // namespace

bool mayClose(QWidget *window, QCloseEvent *event, const QString &unsaved)
{
    // An empty description lets the window close without asking; otherwise only a Yes does, and
    // the event is ignored for No.
    if (unsaved.isEmpty()
        || Prompt::message(window, unsaved + QStringLiteral("，关闭窗口将丢失这些内容。确实要关闭吗？"),
                           QStringLiteral("提示"), Prompt::Icon::Question, Prompt::Buttons::YesNo)
               == Prompt::Answer::Yes)
        return true;
    event->ignore();
    return false;
}

void SavedTexts::keep()
{
    m_texts.clear();
    for (const QWidget *box : m_boxes)
        m_texts << textOf(box);
}

bool SavedTexts::changed() const
{
    for (qsizetype index = 0; index < m_boxes.size(); ++index) {
        // value() gives an empty string past the end of the kept list, so before any keep a box
        // holding text counts as changed.
        if (textOf(m_boxes.at(index)) != m_texts.value(index))
            return true;
    }
    return false;
}

} // namespace UnsavedWork
