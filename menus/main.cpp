/*
 * Builds the game inside the runtime's callback, starts it, then passes its shared pointer to
 * Keep.
 */
#include <memory>

#include "menus/game.h"
#include "platform/runtime.h"

int main(int argc, char** argv) {
    return platform::Runtime::Run(argc, argv, [] {
        auto game = std::make_shared<menus::Game>();
        game->Start();
        return platform::Runtime::Keep(game);
    });
}
