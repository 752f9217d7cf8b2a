#include "report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace press_latency {

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(v.size())));
    return v[std::max<std::size_t>(rank, 1) - 1];
}

std::vector<double> Times(const Target& target) {
    std::vector<double> ms;
    for (const Sample& s : target.samples) ms.push_back(s.ms);
    return ms;
}

void Report(const Target& target) {
    std::vector<double> ms;
    double boundGap = 0;
    std::int32_t firstReport = 0;
    std::int32_t lineAndBanner = 0;
    std::int32_t crossShown = 0;
    for (const Sample& s : target.samples) {
        ms.push_back(s.ms);
        boundGap = std::max(boundGap, s.boundMs - s.ms);
        if (s.reports == 1) ++firstReport;
        if (s.lineAndBanner) ++lineAndBanner;
        if (s.crossShown) ++crossShown;
    }
    const char* n = target.name.c_str();
    std::printf("%s_timed=%zu\n%s_not_taken=%d\n", n, ms.size(), n, target.discarded);
    std::printf("%s_median_ms=%.3f\n%s_p99_ms=%.3f\n", n, Median(ms), n, Percentile(ms, 0.99));
    std::printf("%s_min_ms=%.3f\n%s_max_ms=%.3f\n", n, *std::min_element(ms.begin(), ms.end()), n,
                *std::max_element(ms.begin(), ms.end()));
    // How often the first damage after the event was already the frame with the ball,
    // and the largest gap between a frame's report and its read-back.
    std::printf("%s_first_report=%d\n%s_readback_gap_max_ms=%.3f\n", n, firstReport, n, boundGap);
    // The bare widget draws neither the shot line nor the banner.
    if (target.name != "bare") std::printf("%s_line_and_banner=%d\n", n, lineAndBanner);
    // Timed frames in which some of the orange aim cross still showed.
    if (target.name == "game") std::printf("%s_cross_in_frame=%d\n", n, crossShown);
}

void ReportRatios(const Measured& measured) {
    const double game = Median(Times(measured.game));
    for (const Target& anchor : measured.anchors) {
        const double ratio = game / Median(Times(anchor));
        // The bare widget's ratio keeps its old key, which scripts read.
        if (anchor.name == "bare")
            std::printf("median_ratio=%.3f\n", ratio);
        else
            std::printf("median_ratio_%s=%.3f\n", anchor.name.c_str(), ratio);
    }
    std::printf("matches=%d\n", measured.matches);
}

void WriteSamples(const std::string& path, const Measured& measured) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) Fail(ExitCode::Usage, "cannot write " + path);
    std::fprintf(file, "who ms bound_ms reports\n");
    std::vector<const Target*> targets{&measured.game};
    for (const Target& anchor : measured.anchors) targets.push_back(&anchor);
    for (const Target* t : targets) {
        for (const Sample& s : t->samples)
            std::fprintf(file, "%s %.3f %.3f %d\n", t->name.c_str(), s.ms, s.boundMs, s.reports);
    }
    std::fclose(file);
}

}  // namespace press_latency
