#pragma once

// The part of a player's road that runs through the menus' windows: the launch notice,
// the main menu and the single-match setup, played through real clicks and key presses
// in the virtual clock. The whole game and the menus wired alone both drive them so.

#include <cstdint>
#include <string>

#include "platform/virtual_runtime.h"
#include "support/faults.h"

namespace platform {
class Control;
}
namespace menus {
class frmSpl;
class frm0;
class Form2;
}  // namespace menus

namespace support {

// What the driver lets through between two steps, as an event loop would.
enum class Delivery {
    // Nothing: the tests deliver what they need themselves.
    None,
    // The events the last step posted. Undelivered events would pile up, and the toolkit
    // scans that pile at every new one.
    Posted,
    // Every event, paints included: the windows are drawn as on a player's screen.
    Painted,
};

struct DriverOptions {
    FaultHandler onFault = AddTestFailure;
    Delivery delivery = Delivery::None;
    // The player's reaction time between two looks at the pitch.
    std::int64_t stepMs = 50;
};

class MenuDriver {
public:
    explicit MenuDriver(DriverOptions options);
    virtual ~MenuDriver();
    MenuDriver(const MenuDriver&) = delete;
    MenuDriver& operator=(const MenuDriver&) = delete;

    // The virtual clock comes first: it must outlive every window.
    platform::VirtualRuntime rt;

    virtual menus::frmSpl& Notice() = 0;
    virtual menus::frm0& Menu() = 0;
    virtual menus::Form2& Setup() = 0;

    // The program's start: the launch notice opens.
    virtual void Start() = 0;
    // The press on the notice's button, after the start if it has not been made.
    void Launch();
    // "Single Match" on the main menu.
    void StartSingleMatchSetup();
    // "Single Match" with its one random value scripted.
    void SingleMatch(float r);
    // "start" on the setup window.
    void StartMatchFromSetup();
    // Types a name into the menu's box over what it holds.
    void TypeName(const std::string& name);

    // Lets through what the options say, as the event loop would between two steps.
    void Deliver();

    static void Click(const platform::Control& control);

protected:
    void Fault(const std::string& message);
    const DriverOptions& Options() const { return m_options; }

private:
    DriverOptions m_options;
};

}  // namespace support
