/*
 * Walks the menus by clicking the windows that a derived class supplies through Notice, Menu and
 * Setup. The steps that click a button end in Deliver, which lets events through as the options
 * ask, and faults go to the handler in the options.
 */
#include "support/menu_driver.h"

#include <QCoreApplication>

#include <utility>

#include "menus/form2.h"
#include "menus/frm0.h"
#include "menus/frm_spl.h"
#include "state/module1.h"
#include "support/input.h"

namespace support {

MenuDriver::MenuDriver(DriverOptions options) : m_options(std::move(options)) {
    // The base constructor runs before a derived class builds its windows, so they find the shared
    // state at its start values.
    state::Module1 = {};
    rt.OnFault([this](const std::string& message) { Fault(message); });
}

MenuDriver::~MenuDriver() = default;

void MenuDriver::Fault(const std::string& message) {
    if (m_options.onFault) m_options.onFault(message);
}

void MenuDriver::Launch() {
    if (!Notice().Visible()) Start();
    Click(Notice().Command1);
    Deliver();
}

void MenuDriver::StartSingleMatchSetup() {
    Click(Menu().Command3);
    Deliver();
}

void MenuDriver::SingleMatch(float r) {
    rt.ScriptRandom({r});
    StartSingleMatchSetup();
    // A value still left means the click did not consume the script.
    if (rt.RandomLeft() != 0) Fault("\"Single Match\" did not draw its one random value");
}

void MenuDriver::StartMatchFromSetup() {
    Click(Setup().Command1);
    Deliver();
}

void MenuDriver::TypeName(const std::string& name) {
    TypeInto(Menu().Text1.widget(), name);
}

void MenuDriver::Deliver() {
    switch (m_options.delivery) {
        case Delivery::None:
            break;
        case Delivery::Posted:
            QCoreApplication::sendPostedEvents();
            break;
        case Delivery::Painted:
            QCoreApplication::processEvents();
            break;
    }
}

void MenuDriver::Click(const platform::Control& control) {
    support::Click(control);
}

}  // namespace support
