#pragma once
// The loaner stock window "备用手机档案管理": adds spare phones, deletes them and searches the
// stock. Lending and returning are done elsewhere.

#include <QWidget>

class DataGrid;
class QComboBox;
class QLineEdit;
class QPushButton;
class RefreshingComboBox;

class Tbeiyongshouji : public QWidget {
    Q_OBJECT
public:
    explicit Tbeiyongshouji(QWidget *parent = nullptr);

    void save();
    void deleteSelected();
    // Reruns the quick search with the chosen column and the search text.
    void search();

protected:
    void showEvent(QShowEvent *event) override;
    // Closing asks first while a typed spare phone is not saved.
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *createEntries();
    QWidget *createSearch();
    void prepare();
    void checkSerialOnLeaving();
    void refuseSerial(const QString &message);
    void resetForm();
    void showAll();
    void load(const QString &statement, const QVariantList &values);

    QLineEdit *m_serial;
    RefreshingComboBox *m_brand;
    RefreshingComboBox *m_model;
    RefreshingComboBox *m_colour;
    RefreshingComboBox *m_accessories;
    QPushButton *m_save;
    QPushButton *m_delete;
    QPushButton *m_quit;
    QComboBox *m_searchField;
    QLineEdit *m_searchText;
    DataGrid *m_grid;
    bool m_prepared = false;
    bool m_checking = false;
};
