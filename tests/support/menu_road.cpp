/*
 * Opens a Road's notice and menu through the runtime's dispatch, and logs each exit before the
 * test's hook sees it.
 */
#include "support/menu_road.h"

#include <utility>

#include "platform/runtime.h"

namespace support {

Road::Road(DriverOptions options) : MenuDriver(std::move(options)) {}

void Road::Start() {
    platform::Runtime::Dispatch([this] { notice.Show(); });
}

void Road::BackFromMatch() {
    platform::Runtime::Dispatch([this] { menu.Show(); });
}

void Road::Exit(const std::string& name) {
    log.push_back(name);
    if (onExit) onExit(name);
}

}  // namespace support
