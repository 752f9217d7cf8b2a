// What press_latency sees in a window's read-back: the ball's ring, the aim cross, the
// result banner, and the player's turn, all found by their exact pixels.

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "basics.h"

namespace press_latency {

// A window's contents as 0xRRGGBB.
struct Image {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(std::int32_t x, std::int32_t y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kRed = 0xff0000;
constexpr std::uint32_t kBannerGrey = 0xe0e0e0;
constexpr std::uint32_t kAimOrange = 0xff8000;
// The centre the game kicks from, and the shot line starts at, from the ball's corner.
constexpr std::int32_t kBallCentre = 3;

// Top-left corners of every ring drawn in `colour`: the twelve edge pixels of a 5 x 5
// square without its corners are exactly that colour and its 3 x 3 middle is not all of
// it (a solid patch is no ball). A turn's ball may stand with its bottom row below the
// window's last one; such a ring counts by the nine pixels that show.
std::vector<Point> FindRings(const Image& image, std::uint32_t colour);
std::optional<Point> OnlyRing(const Image& image, std::uint32_t colour);

// A whole aim cross centred on `centre`.
bool CrossAt(const Image& image, Point centre);
// The centre of the one whole aim cross in sight.
std::optional<Point> FindCross(const Image& image);
bool AnyOrange(const Image& image);

// The match window's result banner, which the fair anchor draws in the same place.
bool BannerShown(const Image& image);
// The player's turn on the screen: no banner, no red-rimmed ball, and one black-rimmed
// ball where a turn starts.
std::optional<Point> PlayersBall(const Image& image);
// An anchor ready for its press: no banner, one ring.
std::optional<Point> AnchorBall(const Image& image);

void WritePpm(const std::string& path, const Image& image);

}  // namespace press_latency
