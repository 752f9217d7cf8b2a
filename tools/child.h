// What the measuring tools share about the programs they start: a clock, and a child
// process in a process group of its own, so that ending it also ends whatever it
// started. Each tool words its own messages and picks its own exit codes.

#pragma once

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>

namespace tools {

// The measuring tools end alike, so that a script reads every one's exit the same way.
enum class ExitCode : std::int32_t {
    Measured = 0,
    TimedOut = 2,
    EndedEarly = 3,
    NotStarted = 4,
    NoServer = 5,
    Usage = 64,
};

inline std::int64_t NowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Where a child's output goes and what it keeps: by default all that the parent has.
struct ChildIo {
    // Standard output and error go to this file, standard input is /dev/null, and
    // every other descriptor but `keepFd` is closed.
    const char* logPath = nullptr;
    int keepFd = -1;
    // With a log: standard input from this descriptor instead of /dev/null, standard
    // output to this one instead of the log (a helper spoken to through pipes).
    int inFd = -1;
    int outFd = -1;
    // The child is killed when the parent dies, however it dies.
    bool dieWithParent = false;
};

class GroupChild {
public:
    enum class Started { Yes, NoPipe, NoFork, NoExec };
    enum class Wait { Poll, Block };
    enum class Lookup { Path, Search };

    // Forks and execs `argv` (ended by a null pointer); `Lookup::Search` looks a name
    // without a slash up in $PATH. On NoPipe and NoFork errno still says why; on NoExec
    // ExecError() does, and the child has been reaped. `startNs`, when given, is the
    // moment just before fork().
    Started Start(char* const argv[], Lookup lookup, std::int64_t* startNs = nullptr,
                  const ChildIo& io = ChildIo{}) {
        m_ended = false;
        m_status = 0;
        m_execError = 0;
        int execPipe[2];
        if (pipe2(execPipe, O_CLOEXEC) != 0) return Started::NoPipe;
        if (startNs) *startNs = NowNs();
        m_pid = fork();
        if (m_pid < 0) {
            const int error = errno;
            close(execPipe[0]);
            close(execPipe[1]);
            errno = error;
            return Started::NoFork;
        }
        if (m_pid == 0) {
            setpgid(0, 0);
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            signal(SIGCHLD, SIG_DFL);
            signal(SIGINT, SIG_DFL);
            signal(SIGTERM, SIG_DFL);
            if (io.dieWithParent) prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (io.logPath) Redirect(io, execPipe[1]);
            if (lookup == Lookup::Search)
                execvp(argv[0], argv);
            else
                execv(argv[0], argv);
            const int error = errno;
            [[maybe_unused]] const ssize_t n = write(execPipe[1], &error, sizeof error);
            _exit(127);
        }
        // Both sides set the group, so that it exists whichever runs first.
        setpgid(m_pid, m_pid);
        close(execPipe[1]);
        int error = 0;
        ssize_t got;
        do {
            got = read(execPipe[0], &error, sizeof error);
        } while (got < 0 && errno == EINTR);
        close(execPipe[0]);
        if (got == static_cast<ssize_t>(sizeof error)) {
            m_execError = error;
            Reap(Wait::Block);
            return Started::NoExec;
        }
        return Started::Yes;
    }

    pid_t Pid() const { return m_pid; }
    int ExecError() const { return m_execError; }
    // The wait status, once Reap() has seen the child end.
    int Status() const { return m_status; }

    // True once the child has ended (and has been reaped).
    bool Reap(Wait wait) {
        if (m_ended) return true;
        int status = 0;
        pid_t r;
        do {
            r = waitpid(m_pid, &status, wait == Wait::Block ? 0 : WNOHANG);
        } while (r < 0 && errno == EINTR);
        if (r == m_pid) {
            m_ended = true;
            m_status = status;
        }
        return m_ended;
    }

    std::string Describe() const {
        if (WIFEXITED(m_status))
            return "exited with status " + std::to_string(WEXITSTATUS(m_status));
        if (WIFSIGNALED(m_status))
            return std::string("was killed by signal ") + strsignal(WTERMSIG(m_status));
        return "ended";
    }

    // SIGTERM to the whole group, up to two seconds' grace, then SIGKILL.
    void Terminate() {
        if (m_pid <= 0) return;
        if (!Reap(Wait::Poll)) {
            kill(-m_pid, SIGTERM);
            const std::int64_t deadline = NowNs() + 2000LL * 1000000;
            while (!Reap(Wait::Poll) && NowNs() < deadline) usleep(10000);
        }
        // Anything the program started and left behind goes too.
        kill(-m_pid, SIGKILL);
        Reap(Wait::Block);
    }

    // SIGKILL to the whole group at once, and the child reaped.
    void Kill() {
        if (m_pid <= 0 || m_ended) return;
        kill(-m_pid, SIGKILL);
        Reap(Wait::Block);
    }

private:
    // In the child, before exec.
    static void Redirect(const ChildIo& io, int execPipe) {
        const int log = open(io.logPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0) {
            dup2(log, 1);
            dup2(log, 2);
        }
        if (io.outFd >= 0) dup2(io.outFd, 1);
        const int in = io.inFd >= 0 ? io.inFd : open("/dev/null", O_RDONLY);
        if (in >= 0) dup2(in, 0);
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != io.keepFd && fd != execPipe) close(fd);
    }

    pid_t m_pid = -1;
    bool m_ended = false;
    int m_status = 0;
    int m_execError = 0;
};

}  // namespace tools
