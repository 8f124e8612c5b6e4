/*
 * Shows one book, found by its slug, and lets a reader borrow it. The page draws from the state of
 * m_books: redraw picks the progress, not-found or book widget, and showBook builds a new book
 * page for each result. Borrowing runs from borrowPressed through the date dialog to borrow, which
 * stores the lend in m_lends. reactToLend then reports the answer and asks for the book again, so
 * the shelf count follows. m_form holds the dates across dialogs and is reset when a dialog is
 * rejected or its lend is sent.
 */
#include "ui/pages/user/book/book_detail.h"

#include "core/form/custom_form_control.h"
#include "core/form/form_control.h"
#include "core/form/lend_controls.h"
#include "core/helper/shelf_text.h"
#include "cubit/holder_scope.h"
#include "routes/router.h"
#include "ui/context/account_session.h"
#include "ui/context/app_context.h"
#include "ui/pages/user/book/hold_panel.h"
#include "ui/pages/user/centred_states.h"
#include "ui/pictures/cover_painter.h"
#include "ui/pictures/network_image.h"
#include "ui/theme/theme.h"
#include "ui/widgets/custom_field/custom_date_field.h"
#include "ui/widgets/dialog/question_dialog.h"
#include "ui/widgets/snackbar/custom_snackbar.h"
#include "ui/widgets/snackbar/message_subject.h"
#include "ui/widgets/support/busy_overlay.h"
#include "ui/widgets/support/notfound.h"
#include "ui/widgets/support/responsive.h"
#include "ui/widgets/support/responsive_grid_row.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QScroller>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The return day is not after the start day (a lend back the day it starts).
const QString returnAfterStartError = QStringLiteral("returnAfterStart");

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setObjectName(QStringLiteral("divider"));
    return line;
}

// Plain text keeps markup in a title or description from being interpreted: the characters appear
// as the service sent them.
QLabel* text(const QString& content, int fontSize, QWidget* parent)
{
    auto* label = new QLabel(content, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(fontSize);
    label->setFont(font);
    return label;
}

// A record without a name still takes its place in the list, as an empty entry between the commas.
template <class Named> QString names(const std::vector<Named>& records)
{
    QStringList list;
    for (const Named& record : records)
        list.append(record.name.value_or(QString()));
    return list.join(QStringLiteral(", "));
}

}  // namespace

BookDetail::BookDetail(const AppContext& context, QString slug, QWidget* parent)
    : ReaderScreen(context, QStringLiteral("BookDetail"), parent)
    , m_slug(std::move(slug))
    , m_books(context.holders().get<BookCubit>())
    , m_lends(context.holders().get<LendCubit>())
{
    CustomFormControl& catalogue = context.forms();
    m_form = new FormGroup({catalogue.startBorrowDate(), catalogue.returnBorrowDate()}, {}, this);

    m_progress = CentredStates::progress(stateArea());
    m_notFound = new Notfound(
        [this] {
            Router& router = appContext().router();
            // Cards reach this screen by replacing theirs: with nothing beneath, go home.
            if (router.canGoBack())
                router.goBack();
            else
                router.replaceWith(QStringLiteral("/"));
        },
        stateArea());
    // An empty page stands here until the first book arrives, so showBook can always remove the
    // previous page without asking whether there is one.
    m_bookPage = new QWidget(stateArea());
    stateArea()->addWidget(m_progress);
    stateArea()->addWidget(m_notFound);
    stateArea()->addWidget(m_bookPage);

    // Both holders are connected before the book is requested, so no change caused by show is
    // missed. The redraw in between draws the state the holder has already.
    connect(&m_books, &CubitBase::stateChanged, this, &BookDetail::redraw);
    connect(&m_lends, &CubitBase::stateChanged, this, &BookDetail::reactToLend);
    redraw();
    m_books.show(m_slug);
}

// Returns whether a new request was made. While one is still loading, no second one is sent.
bool BookDetail::reload()
{
    const auto* data = std::get_if<BookDataLoaded>(&m_books.state());
    if (data && data->isLoading())
        return false;
    m_books.show(m_slug);
    return true;
}

// The visible widget is the only record of the area, so this cannot disagree with what is on
// screen. Whatever is neither progress nor book counts as not found.
BookDetail::Area BookDetail::area() const
{
    if (stateArea()->currentWidget() == m_progress)
        return Area::Progress;
    if (stateArea()->currentWidget() == m_bookPage)
        return Area::Book;
    return Area::NotFound;
}

