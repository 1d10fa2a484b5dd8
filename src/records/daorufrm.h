#pragma once
// The dialog that books phones in from an Excel 97-2003 workbook, one intake row per
// sheet row that names a model. Created once and shown modally from the intake window.

#include "widgets/entrydialog.h"
#include <QString>

class QLineEdit;
class QPushButton;
class QToolButton;

class Tdaoru : public EntryDialog {
    Q_OBJECT
public:
    // `operatorNumber` is the logged-in operator, stamped on every imported row.
    explicit Tdaoru(const QString &operatorNumber, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *createExplanation();
    QWidget *createFileBox();
    void browse();
    void startImport();

    QString m_operator;
    QLineEdit *m_path;
    QLineEdit *m_sheet;
    QToolButton *m_browse;
    QPushButton *m_import;
    QPushButton *m_quit;
};
