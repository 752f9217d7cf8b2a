/*
 * Puts a storm run into words: the totals of its summary, one test failure for the first broken
 * invariant, and the trail of its last events. A Report mirrors its position into file-wide
 * variables, because a signal handler gets no object to ask. NextEvent has to come before
 * Describe, since the event number picks the slot of the trail. Fail only records, so the caller
 * must ask Failed and stop.
 */
#include "report.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

#include <algorithm>
#include <csignal>
#include <cstdio>

#include "storm.h"

namespace storm {

// The seed is left out, so the left side keeps its own; one failed run marks the whole sum as
// failed.
Summary& Summary::operator+=(const Summary& other) {
    events += other.events;
    episodes += other.episodes;
    matchesFinished += other.matchesFinished;
    singleMatches += other.singleMatches;
    toWinMatches += other.toWinMatches;
    tournamentsStarted += other.tournamentsStarted;
    tournamentsFinished += other.tournamentsFinished;
    closes += other.closes;
    closedAtNotice += other.closedAtNotice;
    turns += other.turns;
    skips += other.skips;
    nameEdits += other.nameEdits;
    presses += other.presses;
    waits += other.waits;
    keys += other.keys;
    lookAways += other.lookAways;
    matchEvents += other.matchEvents;
    virtualMs += other.virtualMs;
    failed = failed || other.failed;
    return *this;
}

// Tournament matches are finished minus single: 10 finished and 4 single give 6. Virtual time is
// cut to whole seconds, so 1999 ms reads as 1 s.
std::string Summary::Describe() const {
    return std::to_string(events) + " events (" + std::to_string(presses) + " presses, " +
           std::to_string(waits) + " waits, " + std::to_string(keys) + " keys, " +
           std::to_string(nameEdits) + " edits of the name, " + std::to_string(lookAways) +
           " looks away, " + std::to_string(closes) + " closes; " + std::to_string(matchEvents) +
           " during matches), " + std::to_string(episodes) + " episodes, " +
           std::to_string(matchesFinished) + " matches finished (" + std::to_string(singleMatches) +
           " single, " + std::to_string(matchesFinished - singleMatches) + " in tournaments, " +
           std::to_string(toWinMatches) + " to win), " + std::to_string(tournamentsFinished) +
           " of " + std::to_string(tournamentsStarted) + " tournaments finished, " +
           std::to_string(closedAtNotice) + " runs closed at the notice, " + std::to_string(turns) +
           " turns, " + std::to_string(skips) + " skips, " + std::to_string(virtualMs / 1000) +
           " s of virtual time";
}

namespace {

// Where the storm is, for the last word of a process that dies.
std::uint64_t g_seed = 0;
std::int64_t g_event = 0;
const std::string* g_what = nullptr;

void ReportWhereItDied() {
    char text[512];
    const int length = std::snprintf(
        text, sizeof text,
        "\nfault storm: the process stops at seed %llu, event %lld (%s)\n"
        "replay with: KICKMOOR_STORM_SEED=%llu KICKMOOR_STORM_EVENTS=%lld fault_storm "
        "--gtest_filter=FaultStorm.DISABLED_LongRun --gtest_also_run_disabled_tests\n",
        static_cast<unsigned long long>(g_seed), static_cast<long long>(g_event),
        g_what ? g_what->c_str() : "", static_cast<unsigned long long>(g_seed),
        static_cast<long long>(g_event));
    // snprintf returns the length the whole text would have, so a text of 600 characters is cut to
    // the 511 that fit before the closing zero.
    if (length > 0)
        std::fwrite(text, 1,
                    std::min<std::size_t>(static_cast<std::size_t>(length), sizeof text - 1),
                    stderr);
    std::fflush(stderr);
}

extern "C" void StormDies(int signal) {
    ReportWhereItDied();
    // With the default action back in place, the second raise ends the process by the same signal
    // instead of entering this handler again.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void ReportDeaths() {
    static bool installed = false;
    // Handlers belong to the process, so later Reports find them already installed.
    if (installed) return;
    installed = true;
    for (int signal : {SIGABRT, SIGSEGV, SIGFPE, SIGILL, SIGBUS}) std::signal(signal, StormDies);
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_death_callback(ReportWhereItDied);
#endif
}

}  // namespace

Report::Report(std::uint64_t seed) : m_seed(seed) {
    ReportDeaths();
    g_seed = seed;
    g_event = 0;
    g_what = &m_what;
}

Report::~Report() {
    // m_what dies with the Report; a crash after this prints an empty description instead of
    // reading it.
    g_what = nullptr;
}

void Report::NewEpisode() {
    m_episodeEvent = 0;
    ++m_episodes;
}

void Report::NextEvent() {
    ++m_event;
    ++m_episodeEvent;
    g_event = m_event;
}

void Report::Describe(std::string what) {
    m_what = std::move(what);
    // A ring of 16 slots: event 40 goes to slot 8 and replaces event 24. Text given to Add later
    // reaches m_what but not the trail.
    m_trail[static_cast<std::size_t>(m_event % kTrail)] = m_what;
}

void Report::Fail(const std::string& what) {
    if (m_failed) return;
    m_failed = true;
    ADD_FAILURE() << "fault storm, seed " << m_seed << ", event " << m_event << " (event "
                  << m_episodeEvent << " of episode " << m_episodes << ": " << m_what
                  << "): " << what;
}

void Report::PrintTrail() const {
    std::string trail;
    // At event 40 this gives 25, the oldest event still in the ring; at event 5 it gives 1, where
    // the count starts.
    const std::int64_t first = std::max<std::int64_t>(1, m_event - kTrail + 1);
    for (std::int64_t e = first; e <= m_event; ++e) {
        trail += "  event " + std::to_string(e) + ": " +
                 m_trail[static_cast<std::size_t>(e % kTrail)] + "\n";
    }
    std::fprintf(stderr,
                 "fault storm: the last events before the failure:\n%s"
                 "replay with: KICKMOOR_STORM_SEED=%llu KICKMOOR_STORM_EVENTS=%lld fault_storm "
                 "--gtest_filter=FaultStorm.DISABLED_LongRun --gtest_also_run_disabled_tests\n",
                 trail.c_str(), static_cast<unsigned long long>(m_seed),
                 static_cast<long long>(m_event));
}

}  // namespace storm
