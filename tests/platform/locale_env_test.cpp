/*
 * Checks how a UTF-8 character type is chosen from a set of locale variables without altering the
 * other categories. Each table row gives an environment and the locales installed; a lambda
 * answers the probes from that row, so the machine's own locales play no part. The returned change
 * is applied to a copy of the environment, which is compared with the expected one. A second check
 * resolves the other categories before and after, so their effective values must agree even where
 * the variables differ.
 */
#include "platform/locale_env.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using platform::locale_env::ChooseUtf8Ctype;
using platform::locale_env::Environment;
using platform::locale_env::Probe;

// LC_CTYPE is left out because it is the one category allowed to change.
const std::vector<std::string> kOthers = {
    "LC_COLLATE", "LC_MESSAGES", "LC_MONETARY",  "LC_NUMERIC",     "LC_TIME",          "LC_PAPER",
    "LC_NAME",    "LC_ADDRESS",  "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION"};

// Every category but the character type named by one value, as LC_ALL names them.
Environment Spread(const std::string& value, Environment more) {
    // A category already in the given map is overwritten, just as LC_ALL overrides it; LANG and
    // LC_CTYPE pass through untouched.
    for (const auto& name : kOthers) more[name] = value;
    return more;
}

// The C library's reading of one category.
std::string Effective(const Environment& env, const std::string& category) {
    // The first non-empty value wins: LC_ALL, then the category, then LANG. With LC_ALL empty and
    // LANG en_US.UTF-8, the result is en_US.UTF-8.
    for (const std::string& name : {std::string("LC_ALL"), category, std::string("LANG")}) {
        const auto found = env.find(name);
        if (found != env.end() && !found->second.empty()) return found->second;
    }
    return "C";
}

// The after map is the entire expected environment, so a variable left over or added by mistake
// fails the row. The last field is empty unless the environment must stay as given while the
// process still needs a UTF-8 character type.
struct Row {
    const char* name;
    Environment env;
    std::map<std::string, Probe> installed;  // anything else is not installed
    Environment after;
    std::string keepInProcess;
};

// A system with no locale but C.UTF-8, so any language named in a row using it is missing.
const std::map<std::string, Probe> kBare = {{"C.UTF-8", Probe::Utf8}};

