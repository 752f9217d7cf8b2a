#pragma once

// The character type the game starts with. Qt 6.8 insists on a UTF-8 character type
// and says so in four lines on every start where the environment gives none (a fresh
// root, a container, a service, LC_ALL=C); the game chooses one itself, before the
// toolkit starts, so that Qt finds UTF-8 and stays quiet. Plain decisions on the
// environment's values, so that they are checked without installed locales.

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace platform::locale_env {

// What the C library makes of a locale name.
enum class Probe {
    Missing,  // not installed: setlocale refuses it
    Utf8,     // installed, with UTF-8 characters
    Other,    // installed, with another character set
};

// The locale variables as the environment gives them; an empty value is no value, as
// the C library reads them.
using Environment = std::map<std::string, std::string>;

struct Change {
    std::vector<std::pair<std::string, std::string>> set;  // in this order
    std::vector<std::string> unset;
    // Where the environment names a locale that is not installed, setlocale(LC_ALL, "")
    // fails and leaves the process as it was: then the character type to leave selected
    // in the process itself, and the environment stays untouched.
    std::string keepInProcess;
    friend bool operator==(const Change&, const Change&) = default;
};

// Every variable of the environment that the decision reads.
const std::vector<std::string>& Variables();

// What to change so that setlocale(LC_ALL, "") gives a UTF-8 character type, changing
// nothing else the C library or Qt reads from the environment. Nothing where the
// character type is UTF-8 already, or where no UTF-8 locale is installed at all.
Change ChooseUtf8Ctype(const Environment& env,
                       const std::function<Probe(const std::string&)>& probe);

}  // namespace platform::locale_env
