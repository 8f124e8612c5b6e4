#pragma once

#include "ui/pages/admin/form/admin_form_screen.h"

struct Lend;

// The create and edit screens of a lend (CreateLend, EditLend): the two dates, the
// user, the book and whether it came back. The edit screen loads the lend first.
class LendFormScreen : public AdminFormScreen {
    Q_OBJECT
public:
    LendFormScreen(const AppContext& context, FormMode mode, QString listPath, std::optional<qint64> id = std::nullopt,
        QWidget* parent = nullptr);

protected:
    void submit() override;
    void load() override;

private:
    void fill(const Lend& lend);

    FormMode m_mode;
    int m_id = 0;
};
