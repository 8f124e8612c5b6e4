/*
 * Builds the book form, loads the book when editing, and sends the result as a multipart body.
 * Values pass through the table in bookFields() both ways: fill() writes a loaded book to the
 * controls and send() reads them back for bookBody(). Saving runs checkBeforeSubmit() for the
 * quantity and old cover errors, then submit(), which reads a picked cover off the UI thread
 * before the request goes out. In edit mode a copies panel may join the fields and keep the
 * quantity in step with the copies.
 */
#include "ui/pages/admin/books/book_form_screen.h"

#include "core/form/book_controls.h"
#include "core/form/custom_form_control.h"
#include "cubit/capabilities/capabilities_cubit.h"
#include "cubit/holder_scope.h"
#include "ui/context/app_context.h"
#include "ui/pages/admin/books/book_body.h"
#include "ui/pages/admin/books/book_fields.h"
#include "ui/pages/admin/books/copies_panel.h"
#include "ui/pages/admin/books/cover_file.h"
#include "ui/pages/admin/form/holder_link.h"
#include "ui/pages/admin/form/item_loaders.h"
#include "ui/widgets/custom_field/custom_date_field.h"
#include "ui/widgets/custom_field/custom_search_field.h"
#include "ui/widgets/custom_field/custom_text_field.h"

#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrent>

namespace {

// The key under which checkBeforeSubmit() sets the quantity error and later removes it; both must
// use the same one.
const QString wholeNumberError = QStringLiteral("wholeNumber");

// Full width on small windows, `span` twelfths from medium windows up.
GridSpan fromMedium(int span)
{
    return GridSpan{12, std::nullopt, span};
}

}  // namespace

BookFormScreen::BookFormScreen(
    const AppContext& context, FormMode mode, QString listPath, QString slug, FilePicker picker, QWidget* parent)
    : AdminFormScreen(context,
        {.title
            = mode == FormMode::Create ? QStringLiteral("Add Book to Library") : QStringLiteral("Edit Existing Book"),
            .listPath = std::move(listPath),
            .successText = mode == FormMode::Create ? QStringLiteral("Book Added Successfully")
                                                    : QStringLiteral("Book Updated Successfully")},
        parent)
    , m_mode(mode)
    , m_slug(std::move(slug))
{
    CustomFormControl& catalogue = context.forms();
    const bool create = mode == FormMode::Create;
    // The form must be set before the fields below are made, because each of them is bound to
    // *form() and finds its control by name. The cover's control differs by mode, as an edit may
    // leave it empty.
    setForm(new FormGroup({catalogue.bookTitle(), catalogue.bookDescripiton(),
                              create ? catalogue.bookThumbnail() : catalogue.bookUpdateThumbnail(),
                              catalogue.bookQuantity(), catalogue.bookIsbn(), catalogue.bookPublishedAt(),
                              catalogue.bookAuthors(), catalogue.bookCategories(), catalogue.bookPublishers()},
        {}, this));

    const ServiceSettings& settings = context.holders().settings();
    QWidget* area = fieldArea();
    auto* title
        = new CustomTextField(*form(), {.label = QStringLiteral("Title"), .controlName = BookControl::title}, area);
    auto* quantity = new CustomTextField(
        *form(), {.label = QStringLiteral("Quantity"), .controlName = BookControl::quantity}, area);
    auto* isbn
        = new CustomTextField(*form(), {.label = QStringLiteral("ISBN"), .controlName = BookControl::isbn}, area);
    auto* description = new CustomTextField(*form(),
        {.label = QStringLiteral("Description"), .controlName = BookControl::description, .minLines = 3, .maxLines = 5},
        area);
    auto* authors = new CustomSearchField(*form(),
        {.label = QStringLiteral("Authors"),
            .controlName = BookControl::authors,
            .hint = QStringLiteral("Select Authors"),
            .loader = ItemLoaders::authors(settings),
            .single = false,
            .searchesService = true},
        area);
    auto* categories = new CustomSearchField(*form(),
        {.label = QStringLiteral("Category"),
            .controlName = BookControl::categories,
            .hint = QStringLiteral("Select Categories"),
            .loader = ItemLoaders::categories(settings),
            .single = false,
            .searchesService = true},
        area);
    auto* publishedAt = new CustomDateField(
        *form(), {.label = QStringLiteral("Published At"), .controlName = BookControl::publishedAt}, area);
    auto* publisher = new CustomSearchField(*form(),
        {.label = QStringLiteral("Publisher"),
            .controlName = BookControl::publishers,
            .hint = QStringLiteral("Select Publishers"),
            .loader = ItemLoaders::publishers(settings),
            .single = true,
            .searchesService = true},
        area);
    auto* thumbnail = new CustomFileField(*form(),
        {.label = create ? QStringLiteral("Thumbnail") : QStringLiteral("Thumbnail*"),
            .controlName = BookControl::thumbnail,
            .picker = std::move(picker)},
        area);
    // Submitting from one of these three lines saves the form, as the save button does. The
    // description takes several lines and is left out.
    for (auto* line : {title, quantity, isbn})
        connect(line, &CustomTextField::submitted, this, &AdminFormScreen::store);

    // Cells are added in reading order, and the spans fill rows of twelve from medium windows up:
    // 6 + 6 for a pair of fields, 12 for the description, 9 + 3 for the cover and the save button.
    addCell(title, fromMedium(6));
    addCell(quantity, fromMedium(6));
    addCell(description, fromMedium(12));
    addCell(authors, fromMedium(6));
    addCell(categories, fromMedium(6));
    addCell(publishedAt, fromMedium(6));
    addCell(publisher, fromMedium(6));
    addCell(isbn, fromMedium(6));
    addCell(thumbnail, fromMedium(9));
    addSaveButton(fromMedium(3));
    if (!create)
        addNote(QStringLiteral("* Leave it blank if you don't want to change"), fromMedium(12));

    // Both calls need the form and its cells in place: load() ends in fill(), which writes to the
    // controls, and the copies panel is added after the last field.
    if (!create) {
        load();
        showCopiesWhenOffered();
    }
}

