// A window whose timer handler loses 4 KiB, run in the real runtime with the toolkit's
// event loop below the handler. The leak check must report that block whatever the
// suppressions say about the toolkit; with "clean" the handler loses nothing, and the
// run must then end with no report at all.

#include <cstring>
#include <memory>
#include <string>

#include "platform/form.h"
#include "platform/runtime.h"
#include "platform/timer.h"

namespace {

enum class Plant { Leak, Nothing };

// Keeps the compiler from dropping the allocation; cleared at once, so nothing
// reachable points at the block by the time the program ends.
char* volatile g_lastBlock = nullptr;

class LeakyWindow : public platform::Form {
public:
    explicit LeakyWindow(Plant plant)
        : Form("Planted leak", 120, 40), Timer1(*this, 10), m_plant(plant) {
        Timer1.OnTimer([this] { Timer1_Timer(); });
        Timer1.SetEnabled(true);
    }

    platform::Timer Timer1;  // fires once, loses the block and ends the program

private:
    void Timer1_Timer() {
        Timer1.SetEnabled(false);
        char* block = new char[4096];
        std::memset(block, 0x5a, 4096);
        g_lastBlock = block;
        if (m_plant == Plant::Nothing) delete[] g_lastBlock;
        g_lastBlock = nullptr;
        platform::End();
    }

    Plant m_plant;
};

}  // namespace

int main(int argc, char** argv) {
    const Plant plant = argc > 1 && std::string(argv[1]) == "clean" ? Plant::Nothing : Plant::Leak;
    return platform::Runtime::Run(argc, argv, [plant] {
        auto window = std::make_shared<LeakyWindow>(plant);
        window->Show();
        return platform::Runtime::Keep(window);
    });
}
