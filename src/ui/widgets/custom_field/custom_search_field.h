#pragma once

#include "ui/widgets/custom_field/field_shell.h"

#include <QCoroTask>
#include <QFrame>
#include <QStringList>
#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

// Loads the items of a select; given the search text, completes with item texts.
using ItemLoader = std::function<QCoro::Task<QStringList>(QString search)>;

// The drop-down of a CustomSearchField: a "Search" box, the items (narrowed as you
// type, without loading again), a progress bar while loading, "No data found",
// the loader's failure text, and "OK" for multiple selection.
class SearchMenu : public QFrame {
    Q_OBJECT
public:
    SearchMenu(bool single, QWidget* parent);

    QLineEdit* searchBox() const { return search_; }
    QListWidget* list() const { return list_; }
    QLabel* status() const { return status_; }
    QProgressBar* progress() const { return progress_; }
    QPushButton* okButton() const { return ok_; }
    // The item texts shown now, in order.
    QStringList visibleItems() const;
    void clickItem(const QString& text);

    void showLoading();
    void showItems(const QStringList& items, const QStringList& ticked);
    void showFailure(const QString& text);

Q_SIGNALS:
    void picked(const QString& item);
    void confirmed(const QStringList& ticked);
    void closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void narrow();

    bool single_;
    QLineEdit* search_;
    QListWidget* list_;
    QLabel* status_;
    QProgressBar* progress_;
    QPushButton* ok_ = nullptr;
};

// A searchable select bound to a control: one item (text) or several (list of
// texts). Every opening calls the loader again.
class CustomSearchField : public FieldShell {
    Q_OBJECT
public:
    struct Options {
        QString label;
        QString controlName;
        QString hint;  // shown while nothing is chosen
        ItemLoader loader;  // asked again at every opening
        bool single = true;  // false: several items, held as a list of texts
    };

    CustomSearchField(FormGroup& form, Options options, QWidget* parent = nullptr);

    void openMenu();
    SearchMenu* menu() const { return menu_; }
    QLineEdit* display() const { return display_; }

protected:
    void showValue() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<void> load(quint64 generation, QString search);
    QStringList held() const;

    ItemLoader loader_;
    bool single_;
    QLineEdit* display_;
    SearchMenu* menu_;
    quint64 generation_ = 0;
};
