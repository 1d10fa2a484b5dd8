#pragma once
// The reminders window "提醒": on three tabs, the phones that have waited longer than a
// number of days for pick-up, for repair and for the return to the customer. Each tab's day
// box stands at the head of its page, inside its caption's words, and the tab repeats the
// caption with the days in use; every change of a box lists its tab again. The day counts and
// "软件启动后自动显示" are kept in the settings file when the window closes.

#include "records/store/reminderstore.h"

#include <QWidget>

class DataGrid;
class LiveList;
class QCheckBox;
class QLineEdit;
class QTabWidget;

class Ttixing : public QWidget {
    Q_OBJECT
public:
    explicit Ttixing(QWidget *parent = nullptr);

    // Lists a tab's phones for the days its box says.
    void listTab(ReminderStore::Tab tab);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    struct Page {
        QLineEdit *days;
        DataGrid *grid;
        QString before;  // the caption's parts around the days
        QString after;
    };

    void addPage(ReminderStore::Tab tab, const QString &before, const QString &after);
    void prepare();
    // Reads every tab's list again, each keeping its current row's place.
    void refreshPages();
    const Page &page(ReminderStore::Tab tab) const { return m_pages.at(ReminderStore::indexOf(tab)); }

    QTabWidget *m_tabs;
    QCheckBox *m_openAtStart;
    LiveList *m_live;
    QList<Page> m_pages;
    bool m_prepared = false;
};
