#pragma once
// The loan list "备用手机使用情况/返还": the loans by state and loan date, a search by the
// spare phone's serial, the export of the list, and the return of a spare phone by a
// double-click on its loan. An open loan whose customer already has their own phone back
// stands out in amber with the date of that return.

#include "loaners/store/loanerstore.h"
#include "grid/gridexport.h"

#include <QWidget>
#include <memory>

class DataGrid;
class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class Tshoujifanhuancaozuo;

class Tshoujifanhuan : public QWidget {
    Q_OBJECT
public:
    explicit Tshoujifanhuan(QWidget *parent = nullptr);
    ~Tshoujifanhuan() override;

    // Lists the loans of the chosen state and dates ("开始查询").
    void query();
    // Lists the loans of every state whose spare phone's serial contains the search text.
    void search();
    // Opens the return of the current loan.
    void returnCurrent();
    void exportList();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *createConditions();
    QWidget *createSearch();
    void load(const LoanerStore::ListQuery &list);

    QDateEdit *m_from;
    QDateEdit *m_to;
    QCheckBox *m_allDates;
    QList<QRadioButton *> m_states;  // 未返还, 已返还, 显示全部
    QPushButton *m_query;
    QPushButton *m_export;
    QPushButton *m_quit;
    QLineEdit *m_searchText;
    DataGrid *m_grid;
    GridExporter m_exporter;
    // A window of its own, reused for every return.
    std::unique_ptr<Tshoujifanhuancaozuo> m_dialog;
    bool m_prepared = false;
};
