// The entry point of the plain server tests: runs every registered test.
#include <csignal>

#include "test_support.h"

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    return sbtest::runAll(argc, argv);
}
