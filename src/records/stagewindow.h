#pragma once
// What the pick-up and repair windows share: the list of phones waiting at the stage with a
// tick per row, its search, the batch date, and the batch save that copies the saved phones
// into 临时 and offers them as a file through a hidden export grid.

#include "stagestore.h"
#include "app/gridexport.h"
#include "platform/gridcolumn.h"

#include <QWidget>
#include <functional>

class CheckList;
class DataGrid;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;

class StageWindow : public QWidget {
    Q_OBJECT
public:
    // Reloads the whole list, dropping ticks and in-memory changes.
    void reloadAll();
    // Reruns the search with the search box's text.
    void search();

protected:
    struct Texts {
        QString listTitle;   // the frame around the list
        QString showAll;     // the button that reloads the whole list
        QString save;        // the button of the batch save
        QString success;     // shown once the batch is written
        QString exportName;  // the file name the export proposes
    };

    StageWindow(StageStore::Stage stage, const QList<GridColumn> &listColumns, const Texts &texts,
                QWidget *parent);

    void showEvent(QShowEvent *event) override;
    // Puts the controls into their opening state; runs when the window is first shown.
    virtual void prepare();

    // The batch save: 临时 emptied, then in one transaction `writeRows`, the read-back into
    // the export grid, the success message, the export, the closing of the window and the
    // commit. A failure rolls everything back, shows its text and keeps the window open.
    void saveBatch(const std::function<void()> &writeRows);
    void closeWindow();

    // A frame with a title around `content`, named by its title for screen readers.
    QGroupBox *frame(const QString &title, QWidget *content);
    QGroupBox *frame(const QString &title, const QList<QWidget *> &contents);
    QWidget *searchControls();
    // The order Tab walks the controls in, as they stand in the window.
    void setTabChain(const QList<QWidget *> &controls);

    const StageStore::Stage m_stage;
    CheckList *m_list;
    QGroupBox *m_listFrame;
    QComboBox *m_searchField;
    QLineEdit *m_searchText;
    QPushButton *m_showAll;
    QPushButton *m_tickAll;
    QPushButton *m_tickNone;
    QDateEdit *m_date;
    QPushButton *m_save;
    QPushButton *m_quit;
    DataGrid *m_exportGrid;
    QPushButton *m_exportButton;

private:
    void load(const StageStore::ListQuery &query);
    QWidget *frameWindow();

    const Texts m_texts;
    GridExporter m_exporter;
    bool m_prepared = false;
};

namespace StageColumns {
// The 36 columns of the export grid of a saved batch, with its footer.
QList<GridColumn> exportGrid();
}