QString BookDetail::availableText(const Book& book)
{
    // A library with copies says how many are on the shelf, or when the next comes back.
    if (book.availability) {
        const QString shelf = shelfText(*book.availability);
        if (!shelf.isEmpty())
            return shelf;
    }
    // What is known decides the text. With 5 copies and 2 on the shelf it reads "2 of 5"; with 5
    // copies and an unknown shelf count, "5"; with only a shelf count of 2, "2". A quantity of 0
    // gives "0" and not "0 of 0".
    if (!book.quantity)
        return book.onShelf() ? QString::number(*book.onShelf()) : tr("Unknown");
    // The copies the library holds are not all on the shelf while some are lent.
    if (!book.onShelf() || *book.quantity == 0)
        return QString::number(*book.quantity);
    return tr("%1 of %2").arg(*book.onShelf()).arg(*book.quantity);
}

// An empty result means that borrowing may be tried. Comparing an empty optional with 0 gives
// false, so an unknown count is never taken for none. The quantity is tested first because a
// library without any copy has nothing that could be lent out.
QString BookDetail::unavailableReason(const Book& book)
{
    if (book.quantity == 0)
        return tr("The library holds no copy of this book.");
    if (book.onShelf() == 0)
        return tr("Every copy is lent out: none is on the shelf now.");
    return {};
}

// The locale is fixed, so the month name is English whatever language the system uses. The day
// always has two digits.
QString BookDetail::publishedText(const QDate& date)
{
    return QLocale(QLocale::English, QLocale::UnitedKingdom).toString(date, QStringLiteral("dd MMMM yyyy"));
}

// Three ways lead to the not-found page: a failure, a success with no book in it, and a state that
// is not BookDataLoaded at all. Only the failure has a reason to show, and the others clear the
// one shown before.
void BookDetail::redraw()
{
    const auto* data = std::get_if<BookDataLoaded>(&m_books.state());
    if (data && data->status == StatusWidget::LOAD) {
        stateArea()->setCurrentWidget(m_progress);
    } else if (data && data->status == StatusWidget::SUCCESS && !data->books().empty()) {
        settleFailures();
        showBook(data->books().front());
        stateArea()->setCurrentWidget(m_bookPage);
    } else {
        m_notFound->setReason(
            data && data->status == StatusWidget::FAILURE ? data->err.value_or(QString()) : QString());
        stateArea()->setCurrentWidget(m_notFound);
    }
}

