/*
 * Sends random X events and desktop requests, one step at a time. Step either asks for a close or
 * picks a batch of kinds by weight from kKinds, and Act gives each a window from Target, a point
 * from PointFor and the log text for both. The windows come from the last scan in m_checks.
 * Buttons held down outlast a step, so Click, Drag and others look at Held() before they press.
 * Waits and failures go through m_hooks, and a failure does not come back.
 */
#include "input.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace xstorm {

const std::vector<std::uint32_t> kWideChars = {
    0x0430, 0x0431, 0x0436,  0x044F,  0x0401, 0x0451, 0x0416, 0x042F, 0x0417, 0x00E9, 0x00DF,
    0x6F22, 0x5B57, 0x1F600, 0x1F3C6, 0x20AC, 0x05D0, 0x0627, 0x202E, 0x200B, 0x0301, 0xFFFD};

namespace {

struct NamedKey {
    std::uint32_t sym;
    const char* name;  // as the log names it
};

// The keysyms of Latin letters and digits equal their character codes, so those are cast as they
// stand. A key added to Input::Key without an entry in this table is logged as "?".
std::string KeyName(std::uint32_t sym) {
    if (sym >= keysym::kA && sym < keysym::kA + 26) return std::string(1, static_cast<char>(sym));
    if (sym >= keysym::kZero && sym < keysym::kZero + 10)
        return std::string(1, static_cast<char>(sym));
    static const NamedKey kNames[] = {{keysym::kTab, "Tab"},
                                      {keysym::kSpace, "space"},
                                      {keysym::kReturn, "Return"},
                                      {keysym::kKpEnter, "KP_Enter"},
                                      {keysym::kEscape, "Escape"},
                                      {keysym::kBackSpace, "BackSpace"},
                                      {keysym::kDelete, "Delete"},
                                      {keysym::kLeft, "Left"},
                                      {keysym::kRight, "Right"},
                                      {keysym::kUp, "Up"},
                                      {keysym::kDown, "Down"},
                                      {keysym::kHome, "Home"},
                                      {keysym::kEnd, "End"},
                                      {keysym::kF1, "F1"},
                                      {keysym::kMenu, "Menu"},
                                      {keysym::kLess, "less"},
                                      {keysym::kAmpersand, "ampersand"}};
    for (const NamedKey& k : kNames)
        if (k.sym == sym) return k.name;
    return "?";
}

std::string Point(std::int32_t x, std::int32_t y) {
    return std::to_string(x) + "," + std::to_string(y);
}

}  // namespace

// The draw is scaled by the sum, so weights need not add up to 100. For {60, 30, 9.5, 0.5} a
// scaled draw of 95 loses 60, then 30, and the 5 left is below 9.5, which gives index 2. An empty
// list would give -1, so callers pass at least one weight.
int Pick(Rng& r, const std::vector<double>& weights) {
    double total = 0;
    for (double w : weights) total += w;
    double x = r.Real() * total;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        if (x < weights[i]) return static_cast<int>(i);
        x -= weights[i];
    }
    return static_cast<int>(weights.size()) - 1;
}

void Unstick(XSession& x) {
    x.ReleaseHeld();
    x.Tap(keysym::kEscape);
    x.Tap(keysym::kEscape);
    x.Flush();
}

// The weights add up to 91.85 without the helper and 95.85 with it, so a click is a little under a
// third of the picks either way. Pick walks the table in order, so moving, adding or reweighting
// an entry changes what a seed sends.
const Input::Kind Input::kKinds[] = {
    {"move", 12, &Input::MoveAround},
    {"click", 30, &Input::Click},
    {"double-click", 4, &Input::DoubleClick},
    {"drag", 5, &Input::Drag},
    {"hold", 3, &Input::Hold},
    {"release", 3, &Input::Release},
    {"wheel", 5, &Input::Wheel},
    {"key", 18, &Input::Key},
    {"wide-char", 5, &Input::WideChars},
    {"alt-tab", 1.5, &Input::AltTab},
    {"alt-space", 0.8, &Input::AltSpace},
    {"alt-escape", 0.3, &Input::AltEscape},
    {"activate", 2, &Input::Activate},
    {"pause", 0.25, &Input::Pause},
    {"click+key", 2, &Input::ClickThenKey},
    // Any control of any of the program's windows, hidden ones and those behind a box
    // included, pressed as assistive technology does. Its weight is none when the storm
    // has no helper on the bus, so that a seed sends what it sent before there was one.
    {"accessible-action", 4, &Input::AccessibleAction},
};

