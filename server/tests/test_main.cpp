// The entry point of the plain server tests: doctest's runner, with SIGPIPE
// ignored so that a server closing a connection early fails a check instead of
// killing the test.
#define DOCTEST_CONFIG_IMPLEMENT
#include <doctest/doctest.h>

#include <csignal>

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    doctest::Context context(argc, argv);
    return context.run();
}
