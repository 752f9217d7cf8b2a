// The black-box storm's accessible actions: a helper process on the accessibility bus
// (actions.py) presses the program's controls through AT-SPI's Action interface when
// asked, one line a command and one a reply, through pipes. The helper is Python with
// the desktop's own AT-SPI library, as assistive technology is; the storm keeps its own
// clock on every reply, so that a call that never returns is found as surely as a slow
// one, and it goes on watching the program while it waits.

#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "child.h"

namespace xstorm {

// How long an accessible action may take to be answered: assistive technology must
// never wait on the game.
constexpr double kActionLimitS = 1.0;
// The helper's own time-out for each call it makes, and how long the storm waits for
// a reply at all: a look through the program's controls is many calls.
constexpr int kHelperCallTimeoutMs = 3000;
constexpr double kHelperReplyLimitS = 10.0;

// What became of one press.
struct ActionReply {
    enum class Kind { Done, Refused, NoControl } kind = Kind::NoControl;
    double ms = 0;     // how long the call took to return, as the helper timed it
    std::string what;  // the action, the control and its window; a refusal's reason
};

class ActionHelper {
public:
    ActionHelper() = default;
    ~ActionHelper();
    ActionHelper(const ActionHelper&) = delete;
    ActionHelper& operator=(const ActionHelper&) = delete;

    // Starts `helper` (the Python script), its stderr in `logPath`, and waits until it
    // is on the bus; exits the storm when it cannot start.
    void Start(const std::string& helper, const std::string& logPath);
    // Presses the action that `number` picks among all of program `pid`'s controls.
    // `wait` waits as the storm does, keeping its checks going. No reply within
    // kHelperReplyLimitS: nullopt. A reply the storm cannot read, or a helper that has
    // ended, exits the storm: that is the helper's fault, not the program's.
    std::optional<ActionReply> Press(pid_t pid, std::uint32_t number,
                                     const std::function<void(double)>& wait);
    void End();

private:
    std::optional<std::string> ReadReply(long id, double seconds,
                                         const std::function<void(double)>& wait);

    tools::GroupChild m_child;
    std::string m_log;
    int m_to = -1, m_from = -1;
    std::string m_buffer;
    long m_next = 0;
};

// Reads a reply line ("ID done MS WHAT", "ID refused MS WHAT", "ID none") of request
// `id`; nullopt when it is another request's or not a reply.
std::optional<ActionReply> ParseReply(const std::string& line, long id);

}  // namespace xstorm