void Input::Step(Rng& r, double closeChance) {
    if (r.Chance(closeChance)) {
        m_report.NextEvent();
        CloseSomehow(r);
        Wait(r.Int(0, 40));
        return;
    }
    if (m_weights.empty())
        for (const Kind& kind : kKinds)
            m_weights.push_back(kind.act == &Input::AccessibleAction && !m_actions ? 0
                                                                                   : kind.weight);
    // Now and then several events in one go, with no wait between them.
    const int batch = r.Chance(0.12) ? r.Int(2, 4) : 1;
    for (int i = 0; i < batch; ++i) {
        const Kind& kind = kKinds[Pick(r, m_weights)];
        m_report.NextEvent();
        Act(r, kind);
    }
    m_x.Flush();
    double ms;
    // About 7 ms on average: 0.6 + 1.5 + 2.4 from the three short ranges and 2.5 from the long
    // one, which comes up once in 200 draws yet makes up over a third of this waiting.
    switch (Pick(r, {60, 30, 9.5, 0.5})) {
        case 0:
            ms = r.Int(0, 2);
            break;
        case 1:
            ms = r.Int(2, 8);
            break;
        case 2:
            ms = r.Int(10, 40);
            break;
        default:
            ms = r.Int(200, 800);
            break;
    }
    Wait(ms);
}

// Even a kind that ignores its aim, such as a key, gets one, so the draws before the action do not
// depend on the kind. The target points into the window list of m_checks and holds only while that
// list stands; on and at are text of their own, fit for logging after a wait.
void Input::Act(Rng& r, const Kind& kind) {
    ++m_report.kinds[kind.name];
    Aim aim;
    aim.target = Target(r);
    aim.on = aim.target ? " on \"" + aim.target->title + "\"" : " (no window)";
    PointFor(r, aim.target, aim.x, aim.y);
    aim.at = " at " + Point(aim.x, aim.y);
    (this->*kind.act)(r, aim);
}

void Input::MoveAround(Rng& r, const Aim& aim) {
    const int steps = r.Int(1, 4);
    for (int i = 0; i < steps; ++i) {
        std::int32_t mx, my;
        PointFor(r, aim.target, mx, my);
        m_x.Move(mx, my);
    }
    m_report.Log("move" + aim.on);
}

void Input::Click(Rng& r, const Aim& aim) {
    const std::int32_t b = RandomButton(r);
    m_x.Move(aim.x, aim.y);
    // An earlier Hold may have left this button down; it goes up first so that a full press and
    // release follows.
    if (m_x.Held().count(b)) m_x.Button(b, false);
    m_x.Button(b, true);
    m_x.Button(b, false);
    m_report.Log("click b" + std::to_string(b) + aim.at + aim.on);
}

void Input::DoubleClick(Rng& r, const Aim& aim) {
    const std::int32_t b = r.Chance(0.8) ? 1 : RandomButton(r);
    const int gap = r.Int(60, 120);
    m_x.Move(aim.x, aim.y);
    if (m_x.Held().count(b)) m_x.Button(b, false);
    m_x.Button(b, true);
    m_x.Button(b, false);
    Wait(gap);
    m_x.Button(b, true);
    m_x.Button(b, false);
    m_report.Log("double click b" + std::to_string(b) + " " + std::to_string(gap) + " ms" + aim.at +
                 aim.on);
}

void Input::Drag(Rng& r, const Aim& aim) {
    const std::int32_t b = r.Chance(0.7) ? 1 : RandomButton(r);
    const bool alt = r.Chance(0.15);
    std::int32_t ex, ey;
    PointFor(r, aim.target, ex, ey);
    const std::uint8_t altK = m_x.Keycode(keysym::kAltL);
    m_x.Move(aim.x, aim.y);
    if (alt) m_x.Key(altK, true);
    // A button still down from Hold is not pressed again: the drag carries on with it, and the
    // release below ends that hold too.
    if (!m_x.Held().count(b)) m_x.Button(b, true);
    const int steps = r.Int(2, 8);
    for (int i = 1; i <= steps; ++i) {
        // Multiplying before dividing puts the last move exactly on the end point: from 100 to 200
        // in 3 steps x goes 133, 166, 200.
        m_x.Move(aim.x + (ex - aim.x) * i / steps, aim.y + (ey - aim.y) * i / steps);
        Wait(r.Int(0, 6));
    }
    m_x.Button(b, false);
    // Alt goes up after the button, so the whole drag is an Alt drag, which many window managers
    // take as moving the window.
    if (alt) m_x.Key(altK, false);
    m_report.Log("drag b" + std::to_string(b) + (alt ? " with Alt" : "") + aim.at + " to " +
                 Point(ex, ey) + aim.on);
}

