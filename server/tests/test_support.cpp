/*
 * Runs the server and helper programs as child processes and gives the tests HTTP calls, sign-ins,
 * scratch databases, certificates and small pictures. Children start through spawn with their
 * output on a pipe; ServerProcess reads that pipe until the line with the port appears, and Api
 * sends its requests to the resulting origin. The common server, cluster, certificates and tokens
 * are function statics, made on first use and kept until the process ends. With
 * SILVERBROOK_TEST_POSTGRES set, a server without a database of its own choosing gets one tied to
 * its data folder.
 */
#include "test_support.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <thread>

#include "cover_art.h"
#include "postgres_engine.h"
#include "sqlite_engine.h"
#include <libpq-fe.h>
#include <turbojpeg.h>
#include <webp/encode.h>

namespace sbtest {

namespace {
// Part of the addresses newReader makes up, so that two test processes do not register the same
// reader.
int pidOf()
{
    return static_cast<int>(::getpid());
}

// Whoever receives a Child owns both members: the descriptor has to be closed and the process
// waited for, or it stays behind as a zombie.
struct Child {
    pid_t pid;
    int outFd;
};

// Starts `binary` (a path, or a name looked up on PATH) with its output on a pipe.
Child spawn(
    const std::string& binary, const std::vector<std::string>& args, const std::map<std::string, std::string>& env)
{
    int fds[2];
    // With O_CLOEXEC the pipe's own descriptors do not outlive an exec. A program that inherited
    // the write end would hold it open, and the reader would wait for an end of output that does
    // not come. The copies dup2 makes for 1 and 2 lack the flag and stay open as intended.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        // A test that crashes must not leave its server running.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Nothing to read: a program that reads its input (openssl s_client) ends at once.
        if (const int none = ::open("/dev/null", O_RDONLY); none >= 0)
            ::dup2(none, 0);
        ::dup2(fds[1], 1);
        ::dup2(fds[1], 2);
        // An empty value removes the variable instead of setting it to an empty text. Variables
        // not named in the map are inherited from the test process.
        for (const auto& [key, value] : env) {
            if (value.empty())
                ::unsetenv(key.c_str());
            else
                ::setenv(key.c_str(), value.c_str(), 1);
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(binary.c_str()));
        for (const auto& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        // execvp finds the end of the list by this null pointer. It returns only on failure; the
        // child then ends with 127, as a shell does for an unknown command, and _exit keeps it
        // from running the exit handlers copied from the test process.
        argv.push_back(nullptr);
        ::execvp(binary.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    // The parent has closed its own write end, so the read end reports the end of output once the
    // child and its descendants have closed theirs.
    return {pid, fds[0]};
}

// Appends what is readable within `timeoutMs`; false at end of output.
bool readSome(int fd, std::string& into, int timeoutMs)
{
    pollfd p{fd, POLLIN, 0};
    // A time-out counts as "nothing yet" and returns true, the same as new data. Callers need a
    // deadline of their own or have to compare the text's size to tell the two apart.
    if (::poll(&p, 1, timeoutMs) <= 0)
        return true;
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0)
        return false;
    into.append(buffer, static_cast<std::size_t>(n));
    return true;
}

// Blocks until the child ends and reaps it. A death by signal is reported as a shell would, 128
// plus the signal's number, so SIGKILL (9) gives 137.
int waitExit(pid_t pid)
{
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return 128 + WTERMSIG(status);
}
}  // namespace

std::string serverBinary()
{
    return SILVERBROOK_SERVER_BINARY;
}

std::filesystem::path makeTempDir(const std::string& prefix)
{
    // mkdtemp creates the folder and writes its real name over the six X, which is why the pattern
    // is a string that can be changed and is also the result. Removing the folder is up to the
    // caller.
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    return pattern;
}

ServerProcess::ServerProcess(ServerOptions options)
    : m_options(std::move(options))
    , m_dataDir(makeTempDir("sb-server-test"))
{
    // Port 0 lets the kernel pick a free port, so servers running side by side do not collide.
    // launch reads the chosen one from the server's output.
    launch("127.0.0.1:0");
}

void ServerProcess::launch(const std::string& listen)
{
    std::map<std::string, std::string> env{
        {"SILVERBROOK_ADMIN_PASSWORD", adminPassword}, {"SILVERBROOK_READER_PASSWORD", readerPassword}};
    // The test's own variables come after the default passwords and replace them. An empty value
    // even takes a password out of the environment, by the rule in spawn.
    for (const auto& [key, value] : m_options.env)
        env[key] = value;
    std::vector<std::string> args{"--listen", listen, "--data", m_dataDir.string()};
    if (m_options.demo)
        args.push_back("--demo");
    if (tls()) {
        args.insert(
            args.end(), {"--tls-cert", m_options.tlsCertificate.string(), "--tls-key", m_options.tlsKey.string()});
    }
    args.insert(args.end(), m_options.extraArgs.begin(), m_options.extraArgs.end());
    // The test command runs the service's tests once per engine. On PostgreSQL a
    // data folder stands for its library as on SQLite: each folder gets a database
    // of its own, and a server started again on the folder finds the same one.
    if (onPostgres() && std::find(args.begin(), args.end(), "--database") == args.end()) {
        // Static, so the pairing of folder and database outlives a single ServerProcess: another
        // server started on the same folder by its arguments finds its data again.
        static std::map<std::string, std::string> databaseOfFolder;
        // Extra arguments may name --data again, and the search from the back finds the last one.
        // In a reversed range std::prev steps towards the end of the list, so it gives the value
        // behind the option: for --data /tmp/a --data /tmp/b that is /tmp/b.
        const auto lastData = std::find(args.rbegin(), args.rend(), "--data");
        std::string& database = databaseOfFolder[*std::prev(lastData)];
        // operator[] makes an empty entry for a new folder, so an empty text means that no
        // database has been created for it yet.
        if (database.empty())
            database = sharedCluster().freshDatabase();
        m_database = database;
        args.insert(args.end(), {"--database", m_database});
    }
    const Child child = spawn(serverBinary(), args, env);
    m_pid = child.pid;
    m_outFd = child.outFd;
    // After a restart the old text still holds the earlier "listening on" line, which readUntil
    // would find at once and take for the new server's.
    m_output.clear();
    const std::string marker = "listening on " + std::string(tls() ? "https" : "http") + "://127.0.0.1:";
    readUntil(marker);
    // atoi stops at the first character that is no digit, so text after the port does no harm. It
    // gives 0 when no number follows, which the next check turns into an error.
    m_port = std::atoi(m_output.c_str() + m_output.find(marker) + marker.size());
    if (m_port <= 0)
        throw std::runtime_error("no port in server output: " + m_output);
}

// Opens the library's store directly from the test process, next to the server. m_database is
// filled only by launch on PostgreSQL; when it is empty the store is the SQLite file in the data
// folder.
std::unique_ptr<sb::Connection> ServerProcess::openStore() const
{
    if (!m_database.empty())
        return std::make_unique<sb::PostgresConnection>(m_database);
    return std::make_unique<sb::SqliteConnection>(m_dataDir / "library.sqlite3");
}

std::string ServerProcess::origin() const
{
    return std::string(tls() ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port);
}

// A stopped process keeps its listening socket, and the kernel still completes new connections on
// it. Clients therefore see a server that accepts them and does not answer, unlike after kill,
// where they are refused.
void ServerProcess::pause()
{
    if (m_pid >= 0)
        ::kill(m_pid, SIGSTOP);
}

void ServerProcess::resume()
{
    if (m_pid >= 0)
        ::kill(m_pid, SIGCONT);
}

// Listens on the same port and data folder as before, so an Api made earlier goes on working.
// After kill there is nothing left to stop, and the server is only launched.
void ServerProcess::restart()
{
    if (m_pid >= 0)
        stop();
    launch("127.0.0.1:" + std::to_string(m_port));
}

void ServerProcess::readUntil(const std::string& marker)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (m_output.find(marker) == std::string::npos) {
        // Reading in slices of 200 ms lets the deadline be checked while the server is silent. If
        // the server ends early, its output closes and the error comes at once, without waiting
        // out the 30 seconds.
        if (std::chrono::steady_clock::now() > deadline || !readSome(m_outFd, m_output, 200)) {
            // Let the line with the port arrive whole.
            throw std::runtime_error("server did not start; output: " + m_output);
        }
    }
    while (m_output.find('\n', m_output.find(marker)) == std::string::npos)
        readSome(m_outFd, m_output, 200);
}

std::string ServerProcess::output()
{
    while (m_outFd >= 0) {
        // readSome returns true for a time-out as well, so an unchanged size is the sign that
        // nothing came for 50 ms. After stop or kill the descriptor is -1 and the text collected
        // so far is returned.
        const std::size_t before = m_output.size();
        if (!readSome(m_outFd, m_output, 50) || m_output.size() == before)
            break;
    }
    return m_output;
}

// Ends the server without giving it a chance to shut down in order. The data folder stays, so
// restart can show what the store looks like after a crash.
void ServerProcess::kill()
{
    if (m_pid < 0)
        return;
    ::kill(m_pid, SIGKILL);
    while (readSome(m_outFd, m_output, 1000)) { }
    waitExit(m_pid);
    m_pid = -1;
    ::close(m_outFd);
    m_outFd = -1;
}

// Returns the server's exit status, or -1 when none was running, so a second call does no harm.
// The output is read to its end before the wait: a server blocked on a full pipe could not finish,
// and the wait would not return.
int ServerProcess::stop()
{
    if (m_pid < 0)
        return -1;
    ::kill(m_pid, SIGTERM);
    while (readSome(m_outFd, m_output, 1000)) { }
    const int status = waitExit(m_pid);
    m_pid = -1;
    ::close(m_outFd);
    m_outFd = -1;
    return status;
}

ServerProcess::~ServerProcess()
{
    // The server has to be gone before its folder is removed, or it could still be writing there.
    // The error_code form of remove_all reports a failure without throwing, which a destructor
    // must not do.
    stop();
    std::error_code ignored;
    std::filesystem::remove_all(m_dataDir, ignored);
}

namespace {
std::pair<int, std::string> runToEnd(
    const std::string& binary, const std::vector<std::string>& args, int timeoutSeconds)
{
    const Child child = spawn(binary, args, {});
    std::string output;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    // The loop ends when the program closes its output, not when it exits; waitExit below then
    // collects the status. The deadline is looked at after each read of at most 200 ms.
    while (readSome(child.outFd, output, 200)) {
        // A program over its time is killed, so its status comes out as 137, and the line added to
        // the output tells this apart from other failures.
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child.pid, SIGKILL);
            output += "\n[killed after time-out]";
            break;
        }
    }
    ::close(child.outFd);
    return {waitExit(child.pid), output};
}
}  // namespace

