#pragma once

#include "ui/pages/admin/form/admin_form_screen.h"

struct User;

// The create and edit screens of a user account (CreateUser, EditUser): name,
// e-mail, role, address, the card number where the library has cards, and the password twice. On the edit screen the
// password may stay empty, and then none is sent.
class UserFormScreen : public AdminFormScreen {
    Q_OBJECT
public:
    // `id`: the user's id as the route gave it (edit only).
    UserFormScreen(
        const AppContext& context, FormMode mode, QString listPath, QString id = {}, QWidget* parent = nullptr);

protected:
    void submit() override;
    void load() override;

private:
    void fill(const User& user);
    // A library with circulation has card numbers: the form shows and edits the user's,
    // between the fields `after` and `before`.
    void addCardField(QWidget* after, QWidget* before);
    bool hasCardField() const { return m_card != nullptr; }
    // The card as the form shows it, on a card-sized page or a sheet of cards.
    void printCard();

    FormMode m_mode;
    QString m_id;
    QWidget* m_card = nullptr;
};
