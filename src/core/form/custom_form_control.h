#pragma once

#include "core/form/form_group.h"

#include <QHash>
#include <QObject>

// The catalogue of every named form control. Each entry's control is made on first
// use and then shared by every form that includes the entry, so values carry from
// one screen to the next until a form resets. The application keeps one catalogue
// for the whole run.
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
    FormEntry startBorrowDate();
    FormEntry returnBorrowDate();
    FormEntry bookTitle();
    FormEntry bookDescripiton();
    FormEntry bookQuantity();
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
    // entryName keys the catalogue: two entries may share a control name.
    FormEntry entry(const char* entryName, const char* controlName, std::vector<Validator> validators);

    QHash<QString, FormControl*> m_controls;
};
