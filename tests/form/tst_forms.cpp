/*
 * Checks form handling from the bottom up: single validators and the ISBN check, the message texts
 * built from their errors, then controls and whole groups of controls. Most checks take a control
 * or form from a CustomFormControl catalogue, set values, and compare the resulting errors,
 * touched flags and messages. Validity and touched state are tested as separate things, since a
 * message needs an invalid control that has also been touched. Table-driven tests take their rows
 * from the slot of the same name ending in _data.
 */
#include "core/form/custom_form_control.h"
#include "core/form/isbn_check.h"
#include "core/form/validation_messages.h"

#include <QtTest>

// Lets a FormValue travel inside a QVariant, which the test table needs for its FormValue column
// and for QFETCH to read it back.
Q_DECLARE_METATYPE(FormValue)

namespace {

// Keeps the order in which the control reports its errors, so comparisons against an expected list
// check order and number as well as content.
QStringList errorKeys(const FormControl& c)
{
    QStringList keys;
    for (const auto& e : c.errors())
        keys.append(e.key);
    return keys;
}

}  // namespace

class FormsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void validators_data()
    {
        QTest::addColumn<QString>("validator");
        // A default-constructed FormValue means absent, which differs from an empty string:
        // minLength passes the first and refuses the second.
        QTest::addColumn<FormValue>("value");
        QTest::addColumn<bool>("passes");
        QTest::newRow("required: absent") << "required" << FormValue() << false;
        QTest::newRow("required: spaces only") << "required" << FormValue(QStringLiteral("   ")) << false;
        QTest::newRow("required: text") << "required" << FormValue(QStringLiteral(" a ")) << true;
        // Required refuses an absent value and blank text, but an empty list or empty file
        // selection counts as present and passes.
        QTest::newRow("required: empty list") << "required" << FormValue(QStringList()) << true;
        QTest::newRow("required: no files") << "required" << FormValue(PickedFiles()) << true;
        QTest::newRow("required: date") << "required" << FormValue(DateTime::localMidnight(QDate(2024, 1, 1))) << true;
        // Absent and empty text both pass, so an optional email field stays valid; a mandatory one
        // needs required as well.
        QTest::newRow("email: absent") << "email" << FormValue() << true;
        QTest::newRow("email: empty") << "email" << FormValue(QString()) << true;
        QTest::newRow("email: one-letter top label") << "email" << FormValue(QStringLiteral("ada@example.c")) << false;
        QTest::newRow("email: two-letter top label") << "email" << FormValue(QStringLiteral("ada@example.co")) << true;
        QTest::newRow("email: no dot in domain") << "email" << FormValue(QStringLiteral("ada@localhost")) << false;
        QTest::newRow("email: ip address") << "email" << FormValue(QStringLiteral("ada@[10.0.0.1]")) << true;
        QTest::newRow("email: quoted local part") << "email" << FormValue(QStringLiteral("\"a b\"@x.io")) << true;
        QTest::newRow("email: trailing text") << "email" << FormValue(QStringLiteral("ada@x.io junk")) << false;
        QTest::newRow("email: two at signs") << "email" << FormValue(QStringLiteral("a@b@x.io")) << false;
        QTest::newRow("minLength: absent") << "minLength" << FormValue() << true;
        QTest::newRow("minLength: emptied") << "minLength" << FormValue(QString()) << false;
        QTest::newRow("minLength: 7") << "minLength" << FormValue(QStringLiteral("1234567")) << false;
        QTest::newRow("minLength: 8") << "minLength" << FormValue(QStringLiteral("12345678")) << true;
        // U+1F600 takes two UTF-16 units in a QString. Six digits plus this character make 8 units
        // but 7 code points, and the row must fail, so length is counted in code points.
        QTest::newRow("minLength: 7 code points, 8 units")
            << "minLength" << FormValue(QStringLiteral("123456\U0001F600")) << false;
        QTest::newRow("minLength: 8 code points, 9 units")
            << "minLength" << FormValue(QStringLiteral("1234567\U0001F600")) << true;
    }

    void validators()
    {
        QFETCH(QString, validator);
        QFETCH(FormValue, value);
        QFETCH(bool, passes);
        // Any name other than "required" or "email" falls through to minLength(8), so rows for
        // another validator need their own branch here.
        Validator v = validator == "required" ? Validators::required()
            : validator == "email"            ? Validators::email()
                                              : Validators::minLength(8);
        // A validator returns an error or nothing; nothing means the value passed.
        QCOMPARE(!v(value).has_value(), passes);
    }

    // What the book form refuses before sending, as the service would; a good number
    // becomes the ISBN-13 the service keeps.
    void isbnCheck_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("isbn13");  // empty: refused
        QTest::addColumn<QString>("problem");
        const QString checkDigit = QStringLiteral("The ISBN's check digit is wrong: check the number.");
        const QString length = QStringLiteral("An ISBN has 10 or 13 digits (hyphens and spaces may separate them).");
        // Converting drops the old check digit 2, puts 978 in front and works out a new one: the
        // twelve digits 978030640615, weighted 1 and 3 in turn, sum to 93, so 7 is needed to reach
        // 100.
        QTest::newRow("ISBN-10 with hyphens") << "0-306-40615-2"
                                              << "9780306406157"
                                              << "";
        // A final x stands for 10 and is accepted in lower case: the weighted sum of the first
        // nine digits is 199, and 199 + 10 = 209 = 11 × 19.
        QTest::newRow("ISBN-10 ending in x") << "0 8044 2957 x"
                                             << "9780804429573"
                                             << "";
        QTest::newRow("ISBN-13 with spaces") << "978 0 306 40615 7"
                                             << "9780306406157"
                                             << "";
        QTest::newRow("ISBN-13 of prefix 979") << "979-10-90636-07-1"
                                               << "9791090636071"
                                               << "";
        // The first nine digits give a weighted sum of 130, so only 2 completes a multiple of 11
        // (132); the 3 here gives 133.
        QTest::newRow("ISBN-10 wrong check digit") << "0-306-40615-3"
                                                   << "" << checkDigit;
        QTest::newRow("ISBN-13 wrong check digit") << "9780306406158"
                                                   << "" << checkDigit;
        // Ten characters once the separators are gone, so the length is right and the misplaced X
        // gets its own message instead of the length one.
        QTest::newRow("X inside an ISBN-10") << "03064X6152"
                                             << ""
                                             << "An ISBN-10 has nine digits and a last digit or X.";
        // The check digit is wrong too (the weighted sum is 98, not a multiple of 10), yet the
        // prefix message is expected: the prefix is judged before the check digit.
        QTest::newRow("prefix 977") << "9770306406156"
                                    << ""
                                    << "An ISBN-13 begins with 978 or 979.";
        QTest::newRow("eleven digits") << "03064061520"
                                       << "" << length;
        // Thirteen characters, but only nine are digits. Letters are neither skipped like hyphens
        // nor counted towards the length.
        QTest::newRow("letters") << "ISBN978030640"
                                 << "" << length;
    }

    void isbnCheck()
    {
        QFETCH(QString, typed);
        QFETCH(QString, isbn13);
        QFETCH(QString, problem);
        const IsbnCheck check = checkIsbn(typed);
        // A refused number has no isbn13, which value_or turns into the empty string used in the
        // table.
        QCOMPARE(check.isbn13.value_or(QString()), isbn13);
        QCOMPARE(check.problem, problem);
        // The field's message is the same text; a blank field is no number, and fine.
        const auto error = Validators::isbn()(FormValue(typed));
        // The title passed in must not show up in the result, because ISBN problems are already
        // whole sentences.
        QCOMPARE(error ? validationMessage(*error, QStringLiteral("ISBN")) : QString(), problem);
        QVERIFY(!Validators::isbn()(FormValue(QStringLiteral("  "))));
    }

    void minLengthReportsLengths()
    {
        // Two letters and one emoji are 3 code points but 4 UTF-16 units, so the reported
        // actualLength must be 3.
        const auto error = Validators::minLength(8)(FormValue(QStringLiteral("ab\U0001F600")));
        QCOMPARE(error->detail.value("requiredLength").toInt(), 8);
        QCOMPARE(error->detail.value("actualLength").toInt(), 3);
    }

    void messages_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("message");
        QTest::newRow("required") << "Password"
                                  << "required"
                                  << "Password cannot be empty";
        QTest::newRow("required lower-cases the rest") << "Confirm Password"
                                                       << "required"
                                                       << "Confirm password cannot be empty";
        // The title is reshaped, not just lower-cased: the hyphen goes as well, turning "E-Mail"
        // into "Email".
        QTest::newRow("email") << "E-Mail"
                               << "email"
                               << "Email is not valid";
        QTest::newRow("minLength") << "Password"
                                   << "minLength"
                                   << "Password must be at least 8 characters long";
        QTest::newRow("mustMatch") << "Confirm Password"
                                   << "mustMatch"
                                   << "Confirm password does not match";
        QTest::newRow("a title's star is left out") << "Password Confirmation*"
                                                    << "mustMatch"
                                                    << "Password confirmation does not match";
        // A key without a text of its own is shown as it is, so an unexpected error still displays
        // something.
        QTest::newRow("unknown key") << "Title"
                                     << "tooOld"
                                     << "tooOld";
        QTest::newRow("empty title") << ""
                                     << "required"
                                     << " cannot be empty";
    }

    void messages()
    {
        QFETCH(QString, title);
        QFETCH(QString, key);
        QFETCH(QString, message);
        // Every row gets the same detail; the 8 appears only in the minLength text.
        QVariantMap detail{{QStringLiteral("requiredLength"), 8}};
        QCOMPARE(validationMessage(FormError{key, detail}, title), message);
    }

    void messageOnlyWhileInvalidAndTouched()
    {
        CustomFormControl catalogue;
        FormControl* password = catalogue.password().second;
        QVERIFY(!password->valid());
        QCOMPARE(validationMessage(*password, QStringLiteral("Password")), QString());
        password->markAsTouched();
        QCOMPARE(validationMessage(*password, QStringLiteral("Password")), QStringLiteral("Password cannot be empty"));
        // Setting a value leaves the touched mark in place, so the message moves straight from the
        // required text to the length text.
        password->setValue(QStringLiteral("abc"));
        QCOMPARE(validationMessage(*password, QStringLiteral("Password")),
            QStringLiteral("Password must be at least 8 characters long"));
        password->setValue(QStringLiteral("abcdefgh"));
        QCOMPARE(validationMessage(*password, QStringLiteral("Password")), QString());
    }

    void signInFormIsInvalidButQuietUntilTouched()
    {
        CustomFormControl catalogue;
        FormGroup form({catalogue.email(), catalogue.password()});
        QVERIFY(!form.valid());
        for (const auto& [name, control] : form.entries())
            QVERIFY(!control->touched());
        form.markAllAsTouched();
        QCOMPARE(validationMessage(*form.control("email"), "Email"), QStringLiteral("Email cannot be empty"));
        form.control("email")->setValue(QStringLiteral("ada@x.io"));
        form.control("password")->setValue(QStringLiteral("password1"));
        QVERIFY(form.valid());
    }

    void updatePasswordUntouchedIsValid()
    {
        CustomFormControl catalogue;
        // This control has no required rule: left absent, it means the password is not being
        // changed, and it is valid.
        FormControl* update = catalogue.updatePassword().second;
        QVERIFY(update->valid());
        update->setValue(QStringLiteral("x"));
        // Clearing typed text leaves an empty string rather than an absent value, so minLength now
        // applies and the control stays invalid.
        update->setValue(QString());
        QCOMPARE(errorKeys(*update), QStringList{"minLength"});
    }

    void mustMatch_data()
    {
        QTest::addColumn<QStringList>("steps");  // "p=value" or "c=value", in order
        QTest::addColumn<QStringList>("errors");
        // True asks for a touched confirmation only in rows that expect mustMatch; false asks for
        // an untouched one in every case.
        QTest::addColumn<bool>("touched");
        // The password is still absent at this point, which already counts as a mismatch with the
        // typed confirmation.
        QTest::newRow("confirmation first, differing") << QStringList{"c=secret12"} << QStringList{"mustMatch"} << true;
        QTest::newRow("then equal") << QStringList{"c=secret12", "p=secret12"} << QStringList{} << true;
        // Only mustMatch is expected although the confirmation is empty: the mismatch takes the
        // place of the required error.
        QTest::newRow("empty confirmation under a password")
            << QStringList{"p=secret12", "c="} << QStringList{"mustMatch"} << true;
        // Two empty texts are equal, so there is no mismatch and the confirmation's own required
        // error remains.
        QTest::newRow("both empty") << QStringList{"p=", "c="} << QStringList{"required"} << true;
        QTest::newRow("untouched, nothing typed") << QStringList{} << QStringList{"required"} << false;
    }

    void mustMatch()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, errors);
        QFETCH(bool, touched);
        CustomFormControl catalogue;
        FormGroup form({catalogue.password(), catalogue.passwordConfirmation()}, {FormGroup::mustMatch()});
        // mid(2) cuts off the "p=" or "c=" prefix, so "c=" sets an empty text rather than skipping
        // the control.
        for (const QString& step : steps)
            form.control(step.startsWith('p') ? "password" : "password_confirmation")->setValue(step.mid(2));
        FormControl* confirmation = form.control("password_confirmation");
        QCOMPARE(errorKeys(*confirmation), errors);
        // A mismatch marks the confirmation touched so its message shows at once.
        if (touched)
            QVERIFY(confirmation->touched() || !errors.contains("mustMatch"));
        else
            QVERIFY(!confirmation->touched());
        if (errors.contains("mustMatch"))
            QVERIFY(confirmation->touched());
    }

    void eachFormHoldsItsOwnValues()
    {
        CustomFormControl catalogue;
        // Held by pointer so the form can be destroyed halfway through the test. The vector type
        // is spelled out because make_unique cannot deduce it from a braced list.
        auto signIn = std::make_unique<FormGroup>(std::vector<FormEntry>{catalogue.email(), catalogue.password()});
        signIn->control("email")->setValue(QStringLiteral("ada@x.io"));
        signIn->control("password")->setValue(QStringLiteral("secret12"));
        signIn->markAllAsTouched();

        // Nothing typed into one form shows up in the next one built from the same entries.
        FormGroup registration({catalogue.name(), catalogue.email(), catalogue.address(), catalogue.password(),
                                   catalogue.passwordConfirmation()},
            {FormGroup::mustMatch()});
        for (const auto& [name, control] : registration.entries()) {
            // Tests for absent, not merely empty, because validators such as minLength treat the
            // two differently.
            QVERIFY2(isAbsent(control->value()), qPrintable(name));
            QVERIFY2(!control->touched(), qPrintable(name));
        }
        QCOMPARE(signIn->control("email")->text(), QStringLiteral("ada@x.io"));

        // A form owns its controls: they go with it.
        QPointer<FormControl> email = signIn->control("email");
        // Destroys the form itself. A QPointer turns null when its object is deleted, which is how
        // the next line sees that the control went too.
        signIn.reset();
        QVERIFY(email.isNull());

        registration.control("password")->setValue(QStringLiteral("secret12"));
        registration.markAllAsTouched();
        // This is the form's own reset, unlike the pointer reset above: the controls live on, but
        // values return to absent and touched marks are cleared.
        registration.reset();
        for (const auto& [name, control] : registration.entries()) {
            QVERIFY2(isAbsent(control->value()), qPrintable(name));
            QVERIFY2(!control->touched(), qPrintable(name));
        }
    }

    void entriesSharingANameAreDistinctControls()
    {
        CustomFormControl catalogue;
        // Both entries carry the same name but different rules, so the choice of entry decides
        // whether a form demands a password or merely allows one.
        QCOMPARE(catalogue.password().first, catalogue.updatePassword().first);
        QVERIFY(catalogue.password().second != catalogue.updatePassword().second);
        QVERIFY(catalogue.bookThumbnail().second != catalogue.bookUpdateThumbnail().second);
        QVERIFY(!catalogue.bookThumbnail().second->valid());
        // With no file chosen, the update variant is valid while the plain thumbnail is not.
        QVERIFY(catalogue.bookUpdateThumbnail().second->valid());
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The .moc include that follows
// is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(FormsTest)
#include "tst_forms.moc"