// The new page is built completely while the old one is still in the stack, and the two are
// exchanged at the end. Members such as m_view, m_cover and m_borrow are pointed at the new
// widgets on the way, so nothing may keep the old pointers past this call. redraw makes the new
// page the current one afterwards.
void BookDetail::showBook(const Book& book)
{
    // A fresh page for each book published.
    auto* page = new QWidget(stateArea());
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(page);
    m_scroll = scroll;
    scroll->setFrameShape(QFrame::NoFrame);
    // The canvas follows the width of the viewport, which lets the layout centre m_view, whose own
    // width is fixed in fitToWindow.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Focusable so the keys scroll a long description; named for the book it shows.
    scroll->setAccessibleName(book.title.value_or(tr("Book")));
    // The page can also be dragged with the left mouse button.
    QScroller::grabGesture(scroll->viewport(), QScroller::LeftMouseButtonGesture);
    pageLayout->addWidget(scroll);

    auto* canvas = new QWidget;
    auto* centre = new QHBoxLayout(canvas);
    centre->setContentsMargins(Theme::space::large, Theme::space::large, Theme::space::large, Theme::space::large);
    m_view = new QWidget(canvas);
    centre->addWidget(m_view, 0, Qt::AlignHCenter | Qt::AlignTop);
    // The canvas was made without a parent: the scroll area takes ownership of it here, after its
    // layout has been set.
    scroll->setWidget(canvas);

    auto* row = new ResponsiveGridRow(m_view);
    row->setCellAlignment(Qt::AlignTop);

    auto* coverCell = new QWidget(m_view);
    auto* coverColumn = new QVBoxLayout(coverCell);
    coverColumn->setContentsMargins(0, 0, Theme::space::large, Theme::space::large);
    coverColumn->setSpacing(Theme::space::detailGap);
    auto* cover = new NetworkImage(appContext().images(),
        {.url = QUrl(book.thumbnail.value_or(QString())),
            .placeholderHeight = coverPlaceholderHeight,
            .radius = Theme::radius::cover,
            .corners = CoverPainter::All},
        coverCell);
    cover->setObjectName(QStringLiteral("bookCover"));
    m_cover = cover;
    coverColumn->addWidget(cover);
    m_borrow = new QPushButton(tr("Borrow Book"), coverCell);
    m_borrow->setObjectName(QStringLiteral("borrowButton"));
    Theme::style::setRole(*m_borrow, Theme::style::Role::primary);
    m_borrow->setMinimumHeight(Theme::size::actionButton);
    QFont buttonFont = m_borrow->font();
    buttonFont.setPixelSize(Theme::font::detailFact);
    m_borrow->setFont(buttonFont);
    // Whether a copy is on the shelf; an unknown count leaves the decision to the service.
    const QString reason = unavailableReason(book);
    // One text drives everything about the button: when it is empty the button works and the line
    // below is hidden; otherwise the button is disabled and the reason stands in the tooltip, the
    // accessible description and the visible line.
    m_borrow->setEnabled(reason.isEmpty());
    m_borrow->setToolTip(reason);
    m_borrow->setAccessibleDescription(reason);
    connect(m_borrow, &QPushButton::clicked, this, &BookDetail::borrowPressed);
    coverColumn->addWidget(m_borrow);
    m_borrowReason = text(reason, Theme::font::body, coverCell);
    m_borrowReason->setObjectName(QStringLiteral("borrowReason"));
    m_borrowReason->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_borrowReason->setVisible(!reason.isEmpty());
    coverColumn->addWidget(m_borrowReason);
    // The flag is true only when the library is known to own copies and none is on the shelf: 3
    // copies with 0 on the shelf give true. An unknown quantity counts as 0 here and an unknown
    // shelf count is not 0, so either one gives false.
    m_holdPanel = new HoldPanel(appContext(), m_slug, book.quantity.value_or(0) > 0 && book.onShelf() == 0, coverCell);
    coverColumn->addWidget(m_holdPanel);
    coverColumn->addStretch();
    // The cover takes 3 of the 12 columns from medium windows up and the text cell the other 9.
    // Below that each takes the whole row, with the cover first.
    row->addWidget(coverCell, GridSpan{.xs = 12, .sm = 12, .md = 3});

    auto* infoCell = new QWidget(m_view);
    auto* info = new QVBoxLayout(infoCell);
    info->setContentsMargins(0, 0, 0, 0);
    info->setSpacing(Theme::space::detailGap);
    info->addWidget(divider(infoCell));
    m_title = text(book.title.value_or(QString()), Theme::font::detailTitle, infoCell);
    m_title->setObjectName(QStringLiteral("bookTitle"));
    QFont titleFont = m_title->font();
    titleFont.setWeight(QFont::Medium);
    m_title->setFont(titleFont);
    info->addWidget(m_title);
    info->addWidget(divider(infoCell));

    m_factsBox = new QWidget(infoCell);
    m_factsBox->setObjectName(QStringLiteral("bookFacts"));
    auto* facts = new QGridLayout(m_factsBox);
    facts->setContentsMargins(0, 0, 0, 0);
    facts->setHorizontalSpacing(Theme::space::large);
    facts->setVerticalSpacing(Theme::space::small);
    facts->setColumnStretch(1, 1);
    // An empty QGridLayout already reports one row, so the first fact goes into row 1 and row 0
    // stays empty. facts() skips such a row because it has no items.
    const auto addFact = [&](const QString& label, const QString& value) {
        const int at = facts->rowCount();
        auto* name = text(label, Theme::font::detailFact, m_factsBox);
        name->setWordWrap(false);
        facts->addWidget(name, at, 0, Qt::AlignTop);
        facts->addWidget(text(value, Theme::font::detailFact, m_factsBox), at, 1, Qt::AlignTop);
    };
    // A fact the book does not carry gets no row at all. Only the availability line is always
    // there, since availableText has words for an unknown count too.
    if (book.authors)
        addFact(tr("Authors "), names(*book.authors));
    if (book.categories)
        addFact(tr("Categories "), names(*book.categories));
    if (book.publisher)
        addFact(tr("Publisher "), book.publisher->name.value_or(QString()));
    if (book.publishedAt)
        addFact(tr("Published Date "), publishedText(book.publishedAt->date()));
    if (book.isbn && !book.isbn->isEmpty())
        addFact(tr("ISBN "), *book.isbn);
    addFact(tr("Available in library "), availableText(book));
    info->addWidget(m_factsBox);
    info->addWidget(divider(infoCell));

    const QString description = book.description.value_or(QString());
    m_description
        = text(description.isEmpty() ? tr("No description") : description, Theme::font::detailDescription, infoCell);
    m_description->setObjectName(QStringLiteral("bookDescription"));
    m_description->setAlignment(Qt::AlignJustify | Qt::AlignTop);
    info->addWidget(m_description);
    info->addStretch();
    row->addWidget(infoCell, GridSpan{.xs = 12, .sm = 12, .md = 9});

    stateArea()->removeWidget(m_bookPage);
    // deleteLater leaves the old page alive until control is back in the event loop, so a signal
    // that one of its widgets is still delivering can finish.
    m_bookPage->deleteLater();
    m_bookPage = page;
    stateArea()->addWidget(m_bookPage);
    // A new page has no sizes yet and no resize event need follow, so it is fitted to the window
    // at once.
    fitToWindow();
}

