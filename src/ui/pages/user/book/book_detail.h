#pragma once

#include "core/helper/call_guard.h"

#include "cubit/book/book_state.h"
#include "cubit/lend/lend_state.h"
#include "ui/context/desk_screen.h"
#include "ui/pages/user/reader_screen.h"
#include "ui/widgets/dialog/question_dialog.h"

#include <QPointer>

class AppContext;
class BookCubit;
class FormGroup;
class HoldPanel;
class LendCubit;
class NetworkImage;
class Notfound;
class QPushButton;
class QScrollArea;
class QStackedWidget;

class QLabel;

// One book: its cover, its facts and description, and "Borrow Book", which asks for
// a start and a return date and then for a lend. Only a lend that succeeds while
// the screen is open is announced with a snackbar; a refused one shows why.
class BookDetail : public ReaderScreen, public DeskScreen {
    Q_OBJECT
public:
    static constexpr int viewWidth = 900;  // before scaling to the window
    static constexpr int coverPlaceholderHeight = 250;
    // The cover is never taller than this share of the page's visible height, so the
    // title, the facts and "Borrow Book" stay within reach on a small window.
    static constexpr double coverViewShare = 0.6;

    enum class Area { Progress, Book, NotFound };

    BookDetail(const AppContext& context, QString slug, QWidget* parent = nullptr);

    Area area() const;
    const QString& slug() const { return m_slug; }
    QPushButton* borrowButton() const { return m_borrow; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* descriptionLabel() const { return m_description; }
    QWidget* factsBox() const { return m_factsBox; }
    NetworkImage* cover() const { return m_cover; }
    QScrollArea* scrollArea() const { return m_scroll; }
    // The facts table: label and value of each row, in order.
    QList<QPair<QString, QString>> facts() const;
    FormGroup& form() const { return *m_form; }
    // Present while the borrow dialog is open.
    QuestionDialog* borrowDialog() const { return m_dialog; }
    void openBorrowDialog();
    // "Borrow Book": the dialog for a signed-in reader, the sign-in screen for a visitor.
    void borrowPressed();
    // The book again; nothing while it loads.
    bool reload() override;

    // "05 March 2021", in English whatever the system's language.
    static QString publishedText(const QDate& date);
    // The value of "Available in library ": the copies on the shelf of those held ("3 of 4")
    // when the service says, else the copies held.
    static QString availableText(const Book& book);
    // Why "Borrow Book" is disabled (no copy held, none on the shelf); empty while a
    // copy may be borrowed.
    static QString unavailableReason(const Book& book);
    // The reason under "Borrow Book", shown while it is disabled.
    QLabel* borrowReasonLabel() const { return m_borrowReason; }
    // "Place hold" / "Cancel hold" under it, for a library that offers holds.
    HoldPanel* holdPanel() const { return m_holdPanel; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void redraw();
    void reactToLend();
    void showBook(const Book& book);
    void borrow();
    bool returnsAfterStart() const;
    void fitToWindow();

    QString m_slug;
    BookCubit& m_books;
    LendCubit& m_lends;
    FormGroup* m_form;
    QWidget* m_progress;
    Notfound* m_notFound;
    QWidget* m_bookPage;  // rebuilt for every book shown
    QWidget* m_view = nullptr;  // the centred column inside the book page
    QScrollArea* m_scroll = nullptr;
    NetworkImage* m_cover = nullptr;
    QPushButton* m_borrow = nullptr;
    QLabel* m_borrowReason = nullptr;
    HoldPanel* m_holdPanel = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_description = nullptr;
    QWidget* m_factsBox = nullptr;
    QPointer<QuestionDialog> m_dialog;
    CallGuard m_calls;
};
