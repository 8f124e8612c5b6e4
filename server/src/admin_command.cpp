/*
 * Makes an administrator straight in the database, or gives an existing account that role and a
 * new password. The input is checked first, and a refusal returns 2 before the data folder is
 * touched. Then the password is hashed, and one transaction covers the account, its sessions and
 * its failed sign-ins. Errors from the folder or the database are not caught here and reach the
 * caller.
 */
#include "admin_command.h"

#include <cstdlib>
#include <ostream>
#include <stdexcept>

#include "api.h"
#include "crypto.h"
#include "date_text.h"
#include "schema.h"
#include "service.h"
#include "session.h"
#include "small_file.h"
#include "throttle.h"
#include "validation.h"

namespace sb {

namespace {

// A type of its own, so that runAdminCommand() catches just the refusals raised here and not every
// runtime_error.
struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The password file's first line, as typed (an editor's final newline is not part of it).
std::string passwordFrom(const Options& options)
{
    // A named file wins; the environment is read only without one, and there an empty value counts
    // as unset.
    if (options.adminPasswordFile.empty()) {
        const char* given = std::getenv("SILVERBROOK_ADMIN_PASSWORD");
        if (!given || !*given)
            throw Refused("give the password in a file (--password-file FILE) or in SILVERBROOK_ADMIN_PASSWORD");
        return given;
    }
    std::string text;
    try {
        text = readSmallRegularFile(options.adminPasswordFile, 64 * 1024);
    } catch (const SmallFileError& e) {
        throw Refused("cannot read the password file " + options.adminPasswordFile.string() + ": " + e.what());
    }
    if (const auto end = text.find('\n'); end != std::string::npos)
        text.erase(end);
    // A file with Windows line ends leaves "secret\r" after the cut at the newline; this makes it
    // "secret". Spaces stay, and an empty first line is left to the form's checks.
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    return text;
}

// Changes only A to Z, whatever the locale; the bytes of other UTF-8 letters pass unchanged.
std::string lowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

int runAdminCommand(const Options& options, const DataFolder& folder, std::ostream& out, std::ostream& err)
{
    std::string email, name, password;
    try {
        password = passwordFrom(options);
        // The same checks as the administration's own form.
        const Json form{{"email", options.adminEmail}, {"name", options.adminName}, {"password", password},
            {"password_confirmation", password}};
        // Failures are gathered and thrown together by throwIfAny(), which must come before the
        // checked values are dereferenced.
        Validator check(form);
        const auto checkedEmail = check.email("email");
        const auto checkedName = check.text("name", true);
        check.password("password", true);
        check.throwIfAny();
        email = *checkedEmail;
        name = *checkedName;
    } catch (const Refused& e) {
        err << "silverbrook-server admin: " << e.what() << "\n";
        return 2;
    } catch (const ValidationFailed& e) {
        for (const auto& [field, messages] : e.errors.items())
            err << "silverbrook-server admin: " << messages.front().get<std::string>() << "\n";
        return 2;
    }

    prepareDataFolder(folder, options.database);
    initCrypto();
    // Hashed before the write transaction begins, so that the transaction is not held open
    // meanwhile.
    const std::string hash = hashSecret(password);
    Database database(storeOpener(folder, options.database));
    auto db = database.connect();
    // Begun before the lookup, so that the choice between update and insert belongs to the same
    // transaction as the write.
    WriteTransaction tx(*db);
    auto found = db->prepare("SELECT id FROM users WHERE email = ?");
    found.bindAll(email);
    const std::string now = nowText();
    bool created = false;
    // An existing account keeps its stored name: the name given is checked above but written only
    // for a new one.
    if (found.step()) {
        const std::int64_t id = found.integer(0);
        db->prepare("UPDATE users SET role_id = ?, password_hash = ?, updated_at = ? WHERE id = ?")
            .bindAll(adminRoleId, hash, now, id)
            .run();
        revokeAllTokens(*db, id);
    } else {
        db->prepare("INSERT INTO users (name, email, password_hash, role_id, created_at, updated_at) "
                    "VALUES (?, ?, ?, ?, ?, ?)")
            .bindAll(name, email, hash, adminRoleId, now, now)
            .run();
        created = true;
    }
    // Failed sign-ins that hold the account back are forgiven with the new password.
    SignInGuard().forgetAccount(*db, lowerAscii(email));
    // The success message follows the commit, so it is not printed if the commit throws.
    tx.commit();
    out << (created ? "Created the administrator " : "Made ") << email
        << (created ? "" : " an administrator with the new password; its sessions have ended") << ".\n";
    return 0;
}

}  // namespace sb
