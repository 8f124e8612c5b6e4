#pragma once

#include "models/desk_replies.h"

#include <QWidget>
#include <optional>

class QLabel;
class QListWidget;

// The patron at the desk: name and card, the reason they cannot borrow when there is
// one, and their open lends marked "Late" or "Due soon" in words, not colour alone.
class PatronPanel : public QWidget {
    Q_OBJECT
public:
    explicit PatronPanel(QWidget* parent = nullptr);

    void show(const std::optional<PatronAtDesk>& patron, const std::optional<QString>& block);

    QLabel* nameLabel() const { return m_name; }
    QLabel* blockLabel() const { return m_block; }
    QListWidget* lendList() const { return m_lends; }

private:
    QLabel* m_name;
    QLabel* m_card;
    QLabel* m_block;
    QListWidget* m_lends;
};
