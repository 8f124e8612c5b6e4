#pragma once

#include "ui/pages/admin/form/admin_form_screen.h"
#include "ui/widgets/custom_field/custom_file_field.h"

#include <QCoroTask>

class CopiesPanel;
struct Book;

// The create and edit screens of a book (CreateBook, EditBooks): eight fields, the
// cover sent as a file in a multipart body. The edit screen loads the book named by
// its slug first, and its cover may stay empty.
class BookFormScreen : public AdminFormScreen {
    Q_OBJECT
public:
    // `picker`: how the cover is chosen (the system dialog unless a test gives one).
    BookFormScreen(const AppContext& context, FormMode mode, QString listPath, QString slug = {},
        FilePicker picker = systemImagePicker(), QWidget* parent = nullptr);

protected:
    void checkBeforeSubmit() override;
    void submit() override;
    void load() override;

private:
    QCoro::Task<void> send();
    void fill(const Book& book);
    // The edit form of a library with circulation shows the book's copies below the fields.
    void showCopiesWhenOffered();

    FormMode m_mode;
    QString m_slug;
    CopiesPanel* m_copies = nullptr;
};