void BookFormScreen::showCopiesWhenOffered()
{
    // Whether the library offers circulation may not be known yet when the screen opens, so the
    // panel is added either now or when the answer arrives.
    CapabilitiesCubit& offered = context().holders().get<CapabilitiesCubit>();
    auto addPanel = [this, &offered] {
        // This runs at every change of the capabilities; the test of m_copies keeps a second panel
        // from being added.
        if (m_copies || !offered.hasCirculation())
            return;
        m_copies = new CopiesPanel(context().holders().settings(), m_slug, fieldArea());
        connect(m_copies, &CopiesPanel::quantityChanged, this, [this](int quantity) {
            // The copies the service holds: the quantity follows them, and is no typed change.
            showServiceValue(BookControl::quantity, QString::number(quantity));
        });
        addCell(m_copies, GridSpan::all(12));
    };
    // The order matters: listen first, then try with what is already known, then ask. An answer
    // that comes at once is still heard, and capabilities known earlier need no change of state to
    // show the panel.
    connect(&offered, &CubitBase::stateChanged, this, addPanel);
    addPanel();
    offered.ensureKnown();
}

void BookFormScreen::load()
{
    loadRecord(
        this, context().holders().get<AdminBookCubit>(), m_slug, [this](const Book& book) { fill(book); }, true);
}

void BookFormScreen::fill(const Book& book)
{
    // A field the book does not carry stays empty.
    writeRecord(*form(), bookFields(), book);
}

void BookFormScreen::checkBeforeSubmit()
{
    // A quantity that is not a whole number is refused next to the field.
    FormControl* quantity = form()->control(BookControl::quantity);
    // A blank quantity raises no error here: "abc" and "2.5" are refused, " 3 " passes. The else
    // branch takes back only this error and leaves others on the control alone.
    const QString text = quantity->text().trimmed();
    if (!text.isEmpty() && !wholeNumber(text))
        quantity->setErrors({FormError{wholeNumberError, {}}});
    else
        quantity->removeError(wholeNumberError);
    // A cover refused at the last save is read again.
    FormControl* thumbnail = form()->control(BookControl::thumbnail);
    for (const QString& key : {CoverFile::unreadable, CoverFile::notAnImage, CoverFile::tooLarge})
        thumbnail->removeError(key);
}

void BookFormScreen::submit()
{
    // The coroutine is started and not awaited; it runs on by itself and reports its own outcome.
    send();
}

QCoro::Task<void> BookFormScreen::send()
{
    // The screen may be closed while the cover is being read. After the co_await nothing of this
    // object may be touched until alive has been checked.
    QPointer<BookFormScreen> alive(this);
    FormControl* thumbnail = form()->control(BookControl::thumbnail);
    std::optional<FilePart> cover;
    // With no file picked, cover stays empty and bookBody() marks the thumbnail as absent.
    const auto* picked = std::get_if<PickedFiles>(&thumbnail->value());
    if (picked && !picked->empty()) {
        // A copy, because picked points into the control's value, which can change while the
        // worker thread reads the file.
        const PickedFile file = picked->front();
        auto reading = QtConcurrent::run(&CoverFile::read, file);
        const std::variant<FilePart, QString> read = co_await std::move(reading);
        if (!alive)
            co_return;
        // CoverFile::read gives either the file part or an error key. On an error the key is put
        // on the cover's control and the coroutine ends before a request is made, so the busy
        // state has to be ended here.
        if (const auto* error = std::get_if<QString>(&read)) {
            thumbnail->setErrors({FormError{*error, {}}});
            thumbnail->markAsTouched();
            hideBusy();
            co_return;
        }
        cover = std::get<FilePart>(read);
    }
    // The controls are read after the wait for the cover, so the body carries what they hold at
    // this moment.
    MultipartForm body = bookBody(readRecord(*form(), bookFields()), m_mode, cover);
    AdminBookCubit& holder = context().holders().get<AdminBookCubit>();
    // A new book has no slug yet; an update names the book by the slug the screen was opened with.
    if (m_mode == FormMode::Create)
        saveRecord<AdminBookCubit>(this, holder.store(std::move(body)));
    else
        saveRecord<AdminBookCubit>(this, holder.update(std::move(body), m_slug));
}