std::pair<int, std::string> runServerToEnd(const std::vector<std::string>& args, int timeoutSeconds)
{
    return runToEnd(serverBinary(), args, timeoutSeconds);
}

std::pair<int, std::string> runProgram(const std::string& program, const std::vector<std::string>& args)
{
    return runToEnd(program, args, 60);
}

// Returns as soon as the program is started, without waiting for it to be ready. A caller that
// needs its port can use waitForListener.
BackgroundProgram::BackgroundProgram(const std::string& program, const std::vector<std::string>& args)
{
    const Child child = spawn(program, args, {});
    m_pid = child.pid;
    m_outFd = child.outFd;
}

bool BackgroundProgram::running()
{
    if (m_pid < 0)
        return false;
    int status = 0;
    // With WNOHANG waitpid returns 0 while the child still runs. Otherwise it has been reaped, and
    // the pid is forgotten because the system may give it to another process.
    if (::waitpid(m_pid, &status, WNOHANG) == 0)
        return true;
    m_pid = -1;
    return false;
}

// Still works after the program has ended: unread text stays in the pipe until the destructor
// closes it.
std::string BackgroundProgram::output()
{
    while (m_outFd >= 0) {
        const std::size_t before = m_output.size();
        if (!readSome(m_outFd, m_output, 50) || m_output.size() == before)
            break;
    }
    return m_output;
}

