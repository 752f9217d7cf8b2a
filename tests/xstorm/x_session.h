// The black-box storm's X connection (xcb, as the measuring tools speak it): the
// properties it reads, the desktop's requests it sends, and input through XTEST.

#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace xstorm {

// The keysyms the storm sends (X11's keysymdef values).
namespace keysym {
constexpr std::uint32_t kSpace = 0x0020, kAmpersand = 0x0026, kZero = 0x0030, kLess = 0x003c,
                        kA = 0x0061, kBackSpace = 0xff08, kTab = 0xff09, kReturn = 0xff0d,
                        kEscape = 0xff1b, kHome = 0xff50, kLeft = 0xff51, kUp = 0xff52,
                        kRight = 0xff53, kDown = 0xff54, kEnd = 0xff57, kMenu = 0xff67,
                        kKpEnter = 0xff8d, kF1 = 0xffbe, kF4 = 0xffc1, kShiftL = 0xffe1,
                        kControlL = 0xffe3, kAltL = 0xffe9, kDelete = 0xffff;
}  // namespace keysym

// WM_STATE's value for an iconified window.
constexpr long kIconicState = 3;

struct Atoms {
    xcb_atom_t pid, clientList, active, closeWindow, protocols, deleteWindow, ping, extents, name,
        utf8, state, shaded, check, wmState, requestExtents, wmSelection, timestamp, probeAnswer;
};

// What the storm asks of a window it found.
struct Attributes {
    bool overrideRedirect = false;
    std::uint8_t mapState = XCB_MAP_STATE_UNMAPPED;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

class XSession {
public:
    // Connects to `display`, checks for XTEST and maps the wide characters on spare
    // keycodes; exits the storm when any of that fails.
    XSession(const std::string& display, const std::vector<std::uint32_t>& wideChars);
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    const Atoms& Atom() const { return m_atoms; }
    xcb_window_t Root() const { return m_root; }
    int Fd() const;
    void Flush();
    // Waits up to `ms` for input from the server.
    void Poll(int ms);
    // Handles what came: MappingNotify refreshes the keyboard map; `handler` gets every
    // other event (errors included: windows vanish between a query and its use all the
    // time here, and their errors mean nothing).
    template <typename Handler>
    void Drain(Handler handler) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_c)) {
            if ((event->response_type & 0x7f) == XCB_MAPPING_NOTIFY)
                LoadKeyboardMap();
            else
                handler(event);
            free(event);
        }
        CheckConnection();
    }

    // Properties, and the window tree.
    long PropertyCard(xcb_window_t w, xcb_atom_t property, long fallback);
    std::vector<std::uint32_t> PropertyList(xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
                                            std::uint32_t most);
    bool HasState(xcb_window_t w, xcb_atom_t state);
    bool HasProtocol(xcb_window_t w, xcb_atom_t protocol);
    std::string Title(xcb_window_t w);
    void DeleteProperty(xcb_window_t w, xcb_atom_t property);
    std::vector<xcb_window_t> TopLevels();
    std::optional<Attributes> AttributesOf(xcb_window_t w);
    bool Exists(xcb_window_t w);
    // The client area's top-left corner in root coordinates.
    void RootOrigin(xcb_window_t w, std::int32_t& x, std::int32_t& y);
    // A never-mapped window whose property changes the storm hears of.
    xcb_window_t CreateProbe();
    // Asks the owner of `selection` to convert it to `target` into `requestor`'s
    // `property`: a SelectionNotify answers.
    void ConvertSelection(xcb_window_t requestor, xcb_atom_t selection, xcb_atom_t target,
                          xcb_atom_t property);
    void Destroy(xcb_window_t w);

    // A client message about `about`, sent to `to`; to the root, as a desktop's pager
    // and taskbar send their requests to the window manager.
    void SendMessage(xcb_window_t to, xcb_window_t about, xcb_atom_t type, std::uint32_t d0,
                     std::uint32_t d1, std::uint32_t d2, std::uint32_t d3, bool toRoot);

    // Input through XTEST.
    std::int32_t ScreenWidth() const { return m_screenW; }
    std::int32_t ScreenHeight() const { return m_screenH; }
    std::int32_t Buttons() const { return m_buttons; }
    void Move(std::int32_t x, std::int32_t y);
    void Button(std::int32_t b, bool down);
    // Both halves of a click of `b`, whatever is held.
    void RawClick(std::int32_t b);
    const std::set<std::int32_t>& Held() const { return m_held; }
    void ReleaseHeld();
    std::uint8_t Keycode(std::uint32_t sym) const;
    void Key(std::uint8_t keycode, bool down);
    void Tap(std::uint32_t sym, bool shift = false, bool alt = false, bool ctrl = false);
    void TypeChar(std::uint32_t codepoint);

private:
    void CheckConnection() const;
    void LoadKeyboardMap();
    void MapSpareKeys(const std::vector<std::uint32_t>& wideChars);
    void SetKeysym(std::uint8_t keycode, std::uint32_t sym);

    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_root = 0;
    xcb_visualid_t m_visual = 0;
    Atoms m_atoms{};
    std::int32_t m_screenW = 0, m_screenH = 0;
    std::int32_t m_buttons = 5;
    std::set<std::int32_t> m_held;

    std::uint8_t m_minKeycode = 0, m_maxKeycode = 0;
    std::int32_t m_perKeycode = 0;
    std::vector<std::uint32_t> m_keysyms;
    std::uint8_t m_spare = 0;
    std::uint32_t m_spareSym = 0;
    std::map<std::uint32_t, std::uint8_t> m_wideKeys;
};

// The keysym of a character: Latin-1 as itself, anything else as 0x01000000 + code point.
std::uint32_t KeysymOfChar(std::uint32_t codepoint);

}  // namespace xstorm
