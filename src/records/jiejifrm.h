#pragma once
// The intake window: one customer, two dates and one grid row per phone booked in.

#include <QList>
#include <QWidget>

#include "records/store/intakestore.h"

class IntakeGrid;
class QDateEdit;
class QLabel;
class QPushButton;
class RefreshingComboBox;

class Tjieji : public QWidget {
    Q_OBJECT
public:
    explicit Tjieji(QWidget *parent = nullptr);

    void save();

protected:
    void showEvent(QShowEvent *event) override;
    // Rows typed and not saved are lost only when the clerk says so.
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *createHeader();
    QWidget *createButtons();
    void prepare();
    void customerChosen(const QString &customer);
    QList<IntakeStore::Row> gridRows() const;
    void showProblem(const IntakeStore::Problem &problem);
    bool confirmSerials(const QList<IntakeStore::Row> &rows);
    void resetAfterSave();
    void showNextRecordNumber();
    void importFromWorkbook();

    RefreshingComboBox *m_customer;
    RefreshingComboBox *m_phone;
    QDateEdit *m_arrival;
    QDateEdit *m_intake;
    QLabel *m_nextNumber;
    IntakeGrid *m_grid;
    QPushButton *m_save;
    QPushButton *m_import;
    QPushButton *m_close;
    bool m_prepared = false;
};