BackgroundProgram::~BackgroundProgram()
{
    // running also reaps a program that has already ended, so the signal goes only to a live child
    // and the process is waited for once.
    if (running()) {
        ::kill(m_pid, SIGTERM);
        waitExit(m_pid);
    }
    ::close(m_outFd);
}

namespace {
std::string scratchScript()
{
    return SILVERBROOK_SCRATCH_POSTGRES;
}

std::string withoutTrailingSpace(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}
}  // namespace

ScratchCluster::ScratchCluster(Kind kind)
{
    // A shared cluster is one that is already running, and its folder holds a file with the
    // address. m_ownDir stays empty in that case, which is how the destructor and control know
    // that the cluster is not theirs to stop.
    if (const char* shared = std::getenv("SILVERBROOK_TEST_POSTGRES"); kind == Kind::Shared && shared && *shared) {
        std::ifstream in(std::filesystem::path(shared) / "address");
        std::getline(in, m_address);
        if (m_address.empty())
            throw std::runtime_error(std::string("no cluster address in ") + shared);
        return;
    }
    m_ownDir = makeTempDir("sb-pg");
    const auto [status, output] = runProgram(scratchScript(), {"start", m_ownDir.string()});
    if (status != 0)
        throw std::runtime_error("scratch-postgres start failed: " + output);
    // spawn joins both output streams, so other messages may come before the address; the last
    // "host=" marks where it begins. The newline at its end has to go because address() appends
    // the database name to this text.
    m_address = withoutTrailingSpace(output.substr(output.rfind("host=")));
}

