/*
 * Builds the find dialog's form and turns each button click into a findRequested signal carrying a
 * GridSearch read from the widgets at that moment. The dialog never searches itself. The column
 * list always starts with an all-columns entry, so a combo index minus one is the column number
 * and -1 means every column. GridSearch::matches does the case-insensitive comparison of one
 * cell's text.
 */
#include "gridfinddialog.h"

#include "widgets/formhelpers.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

bool GridSearch::matches(const QString &cell) const
{
    // With empty text, a whole-value search matches only empty cells, while the part search below
    // matches every cell, since every string contains the empty string.
    if (wholeValue)
        return cell.compare(text, Qt::CaseInsensitive) == 0;
    return cell.contains(text, Qt::CaseInsensitive);
}

namespace {

QPushButton *button(const QString &objectName, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(objectName);
    // The '&' mnemonic marker is dropped from the accessible name: "查找下一个(&F)" becomes "查找下一个(F)".
    b->setAccessibleName(QString(caption).remove(QLatin1Char('&')));
    return b;
}

} // namespace

GridFindDialog::GridFindDialog(QWidget *parent)
    : QDialog(parent),
      m_text(new QLineEdit(this)),
      m_column(new QComboBox(this)),
      m_match(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("查找"));
    m_text->setObjectName(QStringLiteral("findText"));
    m_column->setObjectName(QStringLiteral("findColumn"));
    m_match->setObjectName(QStringLiteral("findMatch"));
    m_match->addItems({QStringLiteral("部分匹配"), QStringLiteral("整个字段匹配")});

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("查找内容(&N)："), m_text);
    form->addRow(QStringLiteral("查找范围(&L)："), m_column);
    form->addRow(QStringLiteral("匹配方式(&M)："), m_match);

    QPushButton *next = button(QStringLiteral("findNext"), QStringLiteral("查找下一个(&F)"), this);
    QPushButton *previous =
        button(QStringLiteral("findPrevious"), QStringLiteral("查找上一个(&P)"), this);
    QPushButton *close = button(QStringLiteral("findClose"), QStringLiteral("关闭"), this);
    // As the default button, Enter in the text field acts as find next.
    next->setDefault(true);
    auto *buttons = Form::buttonRow({next, previous, close});

    Form::stack(this, {form, buttons});

    // search() runs at click time, so edits made between clicks apply to the next search.
    connect(next, &QPushButton::clicked, this, [this] { emit findRequested(search(), false); });
    connect(previous, &QPushButton::clicked, this, [this] { emit findRequested(search(), true); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
}

void GridFindDialog::setColumnTitles(const QStringList &titles)
{
    const int chosen = m_column->currentIndex();
    m_column->clear();
    m_column->addItem(QStringLiteral("全部列"));
    m_column->addItems(titles);
    // The choice is read before clear() and kept when it still fits: with three titles, index 3
    // stays. With two titles, index 3 falls back to 0 (all columns), and -1 from an empty combo
    // becomes 0.
    m_column->setCurrentIndex(chosen < m_column->count() ? qMax(0, chosen) : 0);
}

GridSearch GridFindDialog::search() const
{
    GridSearch search;
    search.text = m_text->text();
    // Index 0 is "全部列", so it maps to -1, and index 2 maps to column 1.
    search.column = m_column->currentIndex() - 1;
    search.wholeValue = m_match->currentIndex() == 1;
    return search;
}
