// The command line: errors a person can act on, clean stops, demo seeding.
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sys/stat.h>

#include <fstream>
#include <tuple>

#include <doctest/doctest.h>

#include "test_support.h"

using namespace sbtest;

TEST_CASE("bad_command_lines_fail_with_a_message")
{
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    };
    const Case cases[] = {
        {{"--bogus"}, "unknown argument"},
        {{"--listen"}, "--listen needs a value"},
        {{"--listen", "127.0.0.1"}, "HOST:PORT"},
        {{"--listen", "127.0.0.1:99999"}, "not a port"},
        {{"--demo=yes"}, "unknown argument"},
        {{"--tls-cert", "server.pem"}, "--tls-cert needs --tls-key"},
        {{"--tls-key=server.key"}, "--tls-key needs --tls-cert"},
        {{"--tls-cert"}, "--tls-cert needs a value"},
        {{"--hash-threads", "0"}, "whole number from 1"},
        {{"--hash-queue", "many"}, "whole number"},
        {{"--session-idle", "0"}, "whole number from 1"},
        {{"--session-idle", "3w"}, "duration such as 30d"},
        {{"--smtp", "mail.example:25"}, "--smtp wants smtp://"},
        {{"--smtp", "smtp://desk:secret@127.0.0.1:25"}, "SILVERBROOK_SMTP_PASSWORD"},
        {{"--trusted-proxy", "proxy.example"}, "--trusted-proxy wants an IP address"},
        {{"--trusted-proxy", "10.0.0.0/33"}, "--trusted-proxy wants an IP address"},
        {{"--connections-per-address", "0"}, "whole number from 1"},
        {{"admin"}, "admin needs --email"},
        {{"admin", "--email", "a@b.test", "--demo"}, "admin: unknown argument"},
    };
    for (const auto& c : cases) {
        const auto [status, output] = runServerToEnd(c.args);
        CHECK_EQ(status, 2);
        if (output.find(c.mentions) == std::string::npos)
            FAIL_CHECK(("output lacks \"" + std::string(c.mentions) + "\": " + output));
    }
}

TEST_CASE("busy_port_is_reported")
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The braces zero the structure, so the port is 0 and the system picks a free one. No fixed
    // port can then clash with something else on the machine.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    REQUIRE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
    REQUIRE(::listen(fd, 1) == 0);
    // The length goes in as the buffer's size. After the call the address holds the port that was
    // really assigned, in network byte order, hence the ntohs below.
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    const auto dir = makeTempDir("sb-cli");
    const auto [status, output]
        = runServerToEnd({"--listen", "127.0.0.1:" + std::to_string(ntohs(address.sin_port)), "--data", dir.string()});
    ::close(fd);
    std::filesystem::remove_all(dir);
    CHECK_EQ(status, 1);
    CHECK(output.find("cannot listen on") != std::string::npos);
}

TEST_CASE("second_server_on_the_same_port_is_refused")
{
    // The port is held by the service itself here, not by a bare socket as above. That also covers
    // options both sides would set: with SO_REUSEPORT on both, two listeners could share one port
    // unnoticed.
    ServerProcess first;
    // The second server gets a folder of its own, so the port is all the two have in common.
    const auto dir = makeTempDir("sb-cli");
    const auto [status, output]
        = runServerToEnd({"--listen", "127.0.0.1:" + std::to_string(first.port()), "--data", dir.string()});
    std::filesystem::remove_all(dir);
    CHECK_EQ(status, 1);
    CHECK(output.find("cannot listen on") != std::string::npos);
}

TEST_CASE("unusable_data_folder_is_reported")
{
    const auto dir = makeTempDir("sb-cli");
    const auto file = dir / "not-a-folder";
    // The temporary stream closes at the end of the statement, so the file is in place before the
    // server starts. A plain file in the folder's place is an obstacle even for root, whom file
    // modes would not stop.
    std::ofstream(file) << "x";
    // Port 0 asks for any free port, which leaves the folder as the reason to fail.
    const auto [status, output] = runServerToEnd({"--listen", "127.0.0.1:0", "--data", file.string()});
    std::filesystem::remove_all(dir);
    CHECK_EQ(status, 1);
    CHECK(output.find("cannot use data folder") != std::string::npos);
}

namespace {

// Runs the service to its end as a user without root's power over file modes:
// as "nobody" when the tests run as root (the folder is handed to it first),
// else as the test's own user.
std::pair<int, std::string> runUnprivileged(
    const std::filesystem::path& data, std::vector<std::string> args, std::string& user)
{
    if (::geteuid() != 0) {
        // The name goes back to the caller, who looks for it in the command that the service
        // suggests.
        user = ::getpwuid(::geteuid())->pw_name;
        return runServerToEnd(args);
    }
    const passwd* nobody = ::getpwnam("nobody");
    REQUIRE(nobody != nullptr);
    user = nobody->pw_name;
    // The iterator visits what is inside the folder but not the folder itself, which is why that
    // gets its own chown below. lchown changes a symbolic link rather than its target. Modes stay
    // as they are, so read-only files now bind their new owner.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data))
        REQUIRE(::lchown(entry.path().c_str(), nobody->pw_uid, nobody->pw_gid) == 0);
    REQUIRE(::chown(data.c_str(), nobody->pw_uid, nobody->pw_gid) == 0);
    // Inserted in front, giving setpriv its own options first, then the program to run, then that
    // program's arguments. Clearing the groups matters because root's supplementary groups would
    // otherwise stay with the process.
    args.insert(args.begin(),
        {"--reuid=" + std::to_string(nobody->pw_uid), "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups",
            serverBinary()});
    return runProgram("setpriv", args);
}

}  // namespace