ScratchCluster::~ScratchCluster()
{
    if (!m_ownDir.empty())
        runProgram(scratchScript(), {"stop", m_ownDir.string()});
}

void ScratchCluster::control(const std::string& action)
{
    // Other tests use the shared cluster at the same time, so stopping or freezing it would make
    // them fail.
    if (m_ownDir.empty())
        throw std::logic_error("only a cluster of the test's own may be stopped or frozen");
    const auto [status, output] = runProgram(scratchScript(), {action, m_ownDir.string()});
    if (status != 0)
        throw std::runtime_error("scratch-postgres " + action + " failed: " + output);
}

std::string ScratchCluster::address(const std::string& database) const
{
    // The address is libpq's keyword and value form, so choosing a database is a matter of adding
    // one more pair.
    return m_address + " dbname=" + database;
}

bool onPostgres()
{
    const char* cluster = std::getenv("SILVERBROOK_TEST_POSTGRES");
    return cluster && *cluster;
}

ScratchCluster& sharedCluster()
{
    // Started by the first caller and kept for the whole process. A cluster of its own is stopped
    // when the statics are destroyed at exit.
    static ScratchCluster cluster;
    return cluster;
}

std::string ScratchCluster::freshDatabase()
{
    static int made = 0;
    // The process id separates test processes on the same cluster, the counter the databases
    // within one, as in library_4711_1 and library_4711_2.
    const std::string name = "library_" + std::to_string(::getpid()) + "_" + std::to_string(++made);
    PGconn* conn = PQconnectdb(address().c_str());
    PGresult* result = PQexec(conn, ("CREATE DATABASE " + name).c_str());
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    // Copied before PQfinish, which frees the text the connection holds. It also covers a failed
    // connection, where PQexec gives a result that is not PGRES_COMMAND_OK.
    const std::string message = PQerrorMessage(conn);
    PQclear(result);
    PQfinish(conn);
    if (!ok)
        throw std::runtime_error("CREATE DATABASE failed: " + message);
    return address(name);
}

int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // sin_port is still 0, so bind picks a free port and getsockname tells which. The socket is
    // closed again before the return so that the caller's program can bind the port itself.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        throw std::runtime_error("no free loopback port");
    }
    ::close(fd);
    return ntohs(address.sin_port);
}

