// terminal_test.cpp: nelko on a terminal. The program runs on a pseudo
// terminal as a user would start it; the end of input typed there (the
// terminal's end-of-file character on an empty line) ends it with success.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include <gtest/gtest.h>

namespace {

using Clock = std::chrono::steady_clock;

// Reads what the program writes until the text has appeared or the time is up.
bool ReadUntil(int terminal, const std::string &wanted, std::string &seen, Clock::time_point deadline)
{
    while (seen.find(wanted) == std::string::npos) {
        int left = (int)std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        struct pollfd ready = {terminal, POLLIN, 0};
        if (poll(&ready, 1, left) <= 0) continue;
        char buffer[256];
        ssize_t got = read(terminal, buffer, sizeof(buffer));
        if (got <= 0) return false;
        seen.append(buffer, (size_t)got);
    }
    return true;
}

// Waits for the program to end; -1 when it is still running at the deadline.
int WaitForExit(pid_t child, Clock::time_point deadline)
{
    while (Clock::now() < deadline) {
        int status;
        if (waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        usleep(10000);
    }
    return -1;
}

} // namespace

TEST(Terminal, TheEndOfInputTypedOnATerminalEndsNelkoWithSuccess)
{
    int terminal;
    pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
        execl(QUORVEL_NELKO, QUORVEL_NELKO, (char *)nullptr);
        _exit(127);
    }
    auto deadline = Clock::now() + std::chrono::seconds(20);
    std::string seen;
    EXPECT_TRUE(ReadUntil(terminal, "NELKO> ", seen, deadline)) << seen;
    ASSERT_EQ(write(terminal, "(+ 1 2)\n", 8), 8);
    EXPECT_TRUE(ReadUntil(terminal, "3\r\nNELKO> ", seen, deadline)) << seen;

    struct termios modes;
    ASSERT_EQ(tcgetattr(terminal, &modes), 0);
    char endOfInput = (char)modes.c_cc[VEOF];
    ASSERT_EQ(write(terminal, &endOfInput, 1), 1);
    int status = WaitForExit(child, deadline);
    if (status == -1) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    close(terminal);
    EXPECT_EQ(status, 0) << "nelko did not end at the end of its input";
}
