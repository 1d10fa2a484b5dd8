#pragma once
// The program's look: the Fusion style, with date pickers wide enough for their date beside
// the drop-down arrow of their calendar.

#include <QColor>
#include <QProxyStyle>

class ProgramStyle : public QProxyStyle {
    Q_OBJECT
public:
    ProgramStyle();

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contents,
                           const QWidget *widget) const override;

    // The background of a list row that asks for attention: a light amber, on which the
    // list's black text stays readable.
    static QColor attentionBackground();
};