bool waitForListener(int port, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A finished connect is all that is asked for. The connection is closed without a byte
        // sent, so the listener has to cope with a client that says nothing. Each try takes a new
        // socket.
        const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        if (connected)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

TestCertificates::TestCertificates()
    : m_dir(makeTempDir("sb-certificates"))
{
    const auto openssl = [](const std::vector<std::string>& args) {
        const auto [status, output] = runProgram("openssl", args);
        if (status != 0)
            throw std::runtime_error("openssl " + args.front() + " failed (is openssl installed?): " + output);
    };
    const auto newKey = [&](const std::filesystem::path& file) {
        openssl({"genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256", "-out", file.string()});
    };
    newKey(caKey());
    newKey(serverKey());
    openssl({"req", "-x509", "-new", "-key", caKey().string(), "-out", caFile().string(), "-days", "30", "-subj",
        "/CN=Silverbrook Test Authority", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
        "keyUsage=critical,keyCertSign,cRLSign"});
    // `openssl ca` is the one signer here that takes both dates (the expired certificate needs them).
    std::ofstream(m_dir / "index.txt");
    // openssl ca keeps its records in files: an empty index of issued certificates and the next
    // serial number in hex must exist before the first signing.
    std::ofstream(m_dir / "serial") << "1000\n";
    // The three certificates are signed from one request and share the subject CN=localhost.
    // Without unique_subject = no, openssl ca would refuse the second one.
    std::ofstream(m_dir / "ca.cnf") << "[ca]\ndefault_ca = test\n[test]\n"
                                    << "database = " << (m_dir / "index.txt").string() << "\n"
                                    << "new_certs_dir = " << m_dir.string() << "\n"
                                    << "serial = " << (m_dir / "serial").string() << "\n"
                                    << "default_md = sha256\nunique_subject = no\npolicy = any\n"
                                    << "[any]\ncommonName = supplied\n";
    openssl({"req", "-new", "-key", serverKey().string(), "-out", (m_dir / "server.csr").string(), "-subj",
        "/CN=localhost"});
    sign("server", "DNS:localhost,IP:127.0.0.1", "", "");
    sign("wrong-name", "DNS:wrong.example", "", "");
    sign("expired", "DNS:localhost,IP:127.0.0.1", "20200101000000Z", "20200102000000Z");
}

void TestCertificates::sign(
    const std::string& name, const std::string& altNames, const std::string& from, const std::string& until)
{
    const auto extensions = m_dir / (name + ".ext");
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before openssl reads it.
    std::ofstream(extensions) << "basicConstraints = critical,CA:FALSE\n"
                              << "keyUsage = critical,digitalSignature\n"
                              << "extendedKeyUsage = serverAuth\n"
                              << "subjectAltName = " << altNames << "\n";
    std::vector<std::string> args{"ca", "-batch", "-notext", "-config", (m_dir / "ca.cnf").string(), "-cert",
        caFile().string(), "-keyfile", caKey().string(), "-in", (m_dir / "server.csr").string(), "-out",
        (m_dir / (name + ".pem")).string(), "-extfile", extensions.string()};
    // Without dates the certificate is valid for 30 days from now; otherwise both ends are set,
    // which is how the expired one gets its single day in 2020.
    if (from.empty()) {
        args.insert(args.end(), {"-days", "30"});
    } else {
        args.insert(args.end(), {"-startdate", from, "-enddate", until});
    }
    const auto [status, output] = runProgram("openssl", args);
    if (status != 0)
        throw std::runtime_error("openssl ca failed for " + name + ": " + output);
}

TestCertificates::~TestCertificates()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
}

const TestCertificates& testCertificates()
{
    // Making keys and certificates takes several openssl runs, so they are made once and shared.
    static const TestCertificates instance;
    return instance;
}

std::string Reply::firstErrorField() const
{
    // A body that is no JSON object stops at the first test, including the discarded value toReply
    // leaves for an answer that could not be parsed. contains comes before the access because
    // reading a missing key of a constant object is undefined.
    if (!body.is_object() || !body.contains("error") || !body["error"].is_object() || body["error"].empty())
        return {};
    return body["error"].begin().key();
}

