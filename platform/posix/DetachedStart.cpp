#include "platform/posix/DetachedStart.h"

#include "platform/posix/FileDescriptor.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kw {

namespace {

// From here on the code runs in a child of a process that may have other
// threads: only async-signal-safe calls.

[[noreturn]] void ReportAndExit(int reportFd, int error)
{
    while (::write(reportFd, &error, sizeof error) < 0 && errno == EINTR) {
    }
    ::_exit(127);
}

// Every descriptor above 2 closes when the terminal starts; the report pipe
// stays open until then, so that a failed exec can still be told.
void CloseInheritedOnExec(long maxFd)
{
#ifdef CLOSE_RANGE_CLOEXEC
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0)
        return;
#endif
    for (long fd = 3; fd < maxFd; ++fd)
        ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
}

// The terminal starts with nothing of the program's state: default signal
// handling, no blocked signals, no input from the program's own terminal.
void PrepareTerminalProcess(long maxFd)
{
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int number = 1; number < NSIG; ++number)
        std::signal(number, SIG_DFL);
    const int null = ::open("/dev/null", O_RDONLY);
    if (null > 0) {
        ::dup2(null, STDIN_FILENO);
        ::close(null);
    }
    CloseInheritedOnExec(maxFd);
}

// The intermediate child: leaves the program's session and starts the
// terminal as its own child, then ends at once, so the terminal belongs to no
// one that waits for it and can never take a controlling terminal.
[[noreturn]] void RunIntermediate(int reportFd, const char* terminal, char* const* argv, long maxFd)
{
    ::setsid();
    const pid_t grandchild = ::fork();
    if (grandchild < 0)
        ReportAndExit(reportFd, errno);
    if (grandchild > 0)
        ::_exit(0);
    PrepareTerminalProcess(maxFd);
    ::execv(terminal, argv);
    ReportAndExit(reportFd, errno);
}

} // namespace

// The intermediate child is reaped here at once. The report pipe tells
// whether the exec succeeded: it closes without a word when it did.
bool StartDetached(std::vector<std::string> words)
{
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const long maxFd = ::sysconf(_SC_OPEN_MAX);

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return false;
    const FileDescriptor reader(pipeFds[0]);
    FileDescriptor writer(pipeFds[1]);

    const pid_t child = ::fork();
    if (child == 0)
        RunIntermediate(writer.Get(), argv[0], argv.data(), maxFd);
    writer.Close();
    if (child < 0)
        return false;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got = 0;
    while ((got = ::read(reader.Get(), &error, sizeof error)) < 0 && errno == EINTR) {
    }
    return got == 0;
}

} // namespace kw
