#pragma once

#include "core/helper/call_guard.h"

#include "ui/widgets/custom_field/field_shell.h"

#include <QCoroTask>
#include <QFrame>
#include <QStringList>
#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;

// Loads the items of a select; given the search text, completes with item texts.
using ItemLoader = std::function<QCoro::Task<QStringList>(QString search)>;

// The drop-down of a CustomSearchField: a "Search" box, the items (narrowed as you
// type, or loaded again for the typed text when the field searches the service), a
// progress bar while loading, "No data found", the loader's failure text, and "OK"
// for multiple selection. Ticks are kept across loads: an item ticked among one
// search's matches stays ticked while another search shows other items.
class SearchMenu : public QFrame {
    Q_OBJECT
public:
    SearchMenu(bool single, QWidget* parent);

    // Whether typing narrows the shown items (true) or the field loads matches instead.
    void setNarrowsLocally(bool narrows) { m_narrowsLocally = narrows; }
    // The items ticked when the menu opens (multiple selection).
    void startTicks(const QStringList& ticked) { m_ticked = ticked; }
    const QStringList& ticked() const { return m_ticked; }

    QLineEdit* searchBox() const { return m_search; }
    QListWidget* list() const { return m_list; }
    QLabel* status() const { return m_status; }
    QProgressBar* progress() const { return m_progress; }
    QPushButton* okButton() const { return m_ok; }
    // The item texts shown now, in order.
    QStringList visibleItems() const;
    void clickItem(const QString& text);

    void showLoading();
    void showItems(const QStringList& items);
    void showFailure(const QString& text);

Q_SIGNALS:
    void picked(const QString& item);
    void confirmed(const QStringList& ticked);
    void closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void narrow();

    bool m_single;
    bool m_narrowsLocally = true;
    QStringList m_ticked;
    QLineEdit* m_search;
    QListWidget* m_list;
    QLabel* m_status;
    QProgressBar* m_progress;
    QPushButton* m_ok = nullptr;
    // The item under the last press and its tick then: compared only, never followed.
    const QListWidgetItem* m_pressedItem = nullptr;
    Qt::CheckState m_pressedState = Qt::Unchecked;
};

// A searchable select bound to a control: one item (text) or several (list of
// texts). Every opening calls the loader again.
class CustomSearchField : public FieldShell {
    Q_OBJECT
public:
    static constexpr int typingPauseMs = 250;  // a service search waits this long after the last key

    struct Options {
        QString label;
        QString controlName;
        QString hint;  // shown while nothing is chosen
        ItemLoader loader;  // asked again at every opening
        bool single = true;  // false: several items, held as a list of texts
        // The loader searches the service with the text typed in the menu (asked again
        // on every change of it, the newest answer shown); otherwise it is asked with no
        // text and the menu narrows what it gave.
        bool searchesService = false;
    };

    CustomSearchField(FormGroup& form, Options options, QWidget* parent = nullptr);

    void openMenu();
    SearchMenu* menu() const { return m_menu; }
    QLineEdit* display() const { return m_display; }

protected:
    void showValue() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load(const QString& search);
    QStringList held() const;

    ItemLoader m_loader;
    bool m_single;
    bool m_searchesService;
    class QTimer* m_typingPause = nullptr;
    QLineEdit* m_display;
    SearchMenu* m_menu;
    CallGuard m_loads;
};