// Reads the label and value texts back from the grid, top to bottom. Before the first book there
// is no grid and the list is empty. The casts hold because addFact puts nothing but QLabels into
// the cells; another kind of widget there would break them.
QList<QPair<QString, QString>> BookDetail::facts() const
{
    QList<QPair<QString, QString>> rows;
    if (!m_factsBox)
        return rows;
    auto* grid = static_cast<QGridLayout*>(m_factsBox->layout());
    for (int r = 0; r < grid->rowCount(); ++r) {
        auto* label = grid->itemAtPosition(r, 0);
        auto* value = grid->itemAtPosition(r, 1);
        if (label && value)
            rows.append({static_cast<QLabel*>(label->widget())->text(), static_cast<QLabel*>(value->widget())->text()});
    }
    return rows;
}

// Runs on each resize and after each new page. A resize can come before the first book, so the
// view and the cover are tested first.
void BookDetail::fitToWindow()
{
    // The canvas has a large margin on both sides, so both are taken off the scaled width: a
    // scaled width of 1000 with margins of 20 would leave 960.
    if (m_view)
        m_view->setFixedWidth(int(Responsive(this).scale(viewWidth)) - 2 * Theme::space::large);
    // The scroll area fills the state area, so that is the height the reader sees.
    if (m_cover && stateArea()->height() > 0)
        m_cover->setMaxHeight(std::max(1, int(stateArea()->height() * coverViewShare)));
}

void BookDetail::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitToWindow();
}

void BookDetail::borrowPressed()
{
    // Only a signed-in reader can borrow: a visitor is told so and signs in first,
    // then comes back to this book.
    auto reading = appContext().account().storedUser();
    // The stored user is read asynchronously and one of the two callbacks continues. No user leads
    // to the sign-in screen. If the reading itself fails, nobody can say whether the reader is
    // signed in, so the dialog opens as it does for a known user.
    m_calls.run(
        this, std::move(reading),
        [this](const std::optional<User>& user) {
            if (user) {
                openBorrowDialog();
                return;
            }
            Router& router = appContext().router();
            // The path is recorded before the screen is replaced. LoginPage takes it after a
            // successful sign-in and returns here, or drops it when the user leaves another way.
            router.setAfterSignIn(QStringLiteral("/book/") + m_slug);
            router.replaceWith(QStringLiteral("/auth/login"));
            CustomSnackbar(&appContext().messages(), MessageSubject::account())
                .showMaterial(tr("Sign in to borrow"), ContentType::help,
                    tr("Sign in to borrow this book; you will come back to it afterwards."));
        },
        [this](const QString&) { openBorrowDialog(); });
}