TEST_CASE("unwritable_database_files_are_named_with_their_fix")
{
    struct Case {
        const char* name;
        std::vector<std::string> readOnly;  // files made read-only, relative to the data folder
        std::vector<std::string> absent;  // files the refusal must not create
    };
    // In the first case the side files must not appear, so the refusal has to come before anything
    // creates them. In the second they are the read-only files themselves, so nothing is listed as
    // absent.
    const Case cases[] = {
        {"read-only database", {"library.sqlite3"}, {"library.sqlite3-wal", "library.sqlite3-shm"}},
        {"read-only files left beside a mended database", {"library.sqlite3-wal", "library.sqlite3-shm"}, {}},
    };
    for (const auto& c : cases) {
        CAPTURE(c.name);
        const auto dir = makeTempDir("sb-cli-ro");
        {
            // A normal run creates the library, and its clean stop is required before the files
            // are touched. The block also destroys the process object before the next start on the
            // same folder.
            ServerProcess first({.demo = false, .extraArgs = {"--data", dir.string()}});
            REQUIRE_EQ(first.stop(), 0);
        }
        for (const auto& file : c.readOnly) {
            // Opening for output creates a file that is not there, as the side files may not be
            // after a clean stop, and empties one that is.
            std::ofstream(dir / file);
            // Without a further option this replaces the whole mode, leaving read permission for
            // all and write permission for nobody.
            std::filesystem::permissions(dir / file,
                std::filesystem::perms::owner_read | std::filesystem::perms::group_read
                    | std::filesystem::perms::others_read);
        }
        std::string user;
        const auto [status, output] = runUnprivileged(dir, {"--listen", "127.0.0.1:0", "--data", dir.string()}, user);
        CHECK_EQ(status, 1);
        for (const auto& file : c.readOnly)
            if (output.find((dir / file).string()) == std::string::npos)
                FAIL_CHECK("the refusal does not name " << file << ": " << output);
        // The command must name the account the service ran as and the folder it was given: under
        // root that is "chown -R nobody" followed by the temporary path.
        if (output.find("chown -R " + user + " " + dir.string()) == std::string::npos)
            FAIL_CHECK("the refusal does not give the fix: " << output);
        // Has to come before the folder is removed, or the files would be absent in any case.
        for (const auto& file : c.absent)
            CHECK_MESSAGE(!std::filesystem::exists(dir / file), file);
        std::filesystem::remove_all(dir);
    }
}

TEST_CASE("stops_cleanly_on_sigterm_and_keeps_its_data")
{
    ServerProcess server;
    CHECK_EQ(server.stop(), 0);
    CHECK(server.output().find("stopped") != std::string::npos);
    // The process has ended by now, so the count comes from what was stored and not from a running
    // server.
    const auto store = server.openStore();
    auto count = store->prepare("SELECT COUNT(*) FROM books");
    REQUIRE(count.step());
    CHECK_EQ(count.integer(0), 64);
}

TEST_CASE("demo_without_passwords_generates_and_prints_them_once")
{
    const auto dir = makeTempDir("sb-cli-demo");
    // Both starts get this same map, so the second one's silence cannot come from a different
    // environment.
    const std::map<std::string, std::string> noPasswords{
        {"SILVERBROOK_ADMIN_PASSWORD", ""}, {"SILVERBROOK_READER_PASSWORD", ""}};
    // Lives outside both blocks because the second server must accept what only the first one
    // printed.
    std::string printedPassword;
    {
        ServerProcess first({.demo = true, .extraArgs = {"--data", dir.string()}, .env = noPasswords});
        const std::string out = first.output();
        const std::string marker = "admin@silverbrook.test password: ";
        const auto at = out.find(marker);
        REQUIRE(at != std::string::npos);
        // The password runs from the end of the marker to the next space or newline. The marker is
        // 33 characters long: found at 100, with a newline at 149, it gives a start of 133 and a
        // length of 149 - 100 - 33 = 16.
        printedPassword
            = out.substr(at + marker.size(), out.find_first_of(" \n", at + marker.size()) - at - marker.size());
        CHECK(printedPassword.size() >= 12);
        CHECK(out.find("reader@silverbrook.test password: ") != std::string::npos);
        Api api(first.port());
        CHECK_EQ(api.post("/api/auth/login", {{"email", adminEmail}, {"password", printedPassword}}).status, 200);
        // No built-in password: the one from the tests' environment does not work here.
        CHECK_EQ(api.post("/api/auth/login", {{"email", adminEmail}, {"password", sbtest::adminPassword}}).status, 401);
    }
    {
        // The second start with --demo finds data and neither seeds nor prints again.
        ServerProcess second({.demo = true, .extraArgs = {"--data", dir.string()}, .env = noPasswords});
        // Searched without an account name, so that a line for either the admin or the reader
        // would be caught.
        CHECK(second.output().find("password:") == std::string::npos);
        Api api(second.port());
        CHECK_EQ(api.get("/api/books?page=1&limit=1").body["data"]["total_records"], 64);
        // The first password still works, so the second start did not replace it, just as the
        // count of 64 shows that no books were added.
        CHECK_EQ(api.post("/api/auth/login", {{"email", adminEmail}, {"password", printedPassword}}).status, 200);
    }
    std::filesystem::remove_all(dir);
}

