/*
 * Filters every control but the last and, on Return or Enter, gives focus to the control after it
 * in the list.
 */
#include "enterchain.h"

#include "formhelpers.h"

#include <QWidget>

EnterChain::EnterChain(const QList<QWidget *> &controls, QObject *parent) : QObject(parent)
{
    for (QWidget *control : controls) {
        m_controls << control;
        // Compared by pointer, so if the last control also appears earlier in the list, that
        // earlier entry gets no filter either.
        if (control != controls.last())
            control->installEventFilter(this);
    }
}

bool EnterChain::eventFilter(QObject *watched, QEvent *event)
{
    if (Form::isEnterKey(event)) {
        for (int i = 0; i + 1 < m_controls.size(); ++i) {
            // A QPointer turns null once its control is destroyed. Enter on the control before it
            // then reaches that control normally.
            if (m_controls.at(i) == watched && m_controls.at(i + 1)) {
                m_controls.at(i + 1)->setFocus(Qt::OtherFocusReason);
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
