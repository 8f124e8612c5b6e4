#pragma once

#include "ui/pages/admin/category/name_form_kinds.h"
#include "ui/pages/admin/form/admin_form_screen.h"

// The create and edit screens of categories, authors and publishers: one "Name"
// field and "Save". An edit screen loads the record named by its slug first.
class NameFormScreen : public AdminFormScreen {
    Q_OBJECT
public:
    NameFormScreen(const AppContext& context, NameKind kind, FormMode mode, QString listPath, QString slug = {},
        QWidget* parent = nullptr);

protected:
    void submit() override;
    void load() override;

private:
    const NameFormKind& m_kind;
    FormMode m_mode;
    QString m_slug;
};