// Expects lists of messages by field: {"error":{"email":["taken"]}} gives "taken". Any other shape
// gives an empty string instead of an exception.
std::string Reply::firstError() const
{
    const std::string field = firstErrorField();
    if (field.empty() || !body["error"][field].is_array() || body["error"][field].empty())
        return {};
    return body["error"][field][0].get<std::string>();
}

namespace {
Reply toReply(const httplib::Result& result)
{
    Reply reply;
    if (!result) {  // status 0: no answer
        reply.raw = "no answer: " + httplib::to_string(result.error());
        return reply;
    }
    reply.status = result->status;
    reply.headers = result->headers;
    reply.raw = result->body;
    // With exceptions turned off, an answer that is not JSON, such as a picture, gives a discarded
    // value. The test can still look at raw and the status.
    reply.body = Json::parse(result->body, nullptr, false);
    return reply;
}
}  // namespace

Api::Api(const ServerProcess& server)
    : Api(server.origin(), server.tls() ? testCertificates().caFile() : std::filesystem::path())
{
}

httplib::Client Api::client() const
{
    // A new client for each request, so calls share no connection and a test's threads can use one
    // Api together.
    httplib::Client client(m_origin);
    client.set_read_timeout(60, 0);
    if (!m_caFile.empty())
        client.set_ca_cert_path(m_caFile.string());
    // Certificates are really checked: one with a wrong name or past its dates gives no answer,
    // which toReply reports as status 0.
    client.enable_server_certificate_verification(true);
    return client;
}

Reply Api::send(const std::string& method, const std::string& path, const std::optional<Json>& body,
    const std::string& token, const httplib::Headers& extraHeaders) const
{
    httplib::Client client = this->client();
    httplib::Request req;
    req.method = method;
    req.path = path;
    req.headers = extraHeaders;
    // Headers can hold a name more than once, so emplace adds to the test's own headers and does
    // not replace them.
    req.headers.emplace("Accept", "application/json");
    if (!token.empty())
        req.headers.emplace("Authorization", "Bearer " + token);
    // No body and a JSON null differ: std::nullopt sends nothing, while a null value goes out as
    // the text "null".
    if (body) {
        req.body = body->dump();
        req.headers.emplace("Content-Type", "application/json; charset=utf-8");
    }
    return toReply(client.send(req));
}

Reply Api::get(const std::string& path, const std::string& token) const
{
    return send("GET", path, std::nullopt, token);
}
Reply Api::del(const std::string& path, const std::string& token) const
{
    return send("DELETE", path, std::nullopt, token);
}
Reply Api::post(const std::string& path, const Json& body, const std::string& token) const
{
    return send("POST", path, body, token);
}
Reply Api::put(const std::string& path, const Json& body, const std::string& token) const
{
    return send("PUT", path, body, token);
}

Reply Api::postForm(
    const std::string& path, const httplib::MultipartFormDataItems& items, const std::string& token) const
{
    httplib::Client client = this->client();
    httplib::Headers headers{{"Accept", "application/json"}};
    if (!token.empty())
        headers.emplace("Authorization", "Bearer " + token);
    return toReply(client.Post(path.c_str(), headers, items));
}

std::string Api::login(const std::string& email, const std::string& password) const
{
    const Reply reply = post("/api/auth/login", {{"email", email}, {"password", password}});
    // Throwing here names the address and the status. An empty token passed on would show up only
    // later, as a refusal in some other call.
    if (reply.status != 200) {
        throw std::runtime_error("sign-in of " + email + " answered " + std::to_string(reply.status));
    }
    return reply.body["data"]["token"].get<std::string>();
}

std::pair<std::string, std::int64_t> Api::newReader(const std::string& name) const
{
    // Atomic because readers may be registered from several threads. The number and the process id
    // together make the address new each time.
    static std::atomic<int> counter{0};
    const std::string email = "reader" + std::to_string(++counter) + "-" + std::to_string(pidOf()) + "@example.test";
    const Reply reply = post("/api/auth/register",
        {{"name", name}, {"email", email}, {"address", "Somewhere 1"}, {"password", "password-123"},
            {"password_confirmation", "password-123"}});
    if (reply.status != 201) {
        throw std::runtime_error("registration answered " + std::to_string(reply.status) + ": " + reply.raw);
    }
    return {login(email, "password-123"), reply.body["data"]["id"].get<std::int64_t>()};
}

