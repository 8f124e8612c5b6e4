/*
 * Builds one form for creating and for editing a user; the mode picks the password controls, the
 * texts and the call that submit() makes on the holder. The form is set first, because the fields
 * bind to it, and the edit screen's load starts last. The card control is part of the form from
 * the start, but its field joins the grid only once the library is known to have circulation.
 * Saving and printing both read the form back through the same field table that fill() writes
 * with.
 */
#include "ui/pages/admin/user/user_form_screen.h"

#include "core/form/account_controls.h"
#include "core/form/custom_form_control.h"
#include "cubit/capabilities/capabilities_cubit.h"
#include "cubit/holder_scope.h"
#include "ui/context/app_context.h"
#include "ui/pages/admin/form/holder_link.h"
#include "ui/pages/admin/form/item_loaders.h"
#include "ui/pages/admin/user/user_fields.h"
#include "ui/print/print_dialogs.h"
#include "ui/theme/theme.h"
#include "ui/widgets/custom_field/custom_search_field.h"
#include "ui/widgets/custom_field/custom_text_field.h"
#include "ui/widgets/dialog/message_box.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A cell takes all 12 columns on the narrow layout and `span` of them from medium up: name 5,
// email 5 and role 2 then fill one line.
GridSpan fromMedium(int span)
{
    return GridSpan{12, std::nullopt, span};
}

// A value the user typed, or nothing when the field was never filled.
std::optional<QString> typed(const FormControl& control)
{
    // Nothing is returned only when the control holds no string at all; an empty string counts as
    // a value and is passed on.
    if (const auto* text = std::get_if<QString>(&control.value()))
        return *text;
    return std::nullopt;
}

}  // namespace

UserFormScreen::UserFormScreen(const AppContext& context, FormMode mode, QString listPath, QString id, QWidget* parent)
    : AdminFormScreen(context,
        {.title = mode == FormMode::Create ? QStringLiteral("Add User to Library") : QStringLiteral("Edit User"),
            .listPath = std::move(listPath),
            .successText = mode == FormMode::Create ? QStringLiteral("User Added Successfully")
                                                    : QStringLiteral("User Updated Successfully")},
        parent)
    , m_mode(mode)
    , m_id(std::move(id))
{
    CustomFormControl& catalogue = context.forms();
    const bool create = mode == FormMode::Create;
    // Either password pair must answer to the same two control names, since the fields below and
    // submit() look them up by those names in both modes.
    setForm(
        new FormGroup({catalogue.name(), catalogue.email(), create ? catalogue.password() : catalogue.updatePassword(),
                          create ? catalogue.passwordConfirmation() : catalogue.updatePasswordConfirmation(),
                          catalogue.address(), catalogue.role(), catalogue.card()},
            {FormGroup::mustMatch()}, this));

    const QString star = create ? QString() : QStringLiteral("*");
    QWidget* area = fieldArea();
    auto* name
        = new CustomTextField(*form(), {.label = QStringLiteral("Name"), .controlName = AccountControl::name}, area);
    auto* email
        = new CustomTextField(*form(), {.label = QStringLiteral("Email"), .controlName = AccountControl::email}, area);
    auto* role = new CustomSearchField(*form(),
        {.label = QStringLiteral("Role"),
            .controlName = AccountControl::role,
            .hint = QStringLiteral("Select Role"),
            .loader = ItemLoaders::roles(context.holders().settings()),
            .single = true},
        area);
    auto* address = new CustomTextField(*form(),
        {.label = QStringLiteral("Address"), .controlName = AccountControl::address, .minLines = 3, .maxLines = 5},
        area);
    auto* password = new CustomTextField(*form(),
        {.label = QStringLiteral("Password") + star, .controlName = AccountControl::password, .obscure = true}, area);
    auto* confirmation = new CustomTextField(*form(),
        {.label = QStringLiteral("Password Confirmation") + star,
            .controlName = AccountControl::passwordConfirmation,
            .obscure = true},
        area);
    // The address is left out: it spans three to five lines, and only the single-line fields save
    // when submitted.
    for (auto* line : {name, email, password, confirmation})
        connect(line, &CustomTextField::submitted, this, &AdminFormScreen::store);

    addCell(name, fromMedium(5));
    addCell(email, fromMedium(5));
    addCell(role, fromMedium(2));
    addCell(address, fromMedium(12));
    addCell(password, fromMedium(6));
    addCell(confirmation, fromMedium(6));
    // Nine columns, empty or holding the note, and the button's three make up a line of 12, so the
    // button stays at the right.
    if (create)
        addSpacer(GridSpan{0, std::nullopt, 9});
    else
        addNote(QStringLiteral("*Leave blank if you don't want to change password"), fromMedium(9));
    addSaveButton(fromMedium(3));

    // The library may answer what it offers after the form is up: the card number then
    // takes its place after the address, and Tab reaches it there.
    CapabilitiesCubit& offered = context.holders().get<CapabilitiesCubit>();
    const auto showCardWhenOffered = [this, &offered, address, password] {
        if (offered.hasCirculation())
            addCardField(address, password);
    };
    // Connected before ensureKnown(), so its answer cannot be missed. The direct call covers an
    // offer known already, for which no change need be published. Further states do no harm, as
    // addCardField() returns once the field exists.
    connect(&offered, &CubitBase::stateChanged, this, showCardWhenOffered);
    showCardWhenOffered();
    offered.ensureKnown();

    // Last, because fill() writes into the form built above.
    if (!create)
        load();
}

