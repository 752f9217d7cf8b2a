#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "app/game.h"
#include "platform/runtime.h"
#include "platform/sound.h"

namespace {

constexpr const char* kHelp =
    "Usage: kickmoor [--no-sound] [-h | --help | --version]\n"
    "\n"
    "A penalty shoot-out on a tiny pitch seen from above, with single matches against\n"
    "a computer team and a tournament of six teams over five tours.\n"
    "\n"
    "Press a mouse button on the pitch where the ball should go: the longer the kick,\n"
    "the more it scatters. The game needs a graphical desktop (X11, or Wayland with\n"
    "XWayland); it keeps everything in memory and writes no file. M turns the\n"
    "sounds off and on in any window (Ctrl+M while typing a name).\n"
    "\n"
    "Options:\n"
    "  --no-sound  start with the sounds off\n"
    "  -h, --help  print this text and exit\n"
    "  --version   print the version and exit\n";

}  // namespace

int main(int argc, char** argv) {
    // --no-sound goes with any other option; what remains is read as before.
    std::vector<char*> args{argv, argv + argc};
    const auto noSound = std::find_if(args.begin() + 1, args.end(), [](const char* arg) {
        return std::strcmp(arg, "--no-sound") == 0;
    });
    if (noSound != args.end()) {
        args.erase(noSound);
        platform::SetSoundOn(false);
    }
    argc = static_cast<int>(args.size());
    args.push_back(nullptr);
    argv = args.data();
    // The command line is read before the toolkit starts, so that these answers need
    // no display. The game takes one of its two options or nothing at all.
    if (argc > 1) {
        const auto known = [](const char* arg) {
            return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0 ||
                   std::strcmp(arg, "--version") == 0;
        };
        int odd = 1;
        while (odd < argc && known(argv[odd])) ++odd;
        if (argc == 2 && odd == 2) {
            if (std::strcmp(argv[1], "--version") == 0) {
                std::printf("kickmoor %s\n", KICKMOOR_VERSION);
            } else {
                std::fputs(kHelp, stdout);
            }
            return 0;
        }
        if (odd == argc) odd = 2;  // two known options: the second is one too many
        const char* arg = argv[odd];
        std::fprintf(stderr, "kickmoor: %s '%s' (kickmoor --help lists the options)\n",
                     arg[0] == '-' && !known(arg) ? "unknown option" : "unexpected argument", arg);
        return 2;
    }
    return platform::Runtime::Run(argc, argv, [] {
        auto game = std::make_shared<app::Game>();
        game->Start();
        return platform::Runtime::Keep(game);
    });
}