ServerProcess& server()
{
    // Started by the first test that asks for it and shared from then on, so tests see each
    // other's data. Those that stop or pause a server should make a ServerProcess of their own.
    static ServerProcess instance;
    return instance;
}

Api api()
{
    return Api(server().port());
}

const std::string& adminToken()
{
    // One sign-in for the whole process; each caller gets the same token.
    static const std::string token = api().login(adminEmail, adminPassword);
    return token;
}

const std::string& readerToken()
{
    static const std::string token = api().login(readerEmail, readerPassword);
    return token;
}

// Sends the bytes as they are, so a test can make requests the HTTP client would not produce. An
// empty answer means that the connection or the write failed or that the server closed without a
// word.
std::string rawAnswer(int port, const std::string& request)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
        // The status line is enough, so reading stops once a line end has arrived. Whatever came
        // in the same read is returned with it.
        while (answer.find("\r\n") == std::string::npos && readSome(fd, answer, 10000)) { }
    }
    ::close(fd);
    return answer;
}

int rawStatus(int port, const std::string& request)
{
    const std::string answer = rawAnswer(port, request);
    const auto space = answer.find(' ');
    // In "HTTP/1.1 400 Bad Request" the number follows the first space, and atoi stops after it.
    // Without an answer the status is 0.
    return space == std::string::npos ? 0 : std::atoi(answer.c_str() + space + 1);
}

std::string dateFromToday(int days, bool asClientSends)
{
    using namespace std::chrono;
    // Today is the day in UTC. The days are added before the split into year, month and day, so
    // month ends come out right: 31 January plus 1 is 1 February. A negative count gives a past
    // date.
    const year_month_day date{floor<std::chrono::days>(system_clock::now()) + std::chrono::days(days)};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
        static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return std::string(text) + (asClientSends ? " 00:00:00.000" : "");
}

std::string segment(const std::string& text)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Unsigned, because isalnum must not be given a negative value and c >> 4 has to stay between
    // 0 and 15. A slash becomes %2F and so cannot split the path; é, two bytes in UTF-8, becomes
    // %C3%A9.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string tinyPng()
{
    // 2 x 2 pixels of three bytes each make the 12 bytes.
    return sb::encodePng(2, 2, std::string(12, '\x7f'));
}

std::string tinyJpeg()
{
    return grayJpeg(16, 16);
}

std::string grayJpeg(int width, int height)
{
    const std::string rgb(static_cast<std::size_t>(width) * height * 3, '\x40');
    tjhandle encoder = tjInitCompress();
    // Left null so that TurboJPEG allocates the buffer itself; it then has to be given back with
    // tjFree.
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    const int failed = tjCompress2(encoder, reinterpret_cast<const unsigned char*>(rgb.data()), width, 0, height,
        TJPF_RGB, &jpeg, &size, TJSAMP_420, 90, 0);
    // An empty string reports a failed encoding. Otherwise the bytes are copied before the buffer
    // is freed.
    std::string bytes = failed ? std::string() : std::string(reinterpret_cast<char*>(jpeg), size);
    tjFree(jpeg);
    tjDestroy(encoder);
    return bytes;
}

std::string tinyWebp()
{
    const std::string rgb(16 * 16 * 3, '\x40');
    std::uint8_t* webp = nullptr;
    // The last number is the length of a row in bytes, 16 pixels of three. WebP allocates the
    // output, which is copied below before WebPFree, and returns size 0 on failure, so the result
    // is then empty.
    const std::size_t size
        = WebPEncodeLosslessRGB(reinterpret_cast<const std::uint8_t*>(rgb.data()), 16, 16, 16 * 3, &webp);
    std::string bytes(reinterpret_cast<char*>(webp), size);
    WebPFree(webp);
    return bytes;
}

}  // namespace sbtest