// In the fr_FR row LC_ALL hides both LC_TIME and LANG. Removing it alone would bring en_GB.UTF-8
// back for times, so fr_FR is written into each other category, LC_TIME included, and LC_CTYPE
// becomes fr_FR.UTF-8.
TEST(StartupCharacterType, ChoosesUtf8KeepingLanguageAndFormats) {
    const std::vector<Row> rows = {
        {"nothing set", {}, kBare, {{"LC_CTYPE", "C.UTF-8"}}, ""},
        {"only the other spelling installed",
         {},
         {{"C.utf8", Probe::Utf8}},
         {{"LC_CTYPE", "C.utf8"}},
         ""},
        {"no UTF-8 locale installed: Qt's own warning stays", {}, {}, {}, ""},
        {"UTF-8 already",
         {{"LANG", "en_US.UTF-8"}},
         {{"en_US.UTF-8", Probe::Utf8}},
         {{"LANG", "en_US.UTF-8"}},
         ""},
        {"an empty LC_ALL is no LC_ALL",
         {{"LC_ALL", ""}, {"LANG", "en_US.UTF-8"}},
         {{"en_US.UTF-8", Probe::Utf8}},
         {{"LC_ALL", ""}, {"LANG", "en_US.UTF-8"}},
         ""},
        {"the same language in UTF-8",
         {{"LANG", "de_DE.ISO-8859-1"}},
         {{"de_DE.ISO-8859-1", Probe::Other},
          {"de_DE.UTF-8", Probe::Utf8},
          {"C.UTF-8", Probe::Utf8}},
         {{"LANG", "de_DE.ISO-8859-1"}, {"LC_CTYPE", "de_DE.UTF-8"}},
         ""},
        {"the language without its modifier",
         {{"LANG", "de_DE@euro"}},
         {{"de_DE@euro", Probe::Other}, {"de_DE.UTF-8", Probe::Utf8}},
         {{"LANG", "de_DE@euro"}, {"LC_CTYPE", "de_DE.UTF-8"}},
         ""},
        {"the language not installed in UTF-8",
         {{"LANG", "de_DE.ISO-8859-1"}},
         {{"de_DE.ISO-8859-1", Probe::Other}, {"C.UTF-8", Probe::Utf8}},
         {{"LANG", "de_DE.ISO-8859-1"}, {"LC_CTYPE", "C.UTF-8"}},
         ""},
        {"POSIX", {{"LANG", "POSIX"}}, kBare, {{"LANG", "POSIX"}, {"LC_CTYPE", "C.UTF-8"}}, ""},
        {"LC_ALL spread over the categories",
         {{"LC_ALL", "fr_FR"}, {"LC_TIME", "en_GB.UTF-8"}, {"LANG", "en_US.UTF-8"}},
         {{"fr_FR", Probe::Other},
          {"fr_FR.UTF-8", Probe::Utf8},
          {"en_GB.UTF-8", Probe::Utf8},
          {"en_US.UTF-8", Probe::Utf8},
          {"C.UTF-8", Probe::Utf8}},
         Spread("fr_FR", {{"LANG", "en_US.UTF-8"}, {"LC_CTYPE", "fr_FR.UTF-8"}}),
         ""},
        {"LC_ALL=C over a UTF-8 LC_CTYPE",
         {{"LC_ALL", "C"}, {"LC_CTYPE", "en_US.UTF-8"}},
         {{"en_US.UTF-8", Probe::Utf8}, {"C.UTF-8", Probe::Utf8}},
         Spread("C", {{"LC_CTYPE", "C.UTF-8"}}),
         ""},
        {"LC_ALL in UTF-8", {{"LC_ALL", "C.UTF-8"}}, kBare, {{"LC_ALL", "C.UTF-8"}}, ""},
        {"LC_CTYPE in UTF-8 alone",
         {{"LC_CTYPE", "C.UTF-8"}},
         kBare,
         {{"LC_CTYPE", "C.UTF-8"}},
         ""},
        // setlocale(LC_ALL, "") will fail: the environment stays as given, for Qt's own
        // locale reads it too, and the process keeps the UTF-8 character type chosen.
        {"LANG not installed",
         {{"LANG", "xx_XX.UTF-8"}},
         kBare,
         {{"LANG", "xx_XX.UTF-8"}},
         "C.UTF-8"},
        {"one category not installed",
         {{"LANG", "de_DE.ISO-8859-1"}, {"LC_TIME", "xx_XX"}},
         {{"de_DE.ISO-8859-1", Probe::Other},
          {"de_DE.UTF-8", Probe::Utf8},
          {"C.utf8", Probe::Utf8}},
         {{"LANG", "de_DE.ISO-8859-1"}, {"LC_TIME", "xx_XX"}},
         "C.utf8"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A name absent from the row is reported as missing, which differs from Other: installed,
        // but not UTF-8.
        const auto probe = [&](const std::string& name) {
            const auto found = row.installed.find(name);
            return found == row.installed.end() ? Probe::Missing : found->second;
        };
        const auto change = ChooseUtf8Ctype(row.env, probe);
        Environment after = row.env;
        // Removals go first, so a name that is both unset and set ends with its new value.
        for (const auto& name : change.unset) after.erase(name);
        for (const auto& [name, value] : change.set) after[name] = value;
        EXPECT_EQ(after, row.after);
        EXPECT_EQ(change.keepInProcess, row.keepInProcess);
        // Whatever changed, every category but the character type reads as before.
        for (const auto& category : kOthers) {
            // Compares meanings rather than variables: with LC_ALL=C at the start, LC_TIME reads C
            // through LC_ALL before and through its own entry after.
            EXPECT_EQ(Effective(after, category), Effective(row.env, category)) << category;
        }
    }
}

}  // namespace