// The fields in the dialog are bound to m_form, which belongs to this page, so the dates can still
// be read after the dialog has closed.
void BookDetail::openBorrowDialog()
{
    // The stored user is read before the dialog opens, so two quick clicks can both arrive here;
    // the second one finds the dialog and stops.
    if (m_dialog)
        return;
    // "Ok" with a date missing stays open and lets the fields say what is missing.
    m_dialog = new QuestionDialog(window(), {.acceptIf = [this] {
        FormControl* finish = m_form->control(LendControl::finishDate);
        // The error set by an earlier press is taken off before the form is judged, so only the
        // dates as they are now decide.
        finish->removeError(returnAfterStartError);
        if (m_form->valid() && returnsAfterStart())
            return true;
        // The order error is added only when the form has no other complaint, so a missing date is
        // reported as missing and not as too early.
        if (m_form->valid())
            finish->setErrors({FormError{returnAfterStartError, {}}});
        m_form->markAllAsTouched();
        return false;
    }});
    m_dialog->setAccessibleName(tr("Borrow this book?"));
    QVBoxLayout* body = m_dialog->body();
    auto* heading = text(tr("Borrow this book?"), Theme::font::dialogHeading, m_dialog->panel());
    QFont headingFont = heading->font();
    headingFont.setWeight(QFont::DemiBold);
    heading->setFont(headingFont);
    heading->setAlignment(Qt::AlignCenter);
    body->addWidget(heading);
    auto* line = text(tr("Please fill the form below to borrow this book"), Theme::font::body, m_dialog->panel());
    line->setAlignment(Qt::AlignCenter);
    body->addWidget(line);
    // No day before today can be picked.
    const QDateTime now = QDateTime::currentDateTime();
    const DateTime earliest(now.date(), now.time().hour(), now.time().minute(), now.time().second(), 0, false);
    body->addWidget(new CustomDateField(*m_form,
        {.label = tr("Start From"), .controlName = LendControl::startDate, .earliest = earliest}, m_dialog->panel()));
    body->addWidget(new CustomDateField(*m_form,
        {.label = tr("Return At"), .controlName = LendControl::finishDate, .earliest = earliest}, m_dialog->panel()));
    // Both ways out reset the form, so dates from a cancelled dialog do not turn up in the next
    // one. borrow does it itself, after reading them.
    connect(m_dialog, &QuestionDialog::rejected, this, [this] { m_form->reset(); });
    connect(m_dialog, &QuestionDialog::accepted, this, &BookDetail::borrow);
    m_dialog->open();
}

// Compares days and ignores the time: a return on the start day gives false even at a later hour,
// and the next day gives true. A control without a date yields a null pointer, and the answer is
// then false as well.
bool BookDetail::returnsAfterStart() const
{
    const auto* start = std::get_if<DateTime>(&m_form->control(LendControl::startDate)->value());
    const auto* finish = std::get_if<DateTime>(&m_form->control(LendControl::finishDate)->value());
    return start && finish && finish->date() > start->date();
}

void BookDetail::borrow()
{
    const auto* start = std::get_if<DateTime>(&m_form->control(LendControl::startDate)->value());
    const auto* finish = std::get_if<DateTime>(&m_form->control(LendControl::finishDate)->value());
    if (!start || !finish)
        return;
    // start and finish point into the values held by the form, so both are turned into text before
    // the form is reset at the end.
    Lend lend;
    lend.startDate = start->toText();
    lend.finishDate = finish->toText();
    m_lends.store(lend, m_slug);
    m_form->reset();
}

// Runs on every change of the lend state. Any state other than loading takes the overlay away, so
// an answer, an error or a return to rest all end the wait.
void BookDetail::reactToLend()
{
    const LendState& state = m_lends.state();
    // The lend request is a wait like any other: the window shows it.
    if (std::holds_alternative<LendLoading>(state))
        appContext().busyOverlay().show();
    else
        appContext().busyOverlay().hide();
    // The cards carry the borrowing subject, apart from the account cards that borrowPressed shows
    // to a visitor.
    CustomSnackbar cards(&appContext().messages(), MessageSubject::borrowing());
    if (std::holds_alternative<LendSuccess>(state)) {
        cards.showSnackbar(tr("Success!"), tr("Book successfully borrowed"));
        // One copy fewer is on the shelf now: the page says so.
        m_books.show(m_slug);
    } else if (const auto* refused = std::get_if<LendError>(&state)) {
        // (A session that ended puts the holder back to rest, not here.)
        cards.showMaterial(tr("Oh No!"), ContentType::failure, refused->message);
        // A lend stopped or timed out after it was sent may have been made all the same,
        // and a refusal may come from a shelf that changed: the count is asked again.
        m_books.show(m_slug);
    }
}
