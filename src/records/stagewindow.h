#pragma once
// What the pick-up and repair windows share beyond the check list: the list's search, the
// batch date, and the batch save that copies the saved phones into 临时 and offers them as a
// file through a hidden export grid.

#include "checklistwindow.h"
#include "grid/gridexport.h"

class DataGrid;
class QComboBox;
class QDateEdit;
class QLineEdit;

class StageWindow : public CheckListWindow {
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

    void prepare() override;

    // The batch save: `save` commits the batch with its rows of 临时, then the committed rows
    // are read back into the export grid, the success message is shown, the export offered
    // and the window closed. A failed save writes nothing, shows its text and keeps the
    // window open; a failed export leaves the batch saved (the exporter has said why).
    void saveBatch(const std::function<void()> &save);

    QWidget *searchControls();

    const StageStore::Stage m_stage;
    QComboBox *m_searchField;
    QLineEdit *m_searchText;
    QPushButton *m_showAll;
    QDateEdit *m_date;
    QPushButton *m_save;
    DataGrid *m_exportGrid;
    QPushButton *m_exportButton;

private:
    const Texts m_texts;
    GridExporter m_exporter;
};
