/*
 * Installs a filter on a list view, owned by the view, that turns a bare Menu key or Shift+F10
 * into a keyboard context-menu event sent to the view's viewport.
 */
#include "menukeys.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>

namespace MenuKeys {
namespace {

bool isMenuKey(const QKeyEvent *key)
{
    return (key->key() == Qt::Key_Menu && key->modifiers() == Qt::NoModifier)
        || (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier);
}

class Filter : public QObject {
public:
    explicit Filter(QAbstractItemView *view) : QObject(view), m_view(view) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_view || event->type() != QEvent::KeyPress || !isMenuKey(static_cast<QKeyEvent *>(event)))
            return false;
        // The middle of the current row's first cell in sight, or the list's corner.
        QWidget *viewport = m_view->viewport();
        const QRect cell = m_view->visualRect(m_view->currentIndex()).intersected(viewport->rect());
        // With no current row in sight the rectangle is empty, and the menu opens at the
        // viewport's top-left corner.
        const QPoint at = cell.isEmpty() ? QPoint(0, 0) : cell.center();
        QContextMenuEvent request(QContextMenuEvent::Keyboard, at, viewport->mapToGlobal(at));
        // Sent to the viewport, where a list view takes its context-menu events; the key press
        // itself is then consumed.
        QCoreApplication::sendEvent(viewport, &request);
        return true;
    }

private:
    QAbstractItemView *m_view;
};

} // namespace

void install(QAbstractItemView *view) { view->installEventFilter(new Filter(view)); }

} // namespace MenuKeys
