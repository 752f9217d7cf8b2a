#pragma once

// What the storm says of a run: where it is (seed, event, what the event was), the last
// events before a failure, the command that replays it, and a last word when the process
// dies of a crash or a sanitizer before the storm can speak.

#include <array>
#include <cstdint>
#include <string>

namespace storm {

class Report {
public:
    explicit Report(std::uint64_t seed);
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    void NewEpisode();
    void NextEvent();
    std::int64_t Event() const { return m_event; }
    std::int64_t Episodes() const { return m_episodes; }

    // What the event in hand is; it goes into the trail.
    void Describe(std::string what);
    // More of what the event turned out to do, after it was described.
    void Add(const std::string& more) { m_what += more; }
    // What is happening outside any event.
    void Set(std::string what) { m_what = std::move(what); }

    // The first broken invariant is a test failure naming the seed and the event; the
    // run stops there.
    void Fail(const std::string& what);
    bool Failed() const { return m_failed; }
    // The last events before the failure and the command that replays the run.
    void PrintTrail() const;

private:
    static constexpr std::int64_t kTrail = 16;

    std::uint64_t m_seed;
    std::int64_t m_event = 0;
    std::int64_t m_episodeEvent = 0;
    std::int64_t m_episodes = 0;
    std::string m_what;
    std::array<std::string, kTrail> m_trail;
    bool m_failed = false;
};

}  // namespace storm
