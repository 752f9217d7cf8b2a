// Times each result's sound against the frame that shows its banner. The match window
// named on the command line is watched through the X Damage extension: at each report
// the tool reads back one pixel inside the banner, and the first report whose pixel has
// the banner's light grey is the frame that shows it (its arrival is its time). Meanwhile
// the monitor of the sound server's sink is recorded through libpulse in 2 ms
// fragments, each stamped on arrival; a sample's time is its fragment's arrival less
// the recording's latency as the server reports it and the samples after it. A sound
// starts where the recording leaves 250 ms of silence; it is named by correlation with
// the game's own waveforms. The delay is the sound's first sample as the server mixed
// it less the banner frame's time.
// Usage: sound_latency WINDOW_ID MONITOR_SOURCE SECONDS
// Prints one line per banner, then one per sound: count, median, 99th percentile.
#include <poll.h>
#include <pulse/simple.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/sound/waveforms.h"
#include "x_helpers.h"

namespace {

using Clock = std::chrono::steady_clock;
using platform::sound::kSampleRate;

double Ms(Clock::time_point t, Clock::time_point origin) {
    return std::chrono::duration<double, std::milli>(t - origin).count();
}

struct Fragment {
    std::size_t end;   // index after its last sample
    double arrivedMs;  // from the tool's start
    double latencyMs;  // the recording's, as the server reported it then
};

struct Recording {
    std::vector<std::int16_t> samples;
    std::vector<Fragment> fragments;
};

void Record(const char* source, Clock::time_point origin, std::atomic<bool>& stop, Recording& out) {
    const pa_sample_spec spec{PA_SAMPLE_S16LE, static_cast<std::uint32_t>(kSampleRate), 1};
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.fragsize = static_cast<std::uint32_t>(kSampleRate * 2 * 2 / 1000);
    int error = 0;
    pa_simple* rec = pa_simple_new(nullptr, "sound_latency", PA_STREAM_RECORD, source, "monitor",
                                   &spec, nullptr, &attr, &error);
    if (!rec) {
        std::fprintf(stderr, "sound_latency: cannot record %s\n", source);
        std::exit(1);
    }
    std::vector<std::int16_t> chunk(attr.fragsize / 2);
    while (!stop) {
        if (pa_simple_read(rec, chunk.data(), chunk.size() * 2, &error) < 0) break;
        const double arrived = Ms(Clock::now(), origin);
        const pa_usec_t latency = pa_simple_get_latency(rec, &error);
        out.samples.insert(out.samples.end(), chunk.begin(), chunk.end());
        out.fragments.push_back(
            {out.samples.size(), arrived, static_cast<double>(latency) / 1000.0});
    }
    pa_simple_free(rec);
}

double SampleMs(const Recording& rec, std::size_t i) {
    const auto f = std::upper_bound(rec.fragments.begin(), rec.fragments.end(), i,
                                    [](std::size_t x, const Fragment& g) { return x < g.end; });
    if (f == rec.fragments.end()) return 0.0;
    return f->arrivedMs - f->latencyMs - static_cast<double>(f->end - 1 - i) * 1000.0 / kSampleRate;
}

// The result a sound at `start` belongs to: the best of the result sounds by correlation
// within 3 ms of it, or "" when none scores as itself.
std::string Name(const Recording& rec, std::size_t start) {
    static const std::vector<platform::Sound> results{platform::Sound::Goal, platform::Sound::Catch,
                                                      platform::Sound::Miss, platform::Sound::Skip,
                                                      platform::Sound::Short};
    std::string best;
    double bestScore = 0.0;
    for (platform::Sound sound : results) {
        const std::vector<std::int16_t> wave = platform::sound::Waveform(sound);
        double energy = 0.0;
        for (std::int16_t v : wave) energy += double(v) * v;
        for (int lag = -132; lag <= 132; ++lag) {
            const long from = static_cast<long>(start) + lag;
            if (from < 0 || static_cast<std::size_t>(from) + wave.size() > rec.samples.size())
                continue;
            double dot = 0.0;
            for (std::size_t i = 0; i < wave.size(); ++i)
                dot += double(rec.samples[from + i]) * wave[i];
            const double score = dot / energy;
            if (score > 0.7 && score < 1.4 && std::abs(score - 1) < std::abs(bestScore - 1)) {
                bestScore = score;
                best = platform::sound::SoundName(sound);
            }
        }
    }
    return best;
}

double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(values.size())));
    return values[std::max<std::size_t>(rank, 1) - 1];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: sound_latency WINDOW_ID MONITOR_SOURCE SECONDS\n");
        return 64;
    }
    const auto window = tools::WindowIdArgument(argv[1]);
    if (!window) return 64;
    const double seconds = std::atof(argv[3]);
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 5;
    const auto damageEvent = tools::SetUpDamage(c);
    if (!damageEvent) return 5;
    const xcb_damage_damage_t damage = xcb_generate_id(c);
    xcb_damage_create(c, damage, *window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
    xcb_flush(c);

    const Clock::time_point origin = Clock::now();
    std::atomic<bool> stop{false};
    Recording rec;
    std::thread recorder([&] { Record(argv[2], origin, stop, rec); });

    // The banner's left edge, inside Label1 and left of its text.
    constexpr std::int16_t kX = 10;
    constexpr std::int16_t kY = 110;
    bool shown = false;
    std::vector<double> banners;
    pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
    while (Ms(Clock::now(), origin) < seconds * 1000.0) {
        poll(&fd, 1, 100);
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            const double at = Ms(Clock::now(), origin);
            if ((event->response_type & 0x7f) == *damageEvent) {
                xcb_damage_subtract(c, damage, XCB_NONE, XCB_NONE);
                xcb_get_image_reply_t* image = xcb_get_image_reply(
                    c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, *window, kX, kY, 1, 1, ~0u),
                    nullptr);
                if (image) {
                    const std::uint8_t* p = xcb_get_image_data(image);
                    const bool grey = p[0] == 224 && p[1] == 224 && p[2] == 224;
                    if (grey && !shown) banners.push_back(at);
                    shown = grey;
                    free(image);
                }
            }
            free(event);
        }
    }
    stop = true;
    recorder.join();

    // Starts of sounds: loud after a quarter second of near silence.
    std::vector<std::size_t> starts;
    const std::size_t quiet = kSampleRate / 4;
    std::size_t lastLoud = 0;
    bool any = false;
    for (std::size_t i = 0; i < rec.samples.size(); ++i) {
        if (std::abs(static_cast<int>(rec.samples[i])) < 200) continue;
        if (!any || i - lastLoud > quiet) starts.push_back(i);
        any = true;
        lastLoud = i;
    }
    std::map<std::string, std::vector<double>> delays;
    for (double frame : banners) {
        double best = 1e9;
        std::size_t which = 0;
        for (std::size_t s : starts) {
            const double d = SampleMs(rec, s) - frame;
            if (d > -100 && d < 300 && std::abs(d) < std::abs(best)) {
                best = d;
                which = s;
            }
        }
        if (best == 1e9) {
            std::printf("banner at %.1f ms: no sound\n", frame);
            continue;
        }
        const std::string name = Name(rec, which);
        std::printf("banner at %.1f ms: %s %+.2f ms\n", frame, name.empty() ? "?" : name.c_str(),
                    best);
        delays[name.empty() ? "?" : name].push_back(best);
    }
    for (const auto& [name, values] : delays) {
        std::printf("%s: %zu, median %.2f ms, p99 %.2f ms, min %.2f, max %.2f\n", name.c_str(),
                    values.size(), Percentile(values, 0.5), Percentile(values, 0.99),
                    *std::min_element(values.begin(), values.end()),
                    *std::max_element(values.begin(), values.end()));
    }
    return 0;
}
