#pragma once
// What each operator made of the windows: the widths of the list columns they dragged and
// the size and place of each child window. Kept per operator in the user's own settings
// (QSettings in the user's configuration folder), apart from the program's settings file,
// which belongs to the shop. Nothing is kept while no operator is set.
//
//     LayoutMemory::instance().setOperator("0001");
//     LayoutMemory::instance().storeColumnWidth("xiangxijilu/DBGridEh1", "串码", 180);

#include <QHash>
#include <QObject>
#include <QRect>
#include <QString>

#include <optional>

class LayoutMemory : public QObject {
    Q_OBJECT
public:
    static LayoutMemory &instance();

    void setOperator(const QString &number);
    QString currentOperator() const { return m_operator; }

    // The widths kept for the columns of `list`, by the field each column shows.
    QHash<QString, int> columnWidths(const QString &list) const;
    void storeColumnWidth(const QString &list, const QString &field, int width);

    std::optional<QRect> windowGeometry(const QString &window) const;
    void storeWindowGeometry(const QString &window, const QRect &geometry);

    // Forgets the operator's whole layout; every open list and window goes back to its
    // default through forgotten().
    void forget();

signals:
    void forgotten();

private:
    LayoutMemory() = default;
    QString key(const QString &part, const QString &name) const;

    QString m_operator;
};