TEST_CASE("version_and_help_name_the_program_and_the_way_back_in")
{
    const auto [status, output] = runServerToEnd({"--version"});
    CHECK_EQ(status, 0);
    CHECK(output.starts_with("silverbrook-server "));
    CHECK_NE(output.find_first_of("0123456789"), std::string::npos);
    const auto [helpStatus, help] = runServerToEnd({"--help"});
    CHECK_EQ(helpStatus, 0);
    CHECK_NE(help.find("silverbrook-server admin --email ADDRESS"), std::string::npos);
    CHECK_NE(help.find("--trusted-proxy"), std::string::npos);
}

TEST_CASE("admin_command_makes_or_resets_an_administrator")
{
    ServerProcess server;
    const Api client(server.port());
    const auto dir = makeTempDir("sb-cli-admin");
    // The library the running server uses, named as its operator would.
    const auto admin = [&](std::vector<std::string> args) {
        args.insert(args.begin(), "admin");
        args.insert(args.end(), {"--data", server.dataDir().string()});
        if (!server.database().empty())
            args.insert(args.end(), {"--database", server.database()});
        return runServerToEnd(args);
    };
    const auto passwordFile = [&](const std::string& name, const std::string& password) {
        const auto file = dir / name;
        std::ofstream(file) << password << "\n";
        return file.string();
    };

    // A new administrator.
    auto [status, output] = admin({"--email", "keeper@silverbrook.test", "--name", "Night Keeper", "--password-file",
        passwordFile("keeper", "keeper-secret-1")});
    CHECK_MESSAGE(status == 0, output);
    const Reply keeper
        = client.post("/api/auth/login", {{"email", "keeper@silverbrook.test"}, {"password", "keeper-secret-1"}});
    REQUIRE_MESSAGE(keeper.status == 200, keeper.raw);
    CHECK_EQ(keeper.body["data"]["user"]["role"]["name"], "admin");
    CHECK_EQ(keeper.body["data"]["user"]["name"], "Night Keeper");

    // An administrator locked out by guessing, and a reader: both get the new
    // password and the administrator's role; old sessions end.
    const std::string oldToken = client.login(adminEmail, adminPassword);
    int held = 0;
    for (int i = 0; i < 10 && held == 0; ++i)
        held = client.post("/api/auth/login", {{"email", adminEmail}, {"password", "wrong-guess"}}).status == 429;
    REQUIRE(held);
    std::tie(status, output)
        = admin({"--email", adminEmail, "--password-file", passwordFile("reset", "reset-secret-9")});
    CHECK_MESSAGE(status == 0, output);
    CHECK_EQ(client.get("/api/admin/roles", oldToken).status, 401);
    CHECK_EQ(client.post("/api/auth/login", {{"email", adminEmail}, {"password", "reset-secret-9"}}).status, 200);
    ::setenv("SILVERBROOK_ADMIN_PASSWORD", "promoted-secret-1", 1);
    std::tie(status, output) = admin({"--email", readerEmail});
    ::unsetenv("SILVERBROOK_ADMIN_PASSWORD");
    CHECK_MESSAGE(status == 0, output);
    const Reply promoted = client.post("/api/auth/login", {{"email", readerEmail}, {"password", "promoted-secret-1"}});
    CHECK_EQ(promoted.body["data"]["user"]["role"]["name"], "admin");

    // What it refuses, with the reason, changing nothing.
    const auto fifo = dir / "pipe";
    REQUIRE_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    };
    const Case cases[] = {
        {{"--email", "short@silverbrook.test", "--password-file", passwordFile("short", "short")}, "at least 8"},
        {{"--email", "not an address", "--password-file", passwordFile("fine", "fine-secret-1")}, "email"},
        {{"--email", "pipe@silverbrook.test", "--password-file", fifo.string()}, "named pipe"},
        {{"--email", "none@silverbrook.test"}, "SILVERBROOK_ADMIN_PASSWORD"},
    };
    for (const auto& c : cases) {
        std::tie(status, output) = admin(c.args);
        CHECK_EQ(status, 2);
        CHECK_MESSAGE(output.find(c.mentions) != std::string::npos, output);
    }
    CHECK_EQ(client.get("/api/admin/users/search/short%40", keeper.body["data"]["token"].get<std::string>())
                 .body["data"]["total_records"],
        0);
    std::filesystem::remove_all(dir);
}
