#include <memory>

#include "app/game.h"
#include "platform/runtime.h"

int main(int argc, char** argv) {
    return platform::Runtime::Run(argc, argv, [] {
        auto game = std::make_shared<app::Game>();
        game->Start();
        return platform::Runtime::Keep(game);
    });
}
