#pragma once

#include "core/helper/call_guard.h"
#include "core/repositories/admin_copy_service.h"
#include "core/service/service_settings.h"
#include "models/copy.h"

#include <QDialog>
#include <vector>

class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

// Labels for many books at once, from the Books list: the copies of the books a search finds,
// of every book added since a date, or of a barcode range. "Print labels…" fetches every
// matching copy from the library page by page (a progress bar shows how far), then opens the
// label print window with them.
class LabelCopiesWindow : public QDialog {
    Q_OBJECT
public:
    enum class Choice { Search, Since, Range };

    LabelCopiesWindow(ServiceSettings settings, QWidget* parent = nullptr);

    QRadioButton* choiceButton(Choice choice) const;
    // The search the list shows, as the first choice (chosen when there is one).
    void setSearchText(const QString& text);
    QLineEdit* searchField() const { return m_search; }
    QDateEdit* sinceField() const { return m_since; }
    QLineEdit* fromField() const { return m_from; }
    QLineEdit* toField() const { return m_to; }
    QPushButton* printButton() const { return m_print; }
    QProgressBar* progressBar() const { return m_progress; }
    QLabel* messageLabel() const { return m_message; }
    // The copies of the last run: every one that matched, once all came.
    const std::vector<Copy>& copies() const { return m_copies; }
    // The query the window's choice makes, or nothing (with the reason shown) when it is incomplete.
    std::optional<CopyQuery> query();

private:
    void start();
    void fetchPage(CopyQuery query, int page);
    void finish();
    void fail(const QString& message);
    void setBusy(bool busy);

    ServiceSettings m_settings;
    QRadioButton* m_bySearch;
    QRadioButton* m_bySince;
    QRadioButton* m_byRange;
    QLineEdit* m_search;
    QDateEdit* m_since;
    QLineEdit* m_from;
    QLineEdit* m_to;
    QPushButton* m_print;
    QPushButton* m_cancel;
    QProgressBar* m_progress;
    QLabel* m_message;
    std::vector<Copy> m_copies;
    CallGuard m_fetch;
};
