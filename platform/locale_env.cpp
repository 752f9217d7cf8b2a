#include "platform/locale_env.h"

#include <array>
#include <set>

namespace platform::locale_env {

namespace {

constexpr const char* kCtype = "LC_CTYPE";

// Every category but the character type, each read from its own variable.
constexpr std::array<const char*, 11> kOtherCategories = {
    "LC_COLLATE", "LC_MESSAGES", "LC_MONETARY",  "LC_NUMERIC",     "LC_TIME",          "LC_PAPER",
    "LC_NAME",    "LC_ADDRESS",  "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION"};

std::string Value(const Environment& env, const std::string& name) {
    const auto found = env.find(name);
    return found == env.end() ? std::string() : found->second;
}

// The locale the C library takes for a category: LC_ALL over the category's own
// variable over LANG, and the portable locale where none is given.
std::string Effective(const Environment& env, const std::string& category) {
    for (const std::string& name : {std::string("LC_ALL"), category, std::string("LANG")}) {
        std::string value = Value(env, name);
        if (!value.empty()) return value;
    }
    return "C";
}

// The C library has the portable locale built in, under both its names.
bool IsPortable(const std::string& name) {
    return name == "C" || name == "POSIX";
}

Probe Ask(const std::string& name, const std::function<Probe(const std::string&)>& probe) {
    return IsPortable(name) ? Probe::Other : probe(name);
}

// The names Qt itself would try, in its order, so that the game lands where Qt would
// have switched to: the same language and territory with UTF-8, then the portable
// locale with UTF-8 under both spellings the C library may have installed.
std::vector<std::string> Candidates(std::string ctype) {
    if (IsPortable(ctype)) ctype = "C";  // the C library reports POSIX as C
    if (const auto dot = ctype.find('.'); dot != std::string::npos) ctype.resize(dot);
    if (const auto at = ctype.find('@'); at != std::string::npos) ctype.resize(at);
    return {ctype + ".UTF-8", "C.UTF-8", "C.utf8"};
}

std::string FirstUtf8(const std::vector<std::string>& names,
                      const std::function<Probe(const std::string&)>& probe) {
    for (const auto& name : names) {
        if (Ask(name, probe) == Probe::Utf8) return name;
    }
    return {};
}

}  // namespace

const std::vector<std::string>& Variables() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all = {"LC_ALL", "LC_CTYPE", "LANG"};
        all.insert(all.end(), kOtherCategories.begin(), kOtherCategories.end());
        return all;
    }();
    return names;
}

Change ChooseUtf8Ctype(const Environment& env,
                       const std::function<Probe(const std::string&)>& probe) {
    Change change;
    std::set<std::string> named{Effective(env, kCtype)};
    for (const char* category : kOtherCategories) named.insert(Effective(env, category));
    for (const auto& name : named) {
        if (Ask(name, probe) != Probe::Missing) continue;
        // One locale the C library cannot load and setlocale(LC_ALL, "") changes
        // nothing at all, so whatever the environment says, Qt finds the character type
        // the process already has. Choosing it here, as Qt would from the portable
        // locale, leaves every category as Qt would have left it, and the environment,
        // which Qt's own locale reads too, as the player gave it.
        change.keepInProcess = FirstUtf8({"C.UTF-8", "C.utf8"}, probe);
        return change;
    }
    const std::string ctype = Effective(env, kCtype);
    if (Ask(ctype, probe) == Probe::Utf8) return change;
    const std::string chosen = FirstUtf8(Candidates(ctype), probe);
    if (chosen.empty()) return change;  // nothing better installed: Qt says so itself
    // LC_ALL would override the character type too; its value goes to each category in
    // its stead, so that the language and the formats stay the player's.
    const std::string all = Value(env, "LC_ALL");
    if (!all.empty()) {
        for (const char* category : kOtherCategories) change.set.emplace_back(category, all);
        change.unset.emplace_back("LC_ALL");
    }
    change.set.emplace_back(kCtype, chosen);
    return change;
}

}  // namespace platform::locale_env
