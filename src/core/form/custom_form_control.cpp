/*
 * Builds form controls, each method pairing a fixed control name with its validators. They all go
 * through entry, which allocates the control and returns it under its own name. Where a form for
 * new data and a form for changes need different rules, two methods share one name, so a single
 * form should take only one of the pair.
 */
#include "core/form/custom_form_control.h"

#include "core/form/account_controls.h"
#include "core/form/book_controls.h"
#include "core/form/lend_controls.h"
#include "core/form/name_controls.h"

using namespace Validators;

FormEntry CustomFormControl::entry(QLatin1StringView controlName, std::vector<Validator> validators)
{
    // The catalogue is the parent, so a control that no FormGroup takes over is deleted with it.
    // The entry's key is read from the control, so the two names cannot differ.
    auto* control = new FormControl(QString(controlName), std::move(validators), this);
    return {control->name(), control};
}

FormEntry CustomFormControl::email()
{
    // The qualifier is needed: inside this class a plain email() would find this method instead of
    // the validator.
    return entry(AccountControl::email, {required(), Validators::email()});
}
FormEntry CustomFormControl::password()
{
    // The order matters because a field shows the first error. An empty text fails both checks,
    // and should be reported as empty rather than as too short.
    return entry(AccountControl::password, {required(), minLength(8)});
}
FormEntry CustomFormControl::passwordConfirmation()
{
    // Equality is not checked here, since a validator sees only its own value.
    // FormGroup::mustMatch compares the two controls, and its default names are the ones used
    // here.
    return entry(AccountControl::passwordConfirmation, {required()});
}
FormEntry CustomFormControl::updatePassword()
{
    // Without required, a password that was never set passes, while one of 7 characters is still
    // refused.
    return entry(AccountControl::password, {minLength(8)});
}
FormEntry CustomFormControl::updatePasswordConfirmation()
{
    // With no validators of its own, this control can get errors only from outside, as through
    // setErrors.
    return entry(AccountControl::passwordConfirmation, {});
}
FormEntry CustomFormControl::name()
{
    return entry(AccountControl::name, {required()});
}
FormEntry CustomFormControl::address()
{
    return entry(AccountControl::address, {required()});
}
FormEntry CustomFormControl::otp()
{
    return entry(AccountControl::otp, {required()});
}
FormEntry CustomFormControl::role()
{
    return entry(AccountControl::role, {required()});
}
FormEntry CustomFormControl::card()
{
    // Optional: the library makes a number when none is given, and checks its form.
    return entry(AccountControl::card, {});
}
FormEntry CustomFormControl::startBorrowDate()
{
    return entry(LendControl::startDate, {required()});
}
FormEntry CustomFormControl::returnBorrowDate()
{
    return entry(LendControl::finishDate, {required()});
}
FormEntry CustomFormControl::bookTitle()
{
    return entry(BookControl::title, {required()});
}
FormEntry CustomFormControl::bookDescripiton()
{
    return entry(BookControl::description, {required()});
}
FormEntry CustomFormControl::bookQuantity()
{
    // Only presence is checked; the text is not tested for being a number here.
    return entry(BookControl::quantity, {required()});
}
FormEntry CustomFormControl::bookIsbn()
{
    // Optional: a book without a number keeps none.
    return entry(BookControl::isbn, {Validators::isbn()});
}
FormEntry CustomFormControl::bookPublishedAt()
{
    return entry(BookControl::publishedAt, {required()});
}
FormEntry CustomFormControl::bookAuthors()
{
    return entry(BookControl::authors, {required()});
}
FormEntry CustomFormControl::bookCategories()
{
    return entry(BookControl::categories, {required()});
}
FormEntry CustomFormControl::bookPublishers()
{
    return entry(BookControl::publishers, {required()});
}
FormEntry CustomFormControl::bookThumbnail()
{
    return entry(BookControl::thumbnail, {required()});
}
FormEntry CustomFormControl::bookUpdateThumbnail()
{
    // The same name as in bookThumbnail, but no picked file is demanded.
    return entry(BookControl::thumbnail, {});
}
FormEntry CustomFormControl::categoryName()
{
    return entry(NameControl::category, {required()});
}
FormEntry CustomFormControl::authorName()
{
    return entry(NameControl::author, {required()});
}
FormEntry CustomFormControl::publisherName()
{
    return entry(NameControl::publisher, {required()});
}
FormEntry CustomFormControl::bookId()
{
    return entry(LendControl::book, {required()});
}
FormEntry CustomFormControl::userId()
{
    return entry(LendControl::user, {required()});
}
FormEntry CustomFormControl::returned()
{
    return entry(LendControl::returned, {required()});
}
