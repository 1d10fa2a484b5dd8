#pragma once
// The preview window of a packing list: zoom, pages, print, page setup, find, save as PDF,
// as a workbook or as a packing-list file, and open such a file again to reprint it.
//
//     PackingListPreview::preview(this, list);   // returns when the window is closed
//     PackingListPreview::openSaved(this);        // asks for a saved file and previews it

#include "packinglist.h"

#include <QDialog>
#include <QPrinter>
#include <functional>

class QLabel;
class QPrintPreviewWidget;
class QToolBar;

class PackingListPreview : public QDialog {
    Q_OBJECT
public:
    explicit PackingListPreview(const PackingList &list, QWidget *parent = nullptr);
    ~PackingListPreview() override;

    // Shows `list` in a modal preview window and returns when it has been closed.
    static void preview(QWidget *parent, const PackingList &list);
    // Asks for a saved packing-list file and previews it; a file that cannot be read is
    // reported and nothing is shown.
    static void openSaved(QWidget *parent);

    const PackingList &packingList() const { return m_list; }
    void setPackingList(const PackingList &list);
    QPrinter &printer() { return m_printer; }
    QPrintPreviewWidget *view() const { return m_view; }
    // The texts 查找 marked in the preview, as last painted.
    QList<PackingListReport::Mark> marks() const { return m_marks; }
    // The window's size on a screen whose free area is `available`: wide enough for every
    // command of its tool bar, as tall as a page wants.
    QSize sizeFor(const QSize &available) const;

    // The window's commands.
    void print();
    void pageSetup();
    void find();
    void savePdf();
    void saveWorkbook();
    void saveFile();
    void openFile();

private:
    void addCommand(QToolBar *bar, const QString &name, const QString &text, const QKeySequence &keys,
                    const std::function<void()> &run);
    void showPageNumber();

    PackingList m_list;
    QPrinter m_printer;
    QPrintPreviewWidget *m_view;
    QToolBar *m_bar;
    QLabel *m_pageNumber;
    QString m_marked;
    QList<PackingListReport::Mark> m_marks;
};

// Test hook: while installed, preview() shows no window and does not wait. It records the
// list it was given and runs the installed step, if any, on a preview window that is never
// shown, so a test can use its commands.
namespace PreviewScript {
void install();
void uninstall();
bool installed();
void setStep(std::function<void(PackingListPreview &)> step);
QList<PackingList> shown();
}
