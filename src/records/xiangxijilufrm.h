#pragma once
// The history window "手机售后服务历史记录查询": every service record, filtered by stage, by one
// of the four stage dates, by customer and by model, or found by a part of its serial. A
// double-click edits the repair remark, "删除记录" deletes a record (administrator only),
// "返回上一流程" undoes a record's latest stage, and "EXCEL" saves the list to a file.

#include "records/store/historystore.h"
#include "grid/gridexport.h"

#include <QWidget>

class DataGrid;
class LiveList;
class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;

class Txiangxijilu : public QWidget {
    Q_OBJECT
public:
    explicit Txiangxijilu(QWidget *parent = nullptr);

    // "开始查询": lists the records the filter controls let through.
    void runQuery();
    // Enter in the serial box: the records whose serial contains its text.
    void searchSerial();
    // Sets the filter controls to `chosen` and runs the query, as another window asks
    // (the dashboard's stage figures).
    void showFiltered(const HistoryStore::Filter &chosen);
    // Asks for the current record's repair remark and stores it.
    void editRemark();
    // "删除记录".
    void deleteRecord();
    // "返回上一流程".
    void rollBack();
    void exportList();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void prepare();
    void arrange();
    QGroupBox *choiceGroup(const QString &name, const QString &title, const QStringList &choices,
                           QButtonGroup *group);
    HistoryStore::Filter filter() const;
    // Shows the rows of `query`, which becomes the list's last statement.
    void load(const HistoryStore::ListQuery &query);
    // Runs the last statement again; the first row becomes current.
    void reopen();
    QString currentNumber() const;
    void closeWindow();

    QButtonGroup *m_stage;
    QButtonGroup *m_dateField;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QComboBox *m_customer;
    QCheckBox *m_allCustomers;
    QComboBox *m_model;
    QCheckBox *m_allModels;
    QLineEdit *m_serial;
    QPushButton *m_query;
    QPushButton *m_delete;
    QPushButton *m_export;
    QPushButton *m_quit;
    DataGrid *m_grid;
    LiveList *m_live;
    QAction *m_rollBack;
    GridExporter m_exporter;
    bool m_prepared = false;
};