void Input::Hold(Rng& r, const Aim& aim) {
    const std::int32_t b = RandomButton(r);
    m_x.Move(aim.x, aim.y);
    // Left down across steps, until Release, a later action with the same button or Unstick lets
    // it go.
    if (!m_x.Held().count(b)) m_x.Button(b, true);
    m_report.Log("press b" + std::to_string(b) + " and hold" + aim.at + aim.on);
}

void Input::Release(Rng& r, const Aim& aim) {
    if (m_x.Held().empty()) {
        m_x.Move(aim.x, aim.y);
        m_report.Log("move (nothing held)" + aim.at);
        return;
    }
    auto it = m_x.Held().begin();
    std::advance(it, r.Under(static_cast<std::int32_t>(m_x.Held().size())));
    const std::int32_t b = *it;
    m_x.Move(aim.x, aim.y);
    m_x.Button(b, false);
    m_report.Log("release b" + std::to_string(b) + aim.at + aim.on);
}

void Input::Wheel(Rng& r, const Aim& aim) {
    const std::int32_t b = r.Chance(0.85) ? r.Int(4, 5) : r.Int(6, 7);
    const int notches = r.Int(1, 5);
    m_x.Move(aim.x, aim.y);
    for (int i = 0; i < notches; ++i) m_x.RawClick(b);
    m_report.Log("wheel b" + std::to_string(b) + " x" + std::to_string(notches) + aim.at + aim.on);
}

void Input::Key(Rng& r, const Aim&) {
    static const std::uint32_t kKeys[] = {
        keysym::kTab,       keysym::kSpace,    keysym::kReturn, keysym::kKpEnter, keysym::kEscape,
        keysym::kBackSpace, keysym::kDelete,   keysym::kLeft,   keysym::kRight,   keysym::kUp,
        keysym::kDown,      keysym::kHome,     keysym::kEnd,    keysym::kF1,      keysym::kMenu,
        keysym::kLess,      keysym::kAmpersand};
    // The keys above, then a letter, then a digit.
    const int which = Pick(r, {14, 14, 12, 2, 8, 5, 2, 3, 3, 3, 3, 2, 2, 1, 1, 1, 1, 20, 6});
    const bool shift = r.Chance(0.15), ctrl = r.Chance(0.05);
    std::uint32_t sym;
    // The weights pair with kKeys by position: 0 to 16 are its 17 keys, 17 is a letter, 18 a
    // digit. A key added to the table needs its weight in the same place and these bounds moved by
    // one.
    if (which < 17)
        sym = kKeys[which];
    else if (which == 17)
        sym = keysym::kA + static_cast<std::uint32_t>(r.Under(26));
    else
        sym = keysym::kZero + static_cast<std::uint32_t>(r.Under(10));
    m_x.Tap(sym, shift, false, ctrl);
    m_report.Log(std::string("key ") + (ctrl ? "Ctrl+" : "") + (shift ? "Shift+" : "") +
                 KeyName(sym));
}

void Input::WideChars(Rng& r, const Aim&) {
    const int n = r.Chance(0.3) ? r.Int(2, 12) : 1;
    std::string what;
    for (int i = 0; i < n; ++i) {
        const std::uint32_t cp = kWideChars[static_cast<std::size_t>(
            r.Under(static_cast<std::int32_t>(kWideChars.size())))];
        m_x.TypeChar(cp);
        char b[16];
        std::snprintf(b, sizeof b, " U+%04X", cp);
        what += b;
    }
    m_report.Log("type" + what);
}

void Input::AltTab(Rng& r, const Aim&) {
    m_x.Tap(keysym::kTab, r.Chance(0.3), true);
    m_report.Log("Alt+Tab");
}

void Input::AltSpace(Rng&, const Aim&) {
    m_x.Tap(keysym::kSpace, false, true);
    m_report.Log("Alt+Space (the window menu)");
}

void Input::AltEscape(Rng&, const Aim&) {
    m_x.Tap(keysym::kEscape, false, true);
    m_report.Log("Alt+Escape");
}

void Input::Activate(Rng& r, const Aim&) {
    // Any of the program's windows, even one it hid: a pager may hold a stale one.
    const auto& wins = m_checks.Windows();
    if (wins.empty()) return;
    const Win& w = wins[static_cast<std::size_t>(r.Under(static_cast<std::int32_t>(wins.size())))];
    // The first data word is the source of the request as EWMH defines it: 1 for an application, 2
    // for a pager.
    m_x.SendMessage(m_x.Root(), w.id, m_x.Atom().active, r.Chance(0.5) ? 1 : 2, XCB_CURRENT_TIME, 0,
                    0, true);
    m_report.Log("_NET_ACTIVE_WINDOW for \"" + w.title + "\"");
}

