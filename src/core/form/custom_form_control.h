#pragma once

#include "core/form/form_group.h"

#include <QObject>

// The catalogue of every named form control: its name and its validators. Every
// call makes a fresh control, so each visit of a screen holds its own values and no
// value typed or loaded in one visit shows up in another. A FormGroup built from
// entries takes their controls over; until then the catalogue owns them.
class CustomFormControl : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    FormEntry email();
    FormEntry password();
    FormEntry passwordConfirmation();
    FormEntry updatePassword();
    FormEntry updatePasswordConfirmation();
    FormEntry name();
    FormEntry address();
    FormEntry otp();
    FormEntry role();
    FormEntry card();  // the library card number, where the library has cards
    FormEntry startBorrowDate();
    FormEntry returnBorrowDate();
    FormEntry bookTitle();
    FormEntry bookDescripiton();
    FormEntry bookQuantity();
    FormEntry bookIsbn();
    FormEntry bookPublishedAt();
    FormEntry bookAuthors();
    FormEntry bookCategories();
    FormEntry bookPublishers();
    FormEntry bookThumbnail();
    FormEntry bookUpdateThumbnail();
    FormEntry categoryName();
    FormEntry authorName();
    FormEntry publisherName();
    FormEntry bookId();
    FormEntry userId();
    FormEntry returned();

private:
    FormEntry entry(QLatin1StringView controlName, std::vector<Validator> validators);
};
