#pragma once
// An editable drop-down whose list is filled afresh from its source every time it drops
// down, so it always offers the values stored at that moment. The typed text is kept.

#include <QComboBox>
#include <QStringList>
#include <functional>

class RefreshingComboBox : public QComboBox {
    Q_OBJECT
public:
    using Source = std::function<QStringList()>;

    explicit RefreshingComboBox(QWidget *parent = nullptr);
    void setSource(Source source) { m_source = std::move(source); }
    // Refills the list from the source, keeping the text.
    void refill();
    // Empties the text and the list.
    void clearAll();
    void showPopup() override;

private:
    Source m_source;
};