void UserFormScreen::addCardField(QWidget* after, QWidget* before)
{
    if (m_card)
        return;
    // The control has been in the form since the constructor, so a number loaded before this field
    // exists is kept there and not lost.
    auto* card = new CustomTextField(
        *form(), {.label = QStringLiteral("Card number"), .controlName = AccountControl::card}, fieldArea());
    connect(card, &CustomTextField::submitted, this, &AdminFormScreen::store);
    m_card = card;
    // A widget made this late would otherwise come after the save button in the Tab order.
    QWidget::setTabOrder(after, card);
    // A new user has no card to print, so the field takes the whole line; on the edit screen it
    // leaves 3 of the 12 columns to the button.
    if (m_mode == FormMode::Create) {
        addCell(card, fromMedium(12), before);
        return;
    }
    addCell(card, fromMedium(9), before);
    // The button sits level with the field's box, under the field's label.
    auto* cell = new QWidget(fieldArea());
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch(1);
    auto* print = new QPushButton(QStringLiteral("Print card…"), cell);
    print->setObjectName(QStringLiteral("printCard"));
    // Half the height of the whole field, label included: a hint of 90 gives at least 45.
    print->setMinimumHeight(card->sizeHint().height() / 2);
    Theme::style::setRole(*print, Theme::style::Role::neutral);
    column->addWidget(print);
    connect(print, &QPushButton::clicked, this, &UserFormScreen::printCard);
    QWidget::setTabOrder(card, print);
    // Inserted before the same widget as the card field, and after it, so the button lands between
    // the card and the password.
    addCell(cell, fromMedium(3), before);
}

void UserFormScreen::printCard()
{
    // Read from the form and not from the loaded record, so edits not yet saved are what gets
    // printed.
    const User user = readRecord(*form(), userFields());
    if (!user.card) {
        showMessageBox(window(), QMessageBox::Information, QStringLiteral("Print card"),
            QStringLiteral("This user has no card number yet: save the form and the library gives one."));
        return;
    }
    PrintDialogs::cards(window(), {{*user.card, user.name.value_or(QString())}});
}

void UserFormScreen::load()
{
    // No busy overlay while the user loads.
    loadRecord(
        this, context().holders().get<AdminUserCubit>(), m_id.toInt(), [this](const User& user) { fill(user); }, false);
}

void UserFormScreen::fill(const User& user)
{
    // A field the user record does not carry stays empty.
    writeRecord(*form(), userFields(), user);
}

void UserFormScreen::submit()
{
    // Holds just what the field table covers; the user's id and the passwords go to the holder as
    // separate arguments.
    User user = readRecord(*form(), userFields());
    // A library without cards shows no card field: nothing of it is sent.
    if (!m_card)
        user.card.reset();

    AdminUserCubit& holder = context().holders().get<AdminUserCubit>();
    const FormControl& password = *form()->control(AccountControl::password);
    if (m_mode == FormMode::Create) {
        // The form is valid only when the confirmation equals the password.
        saveRecord<AdminUserCubit>(this, holder.store(password.text(), password.text(), user));
    } else {
        saveRecord<AdminUserCubit>(this,
            holder.update(
                m_id.toInt(), typed(password), typed(*form()->control(AccountControl::passwordConfirmation)), user));
    }
}
