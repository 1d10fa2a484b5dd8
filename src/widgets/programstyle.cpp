#include "programstyle.h"

#include <QDateTimeEdit>
#include <QStyleFactory>
#include <QStyleOptionComboBox>

ProgramStyle::ProgramStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

// A date picker with a calendar is drawn as a combo box but sized as a spin box, whose
// buttons are narrower than the combo box's arrow: size it as the combo box it looks like.
QSize ProgramStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contents,
                                     const QWidget *widget) const
{
    const QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
    const auto *edit = qobject_cast<const QDateTimeEdit *>(widget);
    if (type != CT_SpinBox || !edit || !edit->calendarPopup())
        return size;
    QStyleOptionComboBox combo;
    combo.initFrom(widget);
    combo.editable = true;
    combo.frame = true;
    // The line edit inside keeps a margin on either side of its text.
    const QSize text(contents.width() + 2 * pixelMetric(PM_DefaultFrameWidth, option, widget) + 4,
                     contents.height());
    return size.expandedTo(QProxyStyle::sizeFromContents(CT_ComboBox, &combo, text, widget));
}

QColor ProgramStyle::attentionBackground() { return QColor(255, 229, 153); }
