/*
 * Reads the state of a window from exact pixel colours. FindRings scans for ball outlines and
 * OnlyRing accepts the result when there is just one; PlayersBall and AnchorBall add the
 * conditions under which a press may be sent. CrossAt and FindCross work the same way for the aim
 * cross. No state is kept between calls, and an empty result can mean too many matches as well as
 * none.
 */
#include "detector.h"

#include <algorithm>
#include <cstdio>

namespace press_latency {

namespace {

// The aim cross: four orange arms from 2 to 4 pixels out of its centre, which stays open.
constexpr std::int32_t kCrossInner = 2;
constexpr std::int32_t kCrossOuter = 4;
constexpr std::int32_t kBallSize = 5;

}  // namespace

std::vector<Point> FindRings(const Image& image, std::uint32_t colour) {
    std::vector<Point> found;
    // The extra 1 admits a square whose bottom row is just below the image. At height 252 the last
    // y is 248, where only 4 of the 5 rows are read.
    for (std::int32_t y = 0; y + kBallSize <= image.height + 1; ++y) {
        const std::int32_t rows = std::min(kBallSize, image.height - y);
        for (std::int32_t x = 0; x + kBallSize <= image.width; ++x) {
            bool ring = true;
            std::int32_t middle = 0;
            for (std::int32_t j = 0; j < rows && ring; ++j) {
                for (std::int32_t i = 0; i < kBallSize; ++i) {
                    const bool edgeRow = j == 0 || j == kBallSize - 1;
                    const bool edgeColumn = i == 0 || i == kBallSize - 1;
                    const bool same = image.At(x + i, y + j) == colour;
                    // True for edge pixels other than corners: a corner lies on both edges and a
                    // middle pixel on neither, so a corner's colour is not tested.
                    if (edgeRow != edgeColumn && !same) {
                        ring = false;
                        break;
                    }
                    if (!edgeRow && !edgeColumn && same) ++middle;
                }
            }
            // Nine is the full 3 x 3 middle even when the bottom row is cut off, since rows 1 to 3
            // are still read.
            if (ring && middle < 9) found.push_back(Point{x, y});
        }
    }
    return found;
}

std::optional<Point> OnlyRing(const Image& image, std::uint32_t colour) {
    const std::vector<Point> rings = FindRings(image, colour);
    if (rings.size() != 1) return std::nullopt;
    return rings.front();
}

bool CrossAt(const Image& image, Point centre) {
    // Image::At does no bounds check, so the arms must fit first: in a window 240 wide, centre.x
    // has to be 4 to 235.
    if (centre.x < kCrossOuter || centre.y < kCrossOuter || centre.x + kCrossOuter >= image.width ||
        centre.y + kCrossOuter >= image.height)
        return false;
    for (std::int32_t d = kCrossInner; d <= kCrossOuter; ++d) {
        if (image.At(centre.x - d, centre.y) != kAimOrange ||
            image.At(centre.x + d, centre.y) != kAimOrange ||
            image.At(centre.x, centre.y - d) != kAimOrange ||
            image.At(centre.x, centre.y + d) != kAimOrange)
            return false;
    }
    return true;
}

// The centre of the one whole aim cross in sight.
std::optional<Point> FindCross(const Image& image) {
    std::optional<Point> found;
    for (std::int32_t y = 0; y < image.height; ++y) {
        for (std::int32_t x = 0; x < image.width; ++x) {
            if (!CrossAt(image, Point{x, y})) continue;
            // A second cross makes the position ambiguous, so neither is returned.
            if (found) return std::nullopt;
            found = Point{x, y};
        }
    }
    return found;
}

// One pixel is enough here, so a cross that is partly painted over still counts, where FindCross
// would miss it.
bool AnyOrange(const Image& image) {
    return std::find(image.pixels.begin(), image.pixels.end(), kAimOrange) != image.pixels.end();
}

void WritePpm(const std::string& path, const Image& image) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return;
    std::fprintf(file, "P6\n%d %d\n255\n", image.width, image.height);
    for (const std::uint32_t p : image.pixels) {
        // P6 wants red, green, blue in that order: 0xff8000 goes out as 255, 128, 0.
        const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16),
                                      static_cast<unsigned char>(p >> 8),
                                      static_cast<unsigned char>(p)};
        std::fwrite(rgb, 1, 3, file);
    }
    std::fclose(file);
}

// The X connection: finding windows, reading them back, watching their damage and

bool BannerShown(const Image& image) {
    // The corners of the banner, which its centred text never reaches.
    return image.At(9, 105) == kBannerGrey && image.At(231, 105) == kBannerGrey &&
           image.At(9, 127) == kBannerGrey && image.At(231, 127) == kBannerGrey;
}

std::optional<Point> PlayersBall(const Image& image) {
    if (BannerShown(image) || !FindRings(image, kRed).empty()) return std::nullopt;
    const auto ball = OnlyRing(image, kBlack);
    // A ball higher up, such as one resting at y 23 to 27 after a missed kick, does not mark a
    // turn's start.
    if (!ball || ball->y < 190) return std::nullopt;
    return ball;
}

// No limit on y here, unlike PlayersBall: the anchors are pressed at heights 60 and 190 in turn.
std::optional<Point> AnchorBall(const Image& image) {
    if (BannerShown(image)) return std::nullopt;
    return OnlyRing(image, kBlack);
}

}  // namespace press_latency
