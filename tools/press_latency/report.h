// press_latency's figures: key=value lines for each program timed, and the raw samples.

#pragma once

#include <string>
#include <vector>

#include "run.h"

namespace press_latency {

double Median(std::vector<double> v);
// The nearest-rank percentile: the smallest value with at least p of the values at or
// below it.
double Percentile(std::vector<double> v, double p);
std::vector<double> Times(const Target& target);

void Report(const Target& target);
// The ratio of the game's median to each anchor's, and the matches played.
void ReportRatios(const Measured& measured);
// Every timed event: who, ms, upper bound ms, reports.
void WriteSamples(const std::string& path, const Measured& measured);

}  // namespace press_latency
