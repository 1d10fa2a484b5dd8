#pragma once
// The program's look: the Fusion style, with date pickers wide enough for their date beside
// the drop-down arrow of their calendar.

#include <QProxyStyle>

class ProgramStyle : public QProxyStyle {
    Q_OBJECT
public:
    ProgramStyle();

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contents,
                           const QWidget *widget) const override;
};
