#pragma once

#include "core/service/address_check.h"
#include "ui/widgets/dialog/question_dialog.h"

#include <QList>
#include <QSslCertificate>
#include <QUrl>
#include <functional>

class FormGroup;
class QLabel;
class QLineEdit;
class QPushButton;

// "Library address": where this desk finds its library's service. The address (and,
// for a library with its own authority, a CA file) is checked with one small
// catalogue request before it is kept, and the check says what the address is. A
// certificate that fails is refused with its cause; nothing here can trust one anyway.
// An http:// address on another machine is kept only after a second "Save", once the
// dialog has said that passwords would travel in the clear.
class LibraryAddressDialog : public QuestionDialog {
    Q_OBJECT
public:
    struct Current {
        QUrl address;
        QString caFile;
    };
    // Called with a checked address that differs from the current one, as the dialog closes.
    using Use
        = std::function<void(const QUrl& address, const QString& caFile, const QList<QSslCertificate>& authorities)>;
    // Asks an address what it is (tests may answer for the network).
    using Checker = std::function<QCoro::Task<AddressCheck>(ServiceSettings)>;

    LibraryAddressDialog(QWidget* window, Current current, Use use, Checker checker = defaultChecker());

    QLineEdit* addressEdit() const { return m_address; }
    QLineEdit* caFileEdit() const { return m_caFile; }
    QPushButton* checkButton() const { return m_check; }
    QLabel* outcomeLabel() const { return m_outcome; }
    bool isChecking() const { return m_checking; }

    static Checker defaultChecker();

Q_SIGNALS:
    void checkFinished(bool library);

private:
    struct Candidate {
        QUrl address;
        QString caFile;
        QList<QSslCertificate> authorities;
    };
    // The fields as an address to check, or why they are not one (shown as the outcome).
    std::optional<Candidate> candidate();
    QCoro::Task<void> check(bool thenSave);
    void save(const Candidate& candidate);
    void showOutcome(const QString& text, bool good);
    void chooseCaFile();

    Current m_current;
    Use m_use;
    Checker m_checker;
    FormGroup* m_form;
    QLineEdit* m_address;
    QLineEdit* m_caFile;
    QPushButton* m_check;
    QLabel* m_outcome;
    bool m_checking = false;
    bool m_saving = false;  // the checked address is being kept: "Save" closes now
    quint64 m_generation = 0;  // an edit while checking makes that check's answer stale
    QUrl m_warnedInClear;  // the http:// address the person was told about
};
