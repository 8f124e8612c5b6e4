#include "core/form/custom_form_control.h"

#include "core/form/book_controls.h"

using namespace Validators;

FormEntry CustomFormControl::entry(const char* controlName, std::vector<Validator> validators)
{
    auto* control = new FormControl(QString::fromLatin1(controlName), std::move(validators), this);
    return {control->name(), control};
}

FormEntry CustomFormControl::email()
{
    return entry("email", {required(), Validators::email()});
}
FormEntry CustomFormControl::password()
{
    return entry("password", {required(), minLength(8)});
}
FormEntry CustomFormControl::passwordConfirmation()
{
    return entry("password_confirmation", {required()});
}
FormEntry CustomFormControl::updatePassword()
{
    return entry("password", {minLength(8)});
}
FormEntry CustomFormControl::updatePasswordConfirmation()
{
    return entry("password_confirmation", {});
}
FormEntry CustomFormControl::name()
{
    return entry("name", {required()});
}
FormEntry CustomFormControl::address()
{
    return entry("address", {required()});
}
FormEntry CustomFormControl::otp()
{
    return entry("otp", {required()});
}
FormEntry CustomFormControl::role()
{
    return entry("role", {required()});
}
FormEntry CustomFormControl::card()
{
    // Optional: the library makes a number when none is given, and checks its form.
    return entry("card", {});
}
FormEntry CustomFormControl::startBorrowDate()
{
    return entry("start_date", {required()});
}
FormEntry CustomFormControl::returnBorrowDate()
{
    return entry("finish_date", {required()});
}
FormEntry CustomFormControl::bookTitle()
{
    return entry(BookControl::title.data(), {required()});
}
FormEntry CustomFormControl::bookDescripiton()
{
    return entry(BookControl::description.data(), {required()});
}
FormEntry CustomFormControl::bookQuantity()
{
    return entry(BookControl::quantity.data(), {required()});
}
FormEntry CustomFormControl::bookIsbn()
{
    // Optional: a book without a number keeps none.
    return entry(BookControl::isbn.data(), {Validators::isbn()});
}
FormEntry CustomFormControl::bookPublishedAt()
{
    return entry(BookControl::publishedAt.data(), {required()});
}
FormEntry CustomFormControl::bookAuthors()
{
    return entry(BookControl::authors.data(), {required()});
}
FormEntry CustomFormControl::bookCategories()
{
    return entry(BookControl::categories.data(), {required()});
}
FormEntry CustomFormControl::bookPublishers()
{
    return entry(BookControl::publishers.data(), {required()});
}
FormEntry CustomFormControl::bookThumbnail()
{
    return entry(BookControl::thumbnail.data(), {required()});
}
FormEntry CustomFormControl::bookUpdateThumbnail()
{
    return entry(BookControl::thumbnail.data(), {});
}
FormEntry CustomFormControl::categoryName()
{
    return entry("category_name", {required()});
}
FormEntry CustomFormControl::authorName()
{
    return entry("author_name", {required()});
}
FormEntry CustomFormControl::publisherName()
{
    return entry("publisher_name", {required()});
}
FormEntry CustomFormControl::bookId()
{
    return entry("book_id", {required()});
}
FormEntry CustomFormControl::userId()
{
    return entry("user_id", {required()});
}
FormEntry CustomFormControl::returned()
{
    return entry("returned", {required()});
}
