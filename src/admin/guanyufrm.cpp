/*
 * Shows the "关于本系统" dialog: a picture from the program folder beside the product name and a fixed
 * version line, inside one group box. The dialog filters mouse presses on the group box, the
 * picture and the two text lines. A left press on either text line, or on the dialog's own margin,
 * accepts the dialog. The size is fixed once, from the layout's size hint and at least 400 pixels
 * wide.
 */
#include "guanyufrm.h"

#include "base/programtitle.h"
#include "widgets/formhelpers.h"
#include "base/programfolder.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QVBoxLayout>

Tguanyu::Tguanyu(QWidget *parent)
    : QDialog(parent),
      m_group(new QGroupBox(this)),
      m_picture(new QLabel(m_group)),
      m_product(new QLabel(ProgramTitle::name(), m_group)),
      m_version(new QLabel(QStringLiteral("程序版本：8.5"), m_group))
{
    setObjectName(QStringLiteral("guanyu"));
    setWindowTitle(QStringLiteral("关于本系统"));
    Form::closeBoxOnly(this);
    setModal(true);

    m_group->setObjectName(QStringLiteral("GroupBox1"));
    m_picture->setObjectName(QStringLiteral("Image1"));
    // If the file is missing, the pixmap is null and the label shows no picture; the dialog still
    // opens.
    m_picture->setPixmap(QPixmap(picturePath()));
    m_picture->setAccessibleName(QStringLiteral("本系统的图标"));
    m_product->setObjectName(QStringLiteral("Label1"));
    m_product->setStyleSheet(QStringLiteral("color: maroon; font-weight: bold; font-size: 18pt;"));
    m_version->setObjectName(QStringLiteral("Label2"));
    m_version->setStyleSheet(QStringLiteral("color: blue; font-weight: bold; font-size: 12pt;"));
    for (QLabel *line : {m_product, m_version}) {
        line->setAlignment(Qt::AlignCenter);
        line->setCursor(Qt::PointingHandCursor);
    }

    auto *lines = new QVBoxLayout;
    lines->addStretch();
    lines->addWidget(m_product);
    lines->addWidget(m_version);
    lines->addStretch();
    auto *groupLayout = new QHBoxLayout(m_group);
    groupLayout->addWidget(m_picture);
    groupLayout->addSpacing(16);
    groupLayout->addLayout(lines, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->addWidget(m_group);
    // The width is at least 400 pixels, and the height comes from the layout. Fixed afterwards, so
    // the dialog cannot be resized.
    setFixedSize(sizeHint().expandedTo(QSize(400, 0)));

    // All four parts send their events here first, so eventFilter decides what a press on any of
    // them does.
    for (QWidget *part : {static_cast<QWidget *>(m_group), static_cast<QWidget *>(m_picture),
                          static_cast<QWidget *>(m_product), static_cast<QWidget *>(m_version)})
        part->installEventFilter(this);
}

QString Tguanyu::picturePath() { return ProgramFolder::filePath(QStringLiteral("image/about.png")); }

void Tguanyu::mousePressEvent(QMouseEvent *event)
{
    // This is reached only for presses on the dialog's own area, such as the 14-pixel margin
    // around the group. Presses on the watched parts are consumed in eventFilter.
    if (event->button() == Qt::LeftButton)
        accept();
}

// The two lines close the box; the picture and the rest of the group keep their clicks.
bool Tguanyu::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        if ((watched == m_product || watched == m_version)
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            accept();
        // Every mouse press on a watched part is consumed, whichever button and part it was. Only
        // a left press on the two lines accepts the dialog.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
