#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class Form;

// How a screen reader should treat words said to it.
enum class Urgency {
    // Said once what is being said now has been said.
    Polite,
    // Said at once, cutting short what is being said.
    Assertive,
};

// The words as a screen reader should say them: a symbol that screen readers name at
// their usual punctuation level ("dash", "colon", "semi", "star", ...) becomes a space, so
// that "Enemy-11" is said "Enemy 11". Sentence marks (. , ! ?) and apostrophes stay, as
// they are paused at, not named.
std::string SpokenWords(const std::string& text);

// Tells a screen reader these words, as news from `window`, once the handler now
// running has returned: after the notices the toolkit tells of itself (a banner shown,
// a status changed). Everything said during one handler is told as one announcement,
// in the order said, because a screen reader that cuts one notice short with the next
// would otherwise drop all but the last. Nothing is sent while no assistive technology
// listens. Nothing the player sees changes.
void Say(const Form& window, const std::string& words, Urgency urgency = Urgency::Polite);

// Says the last words it was given once none came for a while: a held key moving the
// aim speaks where it stopped, not every step on the way.
class QuietSay {
public:
    QuietSay(Form& window, std::int32_t quietMs);
    ~QuietSay();
    QuietSay(const QuietSay&) = delete;
    QuietSay& operator=(const QuietSay&) = delete;

    // Replaces the words waiting, and waits the whole quiet time again.
    void Set(const std::string& words);
    // Drops the words waiting, if any.
    void Cancel();
    bool Waiting() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace platform
