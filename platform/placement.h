#pragma once

// Where a window's frame goes on the screen: plain arithmetic on screen rectangles, so
// that the rules are checked without a window manager. Every position is the frame's
// top-left corner, never the client area's: that is what the player sees move.

#include <cstdint>
#include <optional>

#include "platform/types.h"

namespace platform::placement {

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// How far the frame reaches beyond the client area on each side.
struct Extents {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    friend bool operator==(const Extents&, const Extents&) = default;
};

// The frame around a client area of the given size.
Rect FrameSize(std::int32_t clientWidth, std::int32_t clientHeight, const Extents& extents);

// Moves a frame back inside the available area. A frame larger than the area keeps its
// top-left corner (the title bar's left end) on screen, so that it can still be moved.
Point Clamp(const Rect& area, Point topLeft, std::int32_t width, std::int32_t height);

// The frame centred in the available area, then clamped.
Point Centred(const Rect& area, std::int32_t width, std::int32_t height);

// A box reporting on the owner's window, placed where it covers none of it: right of
// the owner's frame, else left, else below, else above, each aligned with the owner's
// near edge and kept inside the area. When none of these fits, the one that covers the
// least of the owner.
Point Beside(const Rect& area, const Rect& owner, std::int32_t width, std::int32_t height);

// What to ask for next, after asking for `asked` put the frame at `landed` instead of
// `wanted`: the same request moved by the error, since a window manager that shifts one
// request shifts the next by as much.
Point Corrected(Point asked, Point wanted, Point landed);

// Where the first framing put the frame, less where it was asked: a window manager that
// puts the frame off the place asked does so by the frame's own size at most (it took a
// frame's place for the client's, or the reverse), and shifts every later request by as
// much. One that put it further off placed the window itself, which tells nothing of
// where the next request lands.
std::optional<Point> LearntShift(Point asked, Point landed, const Extents& extents);

// A look at a framed window: where the game wants the frame, where it is, and how the
// correcting has gone since the showing.
struct Look {
    Point wanted;
    Point frame;
    std::int32_t slack = 0;  // a fractional scale rounds device pixels both ways
    bool inPlaceBefore = false;
    std::int32_t corrections = 0;
    std::int64_t correctingMs = 0;
};

enum class Step {
    Settled,    // in place twice in a row: from now on the player moves it, not the game
    LookAgain,  // in place: once more to be sure the manager is done with it
    LeaveIt,    // a manager that will not put it there (a tiling layout) after a few tries
    Correct,    // ask again, by the error (Corrected)
};
inline constexpr std::int32_t kMaxCorrections = 4;
inline constexpr std::int64_t kCorrectingMs = 3000;
Step NextStep(const Look& look);

// The tries at a correction that a window manager or compositor may undo as often as
// the game makes it (a tiling layout, a kiosk that keeps every window maximised): a few
// at once, a few more in each of the next rounds, then none until the window shows
// again, the correction has held, or the other side has been quiet for a while (a later
// undoing is news, such as the player's own maximising). So the two never go round for
// ever, and the game goes idle when the other side insists. Times are milliseconds on
// any steady clock.
class Tries {
public:
    enum class Answer {
        Go,         // make the correction now
        NextRound,  // this round's tries are spent: look again once it is over
        Spent,      // give up until Renew
    };
    static constexpr std::int64_t kRoundMs = 2000;
    static constexpr int kPerRound = 3;
    static constexpr int kRounds = 3;
    static constexpr std::int64_t kQuietMs = 2 * kRoundMs;

    Answer Take(std::int64_t nowMs);
    // The correction held, or the window shows anew: every try is there again.
    void Renew();
    // When the round in progress ends, for the look that NextRound asks for.
    std::int64_t RoundEndsAt() const { return m_roundStart + kRoundMs; }

private:
    bool m_started = false;
    std::int64_t m_roundStart = 0;
    std::int64_t m_lastAsked = 0;
    int m_rounds = 0;
    int m_inRound = 0;
};

}  // namespace platform::placement
