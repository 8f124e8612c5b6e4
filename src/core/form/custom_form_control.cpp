#include "core/form/custom_form_control.h"

using namespace Validators;

FormEntry CustomFormControl::entry(const char* entryName, const char* controlName, std::vector<Validator> validators)
{
    FormControl*& control = m_controls[QString::fromLatin1(entryName)];
    if (!control)
        control = new FormControl(QString::fromLatin1(controlName), std::move(validators), this);
    return {control->name(), control};
}

FormEntry CustomFormControl::email()
{
    return entry("email", "email", {required(), Validators::email()});
}
FormEntry CustomFormControl::password()
{
    return entry("password", "password", {required(), minLength(8)});
}
FormEntry CustomFormControl::passwordConfirmation()
{
    return entry("passwordConfirmation", "password_confirmation", {required()});
}
FormEntry CustomFormControl::updatePassword()
{
    return entry("updatePassword", "password", {minLength(8)});
}
FormEntry CustomFormControl::updatePasswordConfirmation()
{
    return entry("updatePasswordConfirmation", "password_confirmation", {});
}
FormEntry CustomFormControl::name()
{
    return entry("name", "name", {required()});
}
FormEntry CustomFormControl::address()
{
    return entry("address", "address", {required()});
}
FormEntry CustomFormControl::otp()
{
    return entry("otp", "otp", {required()});
}
FormEntry CustomFormControl::role()
{
    return entry("role", "role", {required()});
}
FormEntry CustomFormControl::startBorrowDate()
{
    return entry("startBorrowDate", "start_date", {required()});
}
FormEntry CustomFormControl::returnBorrowDate()
{
    return entry("returnBorrowDate", "finish_date", {required()});
}
FormEntry CustomFormControl::bookTitle()
{
    return entry("bookTitle", "book_title", {required()});
}
FormEntry CustomFormControl::bookDescripiton()
{
    return entry("bookDescripiton", "book_description", {required()});
}
FormEntry CustomFormControl::bookQuantity()
{
    return entry("bookQuantity", "book_quantity", {required()});
}
FormEntry CustomFormControl::bookPublishedAt()
{
    return entry("bookPublishedAt", "book_published_at", {required()});
}
FormEntry CustomFormControl::bookAuthors()
{
    return entry("bookAuthors", "book_authors", {required()});
}
FormEntry CustomFormControl::bookCategories()
{
    return entry("bookCategories", "book_categories", {required()});
}
FormEntry CustomFormControl::bookPublishers()
{
    return entry("bookPublishers", "book_publishers", {required()});
}
FormEntry CustomFormControl::bookThumbnail()
{
    return entry("bookThumbnail", "book_thumbnail", {required()});
}
FormEntry CustomFormControl::bookUpdateThumbnail()
{
    return entry("bookUpdateThumbnail", "book_thumbnail", {});
}
FormEntry CustomFormControl::categoryName()
{
    return entry("categoryName", "category_name", {required()});
}
FormEntry CustomFormControl::authorName()
{
    return entry("authorName", "author_name", {required()});
}
FormEntry CustomFormControl::publisherName()
{
    return entry("publisherName", "publisher_name", {required()});
}
FormEntry CustomFormControl::bookId()
{
    return entry("bookId", "book_id", {required()});
}
FormEntry CustomFormControl::userId()
{
    return entry("userId", "user_id", {required()});
}
FormEntry CustomFormControl::returned()
{
    return entry("returned", "returned", {required()});
}
