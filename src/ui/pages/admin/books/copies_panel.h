#pragma once

#include "core/helper/call_guard.h"
#include "core/service/service_settings.h"
#include "models/copy.h"

#include <QWidget>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// A book's copies in its edit form: each one's barcode, status, shelf, and who has it
// until when; add a copy (with a barcode typed or scanned, or one the library makes),
// mark one lost, in repair or back on the shelf, and remove one that is free. Every
// change goes to the library at once; the library's refusal shows under the table.
class CopiesPanel : public QWidget {
    Q_OBJECT
public:
    CopiesPanel(ServiceSettings settings, QString bookSlug, QWidget* parent = nullptr);

    void reload();
    const std::vector<Copy>& copies() const { return m_copies; }
    QTableWidget* table() const { return m_table; }
    QLineEdit* barcodeField() const { return m_barcode; }
    QLabel* messageLabel() const { return m_message; }
    QPushButton* printLabelsButton() const { return m_printLabels; }

Q_SIGNALS:
    // The copies changed: the book's quantity is now this many (the copies not lost).
    void quantityChanged(int quantity);

private:
    void show(std::vector<Copy> copies);
    void changed();
    void addCopy();
    void setStatus(Copy::Status status);
    void removeCopy();
    void refuse(const QString& message);
    const Copy* selected() const;
    void showSelection();

    ServiceSettings m_settings;
    QString m_slug;
    std::vector<Copy> m_copies;
    QTableWidget* m_table;
    QLineEdit* m_barcode;
    QLineEdit* m_shelf;
    QPushButton* m_add;
    QPushButton* m_lost;
    QPushButton* m_repair;
    QPushButton* m_shelved;
    QPushButton* m_remove;
    QPushButton* m_printLabels;
    QLabel* m_message;
    bool m_announce = false;
    CallGuard m_load;
    CallGuard m_changes;
};