void Input::Pause(Rng& r, const Aim&) {
    const int ms = r.Int(200, 1200);
    m_report.Log("pause " + std::to_string(ms) + " ms");
    Wait(ms);
}

void Input::ClickThenKey(Rng& r, const Aim& aim) {
    // The press that hides a window and a key at once, with no wait between: the key
    // must not reach the window the click hid.
    static const std::uint32_t kKeys[] = {keysym::kSpace, keysym::kReturn, keysym::kTab,
                                          keysym::kEscape, keysym::kA};
    const std::uint32_t sym = kKeys[Pick(r, {40, 30, 10, 10, 10})];
    // The aim may lie on the title bar or beside the frame, so a fresh point inside the client
    // area is drawn; the aim's own point serves only when no window shows.
    std::int32_t cx = aim.x, cy = aim.y;
    if (const Win* t = aim.target) {
        cx = t->x + r.Under(std::max(1, t->w));
        cy = t->y + r.Under(std::max(1, t->h));
    }
    m_x.Move(cx, cy);
    if (m_x.Held().count(1)) m_x.Button(1, false);
    m_x.Button(1, true);
    m_x.Button(1, false);
    m_x.Tap(sym);
    m_report.Log("click b1 at " + Point(cx, cy) + " and key " + KeyName(sym) + " at once" + aim.on);
}

void Input::AccessibleAction(Rng& r, const Aim&) {
    const pid_t program = m_hooks.program();
    const auto number = static_cast<std::uint32_t>(r.Under(1 << 30));
    m_x.Flush();
    const std::optional<ActionReply> reply = m_actions->Press(program, number, m_hooks.wait);
    // No reply in time counts as a failure of the program, and since fail does not return, the
    // code below can read the reply unchecked.
    if (!reply)
        m_hooks.fail("an accessible action (number " + std::to_string(number) +
                     ") got no reply from the helper within " +
                     std::to_string(static_cast<int>(kHelperReplyLimitS)) +
                     " s: the program holds the call");
    char took[32];
    std::snprintf(took, sizeof took, "%.1f ms", reply->ms);
    // Without a control nothing was pressed, so that case leaves before the timing; a refused
    // action is timed and held to the limit like one carried out.
    switch (reply->kind) {
        case ActionReply::Kind::NoControl:
            ++m_report.actionsWithoutControl;
            m_report.Log("accessible action: the program has no control on the bus");
            return;
        case ActionReply::Kind::Done:
            ++m_report.actionsDone;
            break;
        case ActionReply::Kind::Refused:
            // A control given up since the helper listed it: the bus says so at once.
            ++m_report.actionsRefused;
            break;
    }
    m_report.slowestActionMs = std::max(m_report.slowestActionMs, reply->ms);
    // Hidden controls and those of hidden windows, which the game must ignore.
    if (reply->what.find(", not showing") != std::string::npos) ++m_report.actionsNotShowing;
    m_report.Log(std::string("accessible action ") +
                 (reply->kind == ActionReply::Kind::Refused ? "refused, " : "") + reply->what +
                 ", answered in " + took);
    // The reply's time is in milliseconds and the limit in seconds, hence the 1000. The action is
    // logged first, so the log already holds it when fail is called.
    if (reply->ms > kActionLimitS * 1000)
        m_hooks.fail("the accessible action " + reply->what + " took " + took + " to return (" +
                     std::to_string(static_cast<int>(kActionLimitS)) + " s allowed)");
}

