#pragma once
// Helpers for driving the pick-up, repair and return windows in tests, and the set-up their
// tests share.

#include "fixture.h"
#include "grid/checklist.h"
#include "xlsrows.h"
#include "widgets/prompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

template <typename T>
T *namedChild(const QWidget *parent, const char *name)
{
    T *found = parent->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

// Runs `step` on the modal dialog that the next action opens; rejects it afterwards if
// the step left it open, so that a failing step cannot hang the test.
inline void whenModal(std::function<void(QWidget *)> step)
{
    QTimer::singleShot(0, [step] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog)
            qFatal("no modal dialog");
        step(dialog);
        if (dialog->isVisible())
            dialog->close();
    });
}

// Where Tab moves the focus from `from`, named by whichever of `names` the focused control
// belongs to (an editable drop-down hands its focus to its text box). A date box is put on
// its last part first, since Tab walks its parts before leaving it.
inline QString tabFrom(QWidget *window, QWidget *from, const QStringList &names)
{
    from->setFocus();
    if (auto *date = qobject_cast<QDateEdit *>(from))
        date->setCurrentSectionIndex(date->sectionCount() - 1);
    QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
    for (QWidget *control = window->focusWidget(); control && control != window; control = control->parentWidget()) {
        if (names.contains(control->objectName()))
            return control->objectName();
    }
    return QString();
}

inline void doubleClickRow(CheckList *list, int row)
{
    const QRect cell = list->visualRect(list->model()->index(row, 1));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
}

// Counts rows from a connection of its own, which sees only committed data.
inline int committedCount(const ProgramFixture &program, const QString &statement)
{
    return program.committedScalar(statement).toInt();
}

// The set-up of a window test: a program folder with operator `operatorNumber` signed in
// before each test function, the window under test opened afresh by openWindow() with the
// prompts seen so far forgotten, and both gone after the function. A test class derives
// from it and calls start() and finish() from its init() and cleanup() slots.
template <typename Window>
class WindowTest : public QObject {
protected:
    explicit WindowTest(const char *operatorNumber) : m_operator(QString::fromLatin1(operatorNumber)) {}

    void start() { m_program = ProgramFixture::signedIn(m_operator); }
    void finish()
    {
        m_window.reset();
        m_program.reset();
    }
    void openWindow()
    {
        m_window = std::make_unique<Window>();
        m_window->show();
        Prompt::Script::clearShown();
    }
    CheckList *list() const { return namedChild<CheckList>(m_window.get(), "DBAdvListView1"); }
    void click(const char *name) const
    {
        QTest::mouseClick(namedChild<QAbstractButton>(m_window.get(), name), Qt::LeftButton);
    }

    std::unique_ptr<ProgramFixture> m_program;
    std::unique_ptr<Window> m_window;

private:
    QString m_operator;
};
