/*
 * Base window for ticked lists of service records: a CheckList in a titled frame, a ticked count
 * below it and a LiveList watching the service-record table. load runs a query and keeps it so
 * that reload can repeat it and select the same 编号 again; the live list reloads only while nothing
 * is ticked, no cell is changed and unsavedWork() is empty. prepare runs once, on the first show.
 * saveBatch runs a save and, when it succeeds, marks the window saved, confirms and closes it, so
 * closing then asks nothing about unsaved work.
 */
#include "checklistwindow.h"

#include "core/servicerecord.h"
#include "grid/livelist.h"
#include "widgets/generalerror.h"
#include "base/programtitle.h"
#include "grid/checklist.h"
#include "widgets/formhelpers.h"
#include "widgets/prompt.h"
#include "widgets/unsavedwork.h"
#include "sql/sql.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CheckListWindow::CheckListWindow(const QString &listTitle, const QList<GridColumn> &listColumns, QWidget *parent)
    : QWidget(parent),
      m_list(new CheckList(this)),
      m_tickedCount(new QLabel(this)),
      m_listFrame(nullptr),
      m_tickAll(Form::button(QStringLiteral("Button1"), QStringLiteral("全选"), this)),
      m_tickNone(Form::button(QStringLiteral("Button2"), QStringLiteral("全不选"), this)),
      m_quit(Form::button(QStringLiteral("BitBtn2"), QStringLiteral("退出"), this)),
      m_live(new LiveList({QString::fromUtf8(ServiceRecord::TableName)}, this))
{
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    m_list->setObjectName(QStringLiteral("DBAdvListView1"));
    m_list->setAccessibleName(listTitle);
    m_list->setColumns(listColumns);
    m_tickedCount->setObjectName(QStringLiteral("TickedCount"));
    m_tickedCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Shows 已选 0 台 before any list is loaded.
    showTickedCount(0);
    m_listFrame = new QGroupBox(listTitle, this);
    auto *listLayout = new QVBoxLayout(m_listFrame);
    listLayout->addWidget(m_list, 1);
    listLayout->addWidget(m_live);
    listLayout->addWidget(m_tickedCount);
    connect(m_list, &CheckList::tickedCountChanged, this, &CheckListWindow::showTickedCount);

    // Ticks and typed cells are the clerk's work, which a refresh would drop.
    m_live->hookUp([this] { return m_list->tickedCount() == 0 && !m_list->hasChangedCells() && unsavedWork().isEmpty(); },
                   [this] { reload(); });

    connect(m_tickAll, &QPushButton::clicked, m_list, &CheckList::tickAll);
    connect(m_tickNone, &QPushButton::clicked, m_list, &CheckList::tickNone);
    connect(m_quit, &QPushButton::clicked, this, &CheckListWindow::closeWindow);
}

// Read as it is shown, also by a screen reader.
void CheckListWindow::showTickedCount(int count)
{
    m_tickedCount->setText(QStringLiteral("已选 %1 台").arg(count));
    m_tickedCount->setAccessibleName(m_tickedCount->text());
}

QGroupBox *CheckListWindow::frame(const QString &title, QWidget *content)
{
    // Wraps one control in the list form of frame.
    return frame(title, QList<QWidget *>{content});
}

QGroupBox *CheckListWindow::frame(const QString &title, const QList<QWidget *> &contents)
{
    auto *box = new QGroupBox(title, this);
    auto *layout = new QHBoxLayout(box);
    for (QWidget *content : contents) {
        layout->addWidget(content);
        // Only a frame holding a single control lends its title as that control's accessible name,
        // and only when the control has none of its own.
        if (contents.size() == 1 && content->accessibleName().isEmpty())
            content->setAccessibleName(title);
    }
    return box;
}

void CheckListWindow::setTabChain(const QList<QWidget *> &controls)
{
    // Chains each control to the next; with fewer than two controls nothing changes.
    for (int i = 1; i < controls.size(); ++i)
        setTabOrder(controls.at(i - 1), controls.at(i));
}

void CheckListWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The flag makes prepare run on the first show only, not again when a minimised window is
    // shown once more.
    if (!m_prepared) {
        m_prepared = true;
        prepare();
    }
}

void CheckListWindow::closeEvent(QCloseEvent *event)
{
    // After a successful save the window closes without asking; otherwise it closes only when
    // UnsavedWork::mayClose allows it.
    if (m_saved || UnsavedWork::mayClose(this, event, unsavedWork()))
        QWidget::closeEvent(event);
}

void CheckListWindow::load(const StageStore::ListQuery &query)
{
    // The query is kept even when loading fails, so a later reload repeats it.
    m_shown = query;
    m_live->clear();
    try {
        m_list->load(query.statement, query.values);
    } catch (const Failure &error) {
        GeneralError::show(this, error.message());
    }
}

void CheckListWindow::reload()
{
    // Before the first load there is no query to repeat.
    if (m_shown.statement.isEmpty())
        return;
    const QString number = QStringLiteral("编号");
    const QVariant selected = m_list->value(m_list->selectedRow(), number);
    load(m_shown);
    // The loop runs only for a valid 编号 and selects the first row with the same value; a record no
    // longer listed leaves no selection.
    for (int row = 0; selected.isValid() && row < m_list->rowCount(); ++row) {
        if (m_list->value(row, number) == selected) {
            m_list->selectRecord(row);
            return;
        }
    }
}

void CheckListWindow::saveBatch(const std::function<void()> &save, const std::function<void()> &showSaved)
{
    try {
        save();
    } catch (const Failure &error) {
        // On failure the message is shown and the window stays open, with m_saved still false.
        Prompt::message(this, error.message(), ProgramTitle::name(), Prompt::Icon::None);
        return;
    }
    // m_saved is set before closing, so closeEvent does not ask about the work just saved.
    m_saved = true;
    showSaved();
    closeWindow();
}

void CheckListWindow::closeWindow() { Form::closeWithFrame(this); }
