/*
 * Runs the accessibility helper as a child process and talks to it over two pipes, one command
 * line out and one reply line back. Start has to succeed before Press, which numbers each request,
 * writes it and lets ReadReply collect lines while the caller's `wait` keeps running. ParseReply
 * then accepts only the line bearing that number. A broken helper ends the storm through Die,
 * while silence comes back as nullopt.
 */
#include "actions.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <sstream>

#include "report.h"

namespace xstorm {

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

}  // namespace

ActionHelper::~ActionHelper() {
    End();
}

void ActionHelper::Start(const std::string& helper, const std::string& logPath) {
    int in[2], out[2];
    // Close-on-exec keeps the storm's own pipe ends out of the helper, which would otherwise hold
    // its input open itself and never see it end.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) Die("pipe failed");
    m_log = logPath;
    const std::string timeout = std::to_string(kHelperCallTimeoutMs);
    // Debian's own Python, which has the AT-SPI bindings; a virtual environment's
    // python3 on the PATH may not.
    std::vector<std::string> argv = {"/usr/bin/python3", "-u", helper, timeout};
    std::vector<char*> args;
    // The pointers lead into argv's strings, so argv must not change until the child has started.
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    tools::ChildIo io;
    io.logPath = logPath.c_str();
    io.inFd = in[0];
    io.outFd = out[1];
    io.dieWithParent = true;
    if (m_child.Start(args.data(), tools::GroupChild::Lookup::Path, nullptr, io) !=
        tools::GroupChild::Started::Yes)
        Die("cannot start the accessibility helper " + helper);
    // While the storm held out[1] open, read would never report end of file and ReadReply could
    // not tell that the helper had ended.
    close(in[0]);
    close(out[1]);
    m_to = in[1];
    m_from = out[0];
    fcntl(m_from, F_SETFL, O_NONBLOCK);
    // "ready" has no space, so it needs id -1; with a real id ReadReply would treat it as a fault.
    const std::optional<std::string> ready =
        ReadReply(-1, 30, [this](double ms) { poll(nullptr, 0, static_cast<int>(ms)); });
    if (!ready || *ready != "ready")
        Die("the accessibility helper did not get on the bus (see " + m_log + ")");
}

std::optional<ActionReply> ActionHelper::Press(pid_t pid, std::uint32_t number,
                                               const std::function<void(double)>& wait) {
    const long id = ++m_next;
    const std::string line =
        std::to_string(id) + " press " + std::to_string(pid) + " " + std::to_string(number) + "\n";
    if (write(m_to, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        Die("the accessibility helper takes no more commands (see " + m_log + ")");
    const auto sent = Clock::now();
    while (Since(sent) < kHelperReplyLimitS) {
        // Passes only the time left: if a stale line arrives after 4 s, the next wait gets 6 s,
        // not 10.
        const std::optional<std::string> reply =
            ReadReply(id, kHelperReplyLimitS - Since(sent), wait);
        if (!reply) return std::nullopt;
        if (std::optional<ActionReply> parsed = ParseReply(*reply, id)) return parsed;
        // A late reply to an earlier request, whose run has been given up.
    }
    return std::nullopt;
}

// The next line from the helper, waiting up to `seconds`; `id` -1 takes any line,
// else lines that are no reply are a fault of the helper's.
std::optional<std::string> ActionHelper::ReadReply(long id, double seconds,
                                                   const std::function<void(double)>& wait) {
    const auto start = Clock::now();
    for (;;) {
        // The buffer comes first, since one read can bring several lines or only part of one.
        const std::size_t newline = m_buffer.find('\n');
        if (newline != std::string::npos) {
            std::string line = m_buffer.substr(0, newline);
            m_buffer.erase(0, newline + 1);
            if (id >= 0 && line.find(' ') == std::string::npos)
                Die("the accessibility helper said \"" + line + "\" (see " + m_log + ")");
            return line;
        }
        char chunk[4096];
        const ssize_t got = read(m_from, chunk, sizeof chunk);
        if (got > 0) {
            m_buffer.append(chunk, static_cast<std::size_t>(got));
            continue;
        }
        if (got == 0 || (errno != EAGAIN && errno != EINTR))
            Die("the accessibility helper ended (see " + m_log + ")");
        // Checked only once the pipe is empty, so a line already waiting is returned even when no
        // time is left.
        if (Since(start) >= seconds) return std::nullopt;
        wait(2);
    }
}

std::optional<ActionReply> ParseReply(const std::string& line, long id) {
    std::istringstream in(line);
    long got = 0;
    std::string kind;
    // For id 7, "7 done 12.5 OK" passes, while "6 done 12.5 OK" gives nullopt.
    if (!(in >> got >> kind) || got != id) return std::nullopt;
    ActionReply reply;
    if (kind == "none") {
        reply.kind = ActionReply::Kind::NoControl;
        return reply;
    }
    if (kind == "done")
        reply.kind = ActionReply::Kind::Done;
    else if (kind == "refused")
        reply.kind = ActionReply::Kind::Refused;
    else
        return std::nullopt;
    if (!(in >> reply.ms)) return std::nullopt;
    // Takes the rest of the line, spaces included; if nothing follows the time, `what` stays empty
    // and the reply still counts.
    std::getline(in >> std::ws, reply.what);
    return reply;
}

void ActionHelper::End() {
    if (m_to >= 0) close(m_to);
    if (m_from >= 0) close(m_from);
    // The destructor calls End again; the reset keeps it from closing descriptor numbers that may
    // have been reused.
    m_to = m_from = -1;
    m_child.Terminate();
}

}  // namespace xstorm
