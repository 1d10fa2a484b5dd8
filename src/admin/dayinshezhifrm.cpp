/*
 * Edits the display settings kept in SettingsFile, each under its own key. The shop name,
 * background picture and slogan are shown; the software name, version and receipt footer sit in a
 * hidden panel, loaded and written back unchanged. load fills every field and saves a snapshot of
 * the three visible boxes in m_savedTexts; save writes all six keys and takes a new snapshot, and
 * closeEvent asks first while that snapshot differs. Choosing a background writes it and signals
 * it at once, outside the six-key save.
 */
#include "dayinshezhifrm.h"

#include "base/settingsfile.h"
#include "widgets/formhelpers.h"
#include "widgets/prompt.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Each key is used by both load and save, so a field is read and written under the same name.
const QString ShopNameKey = QStringLiteral("店铺名称");
const QString SoftwareNameKey = QStringLiteral("软件名称");
const QString SoftwareVersionKey = QStringLiteral("软件版本");
const QString BackgroundKey = QStringLiteral("背景");
const QString SloganKey = QStringLiteral("广告语");
const QString ReceiptFooterKey = QStringLiteral("票尾");

} // namespace

Tdayinshezhi::Tdayinshezhi(QWidget *parent)
    : QWidget(parent),
      m_shopName(new QLineEdit(this)),
      m_softwareName(new QLineEdit(this)),
      m_softwareVersion(new QLineEdit(this)),
      m_background(new QLineEdit(this)),
      m_slogan(new QLineEdit(this)),
      m_receiptFooter(new QPlainTextEdit(this)),
      m_savedTexts({m_shopName, m_background, m_slogan})
{
    setObjectName(QStringLiteral("dayinshezhi"));
    setWindowTitle(QStringLiteral("店铺名称及小票打印设置"));
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);

    m_shopName->setObjectName(QStringLiteral("Edit1"));
    m_softwareName->setObjectName(QStringLiteral("Edit2"));
    m_softwareVersion->setObjectName(QStringLiteral("Edit3"));
    m_background->setObjectName(QStringLiteral("Edit4"));
    m_slogan->setObjectName(QStringLiteral("Edit5"));
    m_receiptFooter->setObjectName(QStringLiteral("Memo1"));
    auto *browse = new QPushButton(QStringLiteral("..."), this);
    browse->setObjectName(QStringLiteral("Button1"));
    browse->setAccessibleName(QStringLiteral("选择背景图片"));
    browse->setFixedWidth(36);
    auto *save = new QPushButton(QStringLiteral("保存"), this);
    save->setObjectName(QStringLiteral("BitBtn1"));
    auto *quit = new QPushButton(QStringLiteral("退出"), this);
    quit->setObjectName(QStringLiteral("BitBtn2"));

    // Kept in the settings file for the receipt; carried through a save unchanged, not shown.
    auto *hidden = new QWidget(this);
    auto *hiddenForm = new QFormLayout(hidden);
    Form::addRows(hiddenForm, hidden,
                  {{m_softwareName, QStringLiteral("软件名称")},
                   {m_softwareVersion, QStringLiteral("软件版本")}});
    auto *footerGroup = new QGroupBox(QStringLiteral("单据结尾"), hidden);
    m_receiptFooter->setAccessibleName(footerGroup->title());
    (new QVBoxLayout(footerGroup))->addWidget(m_receiptFooter);
    hiddenForm->addRow(footerGroup);
    // The hidden panel still owns its widgets, so load and save reach them like the visible ones.
    hidden->hide();

    auto *backgroundRow = new QHBoxLayout;
    backgroundRow->addWidget(m_background);
    backgroundRow->addWidget(browse);
    auto *form = new QFormLayout;
    form->addRow(Form::captionFor(m_shopName, QStringLiteral("手机厂名称"), this), m_shopName);
    form->addRow(Form::captionFor(m_background, QStringLiteral("背景图片"), this), backgroundRow);
    form->addRow(Form::captionFor(m_slogan, QStringLiteral("广告语"), this), m_slogan);
    auto *buttons = Form::buttonRow({save, quit});
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(hidden);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(520, 170);
    // "..." belongs to the picture's box: Tab reaches it right after the box.
    setTabOrder(m_background, browse);
    setTabOrder(browse, m_slogan);

    connect(browse, &QPushButton::clicked, this, &Tdayinshezhi::chooseBackground);
    connect(save, &QPushButton::clicked, this, &Tdayinshezhi::save);
    connect(quit, &QPushButton::clicked, this, [this] { Form::closeWithFrame(this); });
    // Loaded last, once every field exists, so the snapshot taken in load covers the finished
    // form.
    load();
}

// Every key with the empty text as default: what is missing shows as missing.
void Tdayinshezhi::load()
{
    m_shopName->setText(SettingsFile::text(ShopNameKey));
    m_softwareName->setText(SettingsFile::text(SoftwareNameKey));
    m_softwareVersion->setText(SettingsFile::text(SoftwareVersionKey));
    m_background->setText(SettingsFile::text(BackgroundKey));
    m_slogan->setText(SettingsFile::text(SloganKey));
    m_receiptFooter->setPlainText(SettingsFile::text(ReceiptFooterKey));
    // The snapshot follows the filled boxes, so a freshly opened window counts as unchanged.
    m_savedTexts.keep();
}

void Tdayinshezhi::closeEvent(QCloseEvent *event)
{
    if (UnsavedWork::mayClose(this, event, m_savedTexts.changed() ? QStringLiteral("修改的设置还没有保存") : QString()))
        QWidget::closeEvent(event);
}

void Tdayinshezhi::chooseBackground()
{
    Prompt::FileRequest request;
    request.caption = QStringLiteral("选择背景图片");
    request.types = {{QStringLiteral("所有文件"), QStringLiteral("*")}};
    // With an empty box, the dialog starts at SettingsFile's default picture; otherwise it starts
    // at the current path.
    request.fileName = m_background->text().isEmpty() ? SettingsFile::defaultBackgroundPicture() : m_background->text();
    if (const auto choice = Prompt::openFile(this, request))
        m_background->setText(choice->path);
    // This runs whether or not a file was picked: the box's current text is written under "背景图片"
    // and signalled, so the main window shows it straight away.
    SettingsFile::setText(QStringLiteral("背景图片"), m_background->text());
    emit backgroundChosen(m_background->text());
}

void Tdayinshezhi::save()
{
    const QList<std::pair<QString, QString>> values = {
        {ShopNameKey, m_shopName->text()},
        {SoftwareNameKey, m_softwareName->text()},
        {SoftwareVersionKey, m_softwareVersion->text()},
        {BackgroundKey, m_background->text()},
        {SloganKey, m_slogan->text()},
        {ReceiptFooterKey, m_receiptFooter->toPlainText()},
    };
    // Keys are written in list order, and the first refusal stops the loop and reports failure.
    // Earlier keys may already be written, but the snapshot is not updated, so closing still
    // warns.
    for (const auto &[key, value] : values) {
        if (!SettingsFile::setText(key, value)) {
            Prompt::message(this, QStringLiteral("配置失败！"), QStringLiteral("提示"), Prompt::Icon::Error);
            return;
        }
    }
    // The snapshot is taken only after all six writes succeed.
    m_savedTexts.keep();
    Prompt::message(this, QStringLiteral("配置成功,修改后的软件界面效果重新启动软件后体现！"), QStringLiteral("提示"),
                    Prompt::Icon::Information);
}
