/*
 * Builds the search, batch date and batch save shared by the pick-up and repair windows on top of
 * CheckListWindow. The constructor creates every control, including a hidden export grid and its
 * hidden export button. prepare refills the stage's search fields, clears the search text, sets
 * today's date and loads the waiting list. After that, typing reruns search and the show-all
 * button reruns reloadAll, and both feed load. saveBatch passes the caller's save to the base
 * class with a follow-up that fills the export grid and offers the file.
 */
#include "stagewindow.h"

#include "core/servicerecord.h"
#include "grid/checklist.h"
#include "grid/datagrid.h"
#include "widgets/formhelpers.h"
#include "widgets/prompt.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

StageWindow::StageWindow(StageStore::Stage stage, const QList<GridColumn> &listColumns,
                         const Texts &texts, QWidget *parent)
    : CheckListWindow(texts.listTitle, listColumns, parent),
      m_stage(stage),
      m_searchField(new QComboBox(this)),
      m_searchText(new QLineEdit(this)),
      m_showAll(Form::button(QStringLiteral("BitBtn3"), texts.showAll, this)),
      m_date(Form::datePicker(QStringLiteral("DateTimePicker1"), this)),
      m_save(Form::button(QStringLiteral("BitBtn1"), texts.save, this)),
      m_exportGrid(new DataGrid(this)),
      m_exportButton(Form::button(QStringLiteral("BitBtn4"), QStringLiteral("导出"), this)),
      m_texts(texts)
{
    m_searchField->setObjectName(QStringLiteral("ComboBox2"));
    m_searchField->setEditable(true);
    // Typed text never joins the list, so currentText can be a field name StageStore::search does
    // not accept; search handles that case.
    m_searchField->setInsertPolicy(QComboBox::NoInsert);
    m_searchField->setMinimumContentsLength(6);
    m_searchText->setObjectName(QStringLiteral("Edit2"));
    m_searchText->setMinimumWidth(160);

    m_exportGrid->setObjectName(QStringLiteral("DBGridEh1"));
    m_exportGrid->setAccessibleName(QStringLiteral("保存的记录"));
    m_exportGrid->setColumns(ServiceRecord::batchColumns());
    // The grid is never shown: it only holds the saved rows the exporter writes out.
    m_exportGrid->hide();
    m_exportButton->hide();

    connect(m_searchText, &QLineEdit::textChanged, this, &StageWindow::search);
    connect(m_showAll, &QPushButton::clicked, this, &StageWindow::reloadAll);
    connect(m_exportButton, &QPushButton::clicked, this,
            [this] { m_exporter.save(this, *m_exportGrid, m_texts.exportName); });
}

QWidget *StageWindow::searchControls()
{
    auto *contains = new QLabel(QStringLiteral("包含"), this);
    contains->setBuddy(m_searchText);
    m_searchText->setAccessibleName(contains->text());
    m_searchField->setAccessibleName(QStringLiteral("检索"));
    return frame(QStringLiteral("检索"), {m_searchField, contains, m_searchText});
}

void StageWindow::prepare()
{
    m_searchField->clear();
    m_searchField->addItems(StageStore::searchFields(m_stage));
    m_searchField->setCurrentIndex(0);
    {
        // Blocked so that clearing the box does not fire search before reloadAll loads the full
        // list.
        const QSignalBlocker blocker(m_searchText);
        m_searchText->clear();
    }
    m_date->setDate(QDate::currentDate());
    reloadAll();
}

void StageWindow::reloadAll() { load(StageStore::waiting(m_stage)); }

void StageWindow::search()
{
    const QString field = m_searchField->currentText();
    // No query comes back when the field is not one the stage offers. The list is then emptied
    // with the stage's empty query, so no stale rows stay on screen under the error.
    if (const auto query = StageStore::search(m_stage, field, m_searchText->text())) {
        load(*query);
        return;
    }
    load(StageStore::none(m_stage));
    Prompt::message(this, QStringLiteral("“%1”不能用于检索，请从下拉列表中选择检索的项目！").arg(field),
                    QStringLiteral("提示"), Prompt::Icon::Error);
}

void StageWindow::saveBatch(const std::function<void()> &save)
{
    // With an empty list nothing is saved and no message appears.
    if (m_list->rowCount() == 0)
        return;
    // The follow-up reads the committed scratch rows into the hidden grid before the exporter
    // writes from it.
    CheckListWindow::saveBatch(save, [&] {
        const StageStore::ListQuery scratch = StageStore::scratchRows();
        m_exportGrid->setQuery(scratch.statement, scratch.values);
        Prompt::message(this, m_texts.success, QStringLiteral("提示"), Prompt::Icon::Information);
        m_exporter.save(this, *m_exportGrid, m_texts.exportName);
    });
}
