#include "platform/speech.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>

#include "platform/accessibility.h"
#include "platform/form.h"
#include "platform/internal.h"
#include "platform/runtime.h"
#include "platform/timer.h"
#include "platform/virtual_runtime.h"

namespace platform {

namespace {

bool EndsSentence(const std::string& words) {
    if (words.empty()) return true;
    const char last = words.back();
    return last == '.' || last == '!' || last == '?' || last == ';' || last == ':';
}

// The window of the words waiting; a window destroyed meanwhile is told of nowhere.
QPointer<QWidget>& PendingWindow() {
    static QPointer<QWidget> window;
    return window;
}

// A window just shown is told its news once the desktop has made it active: a screen
// reader speaks a window that becomes active and its focused control, cutting short
// whatever it was saying, and the news must come after that, not be cut by it.
class AfterActivation : public QObject {
public:
    AfterActivation(QWidget* window, QString words, bool assertive)
        : QObject(window), m_window(window), m_words(std::move(words)), m_assertive(assertive) {
        window->installEventFilter(this);
        QTimer::singleShot(kLongestWaitMs, this, [this] { Tell(); });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate) {
            // After the focus has come to the window's control, which the toolkit gives
            // once the activation has been handled.
            QTimer::singleShot(0, this, [this] { Tell(); });
        }
        return false;
    }

private:
    static constexpr int kLongestWaitMs = 1500;

    void Tell() {
        if (m_told) return;
        m_told = true;
        m_window->removeEventFilter(this);
        detail::Announce(m_window, m_words, m_assertive);
        deleteLater();
    }

    QWidget* m_window;
    QString m_words;
    bool m_assertive;
    bool m_told = false;
};

void Tell() {
    auto& s = detail::S();
    const SaidRecord said = std::move(s.pendingSay);
    s.pendingSay = {};
    s.sayPosted = false;
    if (said.words.empty()) return;
    if (s.isVirtual) s.said.push_back(said);
    QWidget* window = PendingWindow();
    if (!window) return;
    const QString words = detail::ToQt(said.words);
    if (!s.isVirtual && window->isVisible() && !window->isActiveWindow()) {
        new AfterActivation(window, words, said.assertive);
        return;
    }
    detail::Announce(window, words, said.assertive);
}

}  // namespace

std::string SpokenWords(const std::string& text) {
    // Orca names these from its default level up; other readers name fewer.
    static constexpr std::string_view kNamed = "\"()-_:;<>[]\\|`~{}#$%&*+/=@^";
    // Quotes, dashes and angle quotes beyond ASCII, as UTF-8.
    static constexpr std::string_view kNamedWide[] = {
        "\u2013", "\u2014", "\u2018", "\u201A", "\u201C", "\u201D", "\u201E", "\u00AB", "\u00BB",
    };
    std::string spoken;
    spoken.reserve(text.size());
    auto space = [&spoken] {
        if (!spoken.empty() && spoken.back() != ' ') spoken += ' ';
    };
    for (std::size_t i = 0; i < text.size();) {
        const std::string_view rest = std::string_view(text).substr(i);
        const auto wide = std::find_if(std::begin(kNamedWide), std::end(kNamedWide),
                                       [rest](std::string_view w) { return rest.starts_with(w); });
        if (wide != std::end(kNamedWide)) {
            space();
            i += wide->size();
            continue;
        }
        const char c = text[i++];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' ||
            kNamed.find(c) != std::string_view::npos) {
            space();
        } else {
            spoken += c;
        }
    }
    if (!spoken.empty() && spoken.back() == ' ') spoken.pop_back();
    return spoken;
}

void Say(const Form& window, const std::string& words, Urgency urgency) {
    if (words.empty() || Runtime::Ended()) return;
    auto& s = detail::S();
    SaidRecord& pending = s.pendingSay;
    if (!s.sayPosted) {
        pending = SaidRecord{{}, window.Caption(), false};
        PendingWindow() = window.widget();
    } else {
        pending.words += EndsSentence(pending.words) ? " " : ". ";
    }
    pending.words += words;
    pending.assertive = pending.assertive || urgency == Urgency::Assertive;
    if (s.sayPosted) return;
    s.sayPosted = true;
    Runtime::Post(Tell);
}

struct QuietSay::Impl {
    Impl(Form& window, std::int32_t quietMs) : form(window), timer(window, quietMs) {}
    Form& form;
    Timer timer;
    std::string words;
};

QuietSay::QuietSay(Form& window, std::int32_t quietMs)
    : m_impl(std::make_unique<Impl>(window, quietMs)) {
    m_impl->timer.OnTimer([this] {
        m_impl->timer.SetEnabled(false);
        Say(m_impl->form, m_impl->words);
        m_impl->words.clear();
    });
}

QuietSay::~QuietSay() = default;

void QuietSay::Set(const std::string& words) {
    m_impl->words = words;
    // Enabling again restarts the count: the quiet time runs from the last change.
    m_impl->timer.SetEnabled(false);
    m_impl->timer.SetEnabled(true);
}

void QuietSay::Cancel() {
    m_impl->timer.SetEnabled(false);
    m_impl->words.clear();
}

bool QuietSay::Waiting() const {
    return m_impl->timer.Enabled();
}

}  // namespace platform
