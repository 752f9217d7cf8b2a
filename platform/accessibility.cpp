#include "platform/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>

#include "platform/form_widget.h"

namespace platform::detail {

namespace {

// A label as assistive technology sees it: its spoken name, and a role that tells a
// screen reader how to present it. A notice is a notification, which a screen reader
// reads out as soon as it shows; a status is a status bar, which it reads on request.
class LabelAccessible : public QAccessibleWidget {
public:
    explicit LabelAccessible(LabelWidget* label)
        : QAccessibleWidget(label, QAccessible::StaticText), m_label(label) {}

    QAccessible::Role role() const override {
        switch (m_label->announce) {
            case Announce::WhenShown:
                return QAccessible::Notification;
            case Announce::Changes:
                return QAccessible::StatusBar;
            case Announce::Never:
                break;
        }
        return QAccessible::StaticText;
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return m_label->spoken;
        if (t == QAccessible::Description) return m_label->description;
        return QAccessibleWidget::text(t);
    }

private:
    LabelWidget* m_label;
};

// The client area of a window, apart from the window itself: the window keeps its
// caption as its name, and the area where the game draws and takes presses (the pitch)
// is an element of its own, beneath the controls.
class ClientAccessible : public QAccessibleInterface {
public:
    explicit ClientAccessible(FormWidget* form) : m_form(form) {}

    bool isValid() const override { return m_form; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_form ? m_form->windowHandle() : nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(m_form.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        return m_form && t == QAccessible::Name ? m_form->clientName : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!m_form) return {};
        return QRect(m_form->mapToGlobal(QPoint(0, 0)), m_form->size());
    }
    QAccessible::Role role() const override { return QAccessible::Canvas; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = !m_form || !m_form->isVisible();
        return state;
    }

private:
    QPointer<FormWidget> m_form;
};

// A window whose client area, once named, comes first among its children.
class FormAccessible : public QAccessibleWidget {
public:
    explicit FormAccessible(FormWidget* form)
        : QAccessibleWidget(form, QAccessible::Window), m_form(form) {}

    ~FormAccessible() override {
        if (m_clientId) QAccessible::deleteAccessibleInterface(m_clientId);
    }

    int childCount() const override { return QAccessibleWidget::childCount() + (Named() ? 1 : 0); }

    QAccessibleInterface* child(int index) const override {
        if (!Named()) return QAccessibleWidget::child(index);
        if (index == 0) return Client();
        return QAccessibleWidget::child(index - 1);
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!Named()) return QAccessibleWidget::indexOfChild(child);
        if (child && child == Client()) return 0;
        const int index = QAccessibleWidget::indexOfChild(child);
        return index < 0 ? index : index + 1;
    }

    // A shown control covers the client area beneath it.
    QAccessibleInterface* childAt(int x, int y) const override {
        if (!Named()) return QAccessibleWidget::childAt(x, y);
        for (int i = 1; i < childCount(); ++i) {
            QAccessibleInterface* control = child(i);
            if (control && control->isValid() && !control->state().invisible &&
                control->rect().contains(x, y)) {
                return control;
            }
        }
        return Client()->rect().contains(x, y) ? Client() : nullptr;
    }

private:
    bool Named() const { return !m_form->clientName.isEmpty(); }

    QAccessibleInterface* Client() const {
        if (!m_clientId) {
            m_clientId = QAccessible::registerAccessibleInterface(new ClientAccessible(m_form));
        }
        return QAccessible::accessibleInterface(m_clientId);
    }

    FormWidget* m_form;
    mutable QAccessible::Id m_clientId = 0;
};

QAccessibleInterface* Factory(const QString&, QObject* object) {
    if (auto* label = dynamic_cast<LabelWidget*>(object)) return new LabelAccessible(label);
    if (auto* form = dynamic_cast<FormWidget*>(object)) return new FormAccessible(form);
    return nullptr;
}

}  // namespace

void InstallAccessibility() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(Factory);
}

void Notify(QWidget* widget, int type) {
    if (!QAccessible::isActive()) return;
    QAccessibleEvent event(widget, static_cast<QAccessible::Event>(type));
    QAccessible::updateAccessibility(&event);
}

}  // namespace platform::detail
