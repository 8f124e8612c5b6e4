/*
 * Shows one name field with a save button and leaves what differs between the kinds of record to
 * their NameFormKind. The mode decides the texts, whether a record is loaded on opening, and
 * whether saving stores a new record or updates the one under the slug.
 */
#include "ui/pages/admin/category/name_form_screen.h"

#include "core/form/custom_form_control.h"
#include "cubit/holder_scope.h"
#include "ui/context/app_context.h"
#include "ui/widgets/custom_field/custom_text_field.h"

namespace {

AdminFormScreen::Options optionsFor(const NameFormKind& kind, FormMode mode, QString listPath)
{
    const bool create = mode == FormMode::Create;
    return {.title = create ? kind.createTitle : kind.editTitle,
        .listPath = std::move(listPath),
        .successText = create ? kind.createdText : kind.updatedText};
}

}  // namespace

NameFormScreen::NameFormScreen(
    const AppContext& context, NameKind kind, FormMode mode, QString listPath, QString slug, QWidget* parent)
    : AdminFormScreen(context, optionsFor(nameFormKind(kind), mode, std::move(listPath)), parent)
    , m_kind(nameFormKind(kind))
    , m_mode(mode)
    , m_slug(std::move(slug))
{
    // The form must be set before the field is made, because the field takes *form(). The kind's
    // entry is a pointer to a CustomFormControl method, called here on the context's forms.
    setForm(new FormGroup({(context.forms().*m_kind.entry)()}, {}, this));
    auto* name = new CustomTextField(
        *form(), {.label = QStringLiteral("Name"), .controlName = m_kind.controlName}, fieldArea());
    connect(name, &CustomTextField::submitted, this, &AdminFormScreen::store);
    addCell(name, GridSpan{12, std::nullopt, 9});
    addSaveButton(GridSpan{12, std::nullopt, 3});

    // Called from a constructor, this reaches the load() of this class even if a subclass
    // overrides it.
    if (m_mode == FormMode::Edit)
        load();
}

void NameFormScreen::load()
{
    m_kind.load(this, context().holders(), m_slug);
}

void NameFormScreen::submit()
{
    if (m_mode == FormMode::Create)
        m_kind.store(this, context().holders());
    else
        m_kind.update(this, context().holders(), m_slug);
}