// Ends the program the ways a desktop does.
void Input::CloseSomehow(Rng& r) {
    const Win* t = Target(r);
    m_closedThisRun = true;
    m_lastClose = Clock::now();
    const int how = r.Under(4);
    if (!t) {
        m_x.Tap(keysym::kF4, false, true);
        m_report.Log("close: Alt+F4 with no window on screen");
        return;
    }
    const Atoms& atom = m_x.Atom();
    switch (how) {
        case 0:
            m_x.Tap(keysym::kF4, false, true);
            m_report.Log("close: Alt+F4");
            break;
        case 1:
            // Sent straight to the window, as a window manager does to ask a client to close; the
            // next case asks the window manager instead, through the root window.
            m_x.SendMessage(t->id, t->id, atom.protocols, atom.deleteWindow, XCB_CURRENT_TIME, 0, 0,
                            false);
            m_report.Log("close: WM_DELETE_WINDOW to \"" + t->title + "\"");
            break;
        case 2:
            m_x.SendMessage(m_x.Root(), t->id, atom.closeWindow, XCB_CURRENT_TIME, 2, 0, 0, true);
            m_report.Log("close: _NET_CLOSE_WINDOW for \"" + t->title + "\"");
            break;
        default: {
            // The close button sits at the right end of the title bar.
            const std::int32_t x = t->x + t->w + static_cast<std::int32_t>(t->right) - r.Int(6, 14);
            // Half way down the title bar: with the client at y 120 and a top extent of 20, y is
            // 120 - 20 + 10 = 110. With no title bar it is one pixel below the client's top edge.
            const std::int32_t y = t->y - static_cast<std::int32_t>(t->top) +
                                   std::max<std::int32_t>(1, static_cast<std::int32_t>(t->top) / 2);
            m_x.Move(x, y);
            Wait(r.Int(5, 30));
            m_x.Button(1, true);
            Wait(r.Int(20, 80));
            m_x.Button(1, false);
            m_report.Log("close: click on the title bar's close button of \"" + t->title +
                         "\" at " + Point(x, y));
            break;
        }
    }
    ++m_report.kinds["close"];
}

std::int32_t Input::RandomButton(Rng& r) {
    switch (Pick(r, {55, 10, 15, 8, 12})) {
        case 0:
            return 1;
        case 1:
            return 2;
        case 2:
            return 3;
        case 3:
            // Buttons past the wheel's 4 to 7. The max keeps the range from turning round when the
            // pointer has fewer than eight, and the draw is then 8.
            return r.Int(8, std::max(8, m_x.Buttons()));
        default:
            // The wheel's numbers can come up here too, as plain presses, so Hold can leave one of
            // them down.
            return r.Int(1, m_x.Buttons());
    }
}

const Win* Input::AnyViewable(Rng& r) {
    std::vector<const Win*> v;
    for (const auto& w : m_checks.Windows())
        if (w.Viewable()) v.push_back(&w);
    if (v.empty()) return nullptr;
    return v[static_cast<std::size_t>(r.Under(static_cast<std::int32_t>(v.size())))];
}

// Mostly the active window (a message box takes the focus when it opens), else any.
const Win* Input::Target(Rng& r) {
    const bool preferActive = r.Chance(0.7);
    // Drawn even when the active window wins, so both paths use the same numbers. With two
    // viewable windows, one of them active, the active one comes up 0.7 + 0.3 / 2 = 85 times in
    // 100.
    const Win* any = AnyViewable(r);
    if (preferActive)
        for (const auto& w : m_checks.Windows())
            if (w.id == m_checks.Active() && w.Viewable()) return &w;
    return any;
}

void Input::PointFor(Rng& r, const Win* t, std::int32_t& x, std::int32_t& y) {
    const int where = Pick(r, {80, 6, 10, 4});
    // Both are drawn up front, so each branch below uses the same count of numbers; a remainder
    // then folds them into its range.
    const std::int32_t rx = r.Under(1 << 20), ry = r.Under(1 << 20);
    if (!t || where == 3) {
        x = rx % m_x.ScreenWidth();
        y = ry % m_x.ScreenHeight();
        return;
    }
    const auto left = static_cast<std::int32_t>(t->left);
    const auto right = static_cast<std::int32_t>(t->right);
    const auto top = static_cast<std::int32_t>(t->top);
    const auto bottom = static_cast<std::int32_t>(t->bottom);
    if (where == 0) {  // the client area
        x = t->x + rx % std::max(1, t->w);
        y = t->y + ry % std::max(1, t->h);
    } else if (where == 1 && top > 0) {  // the title bar, short of its buttons
        // With the client at x 100, 400 wide and side extents of 1, the frame starts at 99 and is
        // 402 wide, so x runs from 99 to 440 and leaves the last 60 pixels alone. A window without
        // a title bar gets a point around its frame instead.
        const std::int32_t fx = t->x - left;
        const std::int32_t fw = t->w + left + right;
        x = fx + rx % std::max(1, fw - 60);
        y = t->y - top + ry % top;
    } else {  // around the frame
        // The box is the frame grown by 40 pixels on each side, so the point may miss the window
        // or, near a screen edge, fall off the screen.
        const std::int32_t fx = t->x - left - 40;
        const std::int32_t fy = t->y - top - 40;
        x = fx + rx % (t->w + left + right + 80);
        y = fy + ry % (t->h + top + bottom + 80);
    }
}

}  // namespace xstorm
