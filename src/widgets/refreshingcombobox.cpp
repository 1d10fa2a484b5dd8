/*
 * Keeps an editable combo box's list in step with its source: showPopup refills the list just
 * before it drops down, and refill and clearAll rebuild it under a signal blocker, so listeners
 * see no index or text changes.
 */
#include "refreshingcombobox.h"

#include <QLineEdit>

RefreshingComboBox::RefreshingComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Choosing a value must not be second-guessed by completion of a typed prefix.
    setCompleter(nullptr);
    setMaxVisibleItems(20);
}

void RefreshingComboBox::refill()
{
    if (!m_source)
        return;
    const QString text = currentText();
    const QSignalBlocker blocker(this);
    clear();
    addItems(m_source());
    // With no item selected, setEditText puts back exactly the text that was typed instead of the
    // first matching entry.
    setCurrentIndex(-1);
    setEditText(text);
}

void RefreshingComboBox::clearAll()
{
    const QSignalBlocker blocker(this);
    clear();
    clearEditText();
}

void RefreshingComboBox::showPopup()
{
    refill();
    QComboBox::showPopup();
}
