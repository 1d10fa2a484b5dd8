#pragma once
// The data grid's find dialog: a text, one column or all, part or whole of the value,
// find next and find previous. It only asks; the grid searches.

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QLineEdit;

// What a grid search looks for. Texts are compared as the grid shows them (yes/no as
// "是"/"否"), ignoring case.
struct GridSearch {
    QString text;
    int column = -1;          // -1: every visible column
    bool wholeValue = false;  // the whole cell rather than a part of it

    bool matches(const QString &cell) const;
};

class GridFindDialog : public QDialog {
    Q_OBJECT
public:
    explicit GridFindDialog(QWidget *parent = nullptr);

    void setColumnTitles(const QStringList &titles);
    GridSearch search() const;

signals:
    void findRequested(const GridSearch &search, bool backwards);

private:
    QLineEdit *m_text;
    QComboBox *m_column;
    QComboBox *m_match;
};
