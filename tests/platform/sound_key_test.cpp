// M turns sound off and on in every window, confirmed by a short sound and told to a
// screen reader; in the name box it is Ctrl+M, since a name may hold an M.

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/form.h"
#include "platform/runtime.h"
#include "platform/sound.h"
#include "platform/virtual_runtime.h"

namespace {

using namespace platform;

struct Panel : Form {
    Panel() : Form("Panel", 200, 120) {}
    Button button{*this, Rect{0, 30, 60, 20}, "Go"};
    TextBox name{*this, Rect{0, 90, 113, 17}, "Hond", 8};
};

class SoundKey : public ::testing::Test {
protected:
    // Each test starts with the panel shown and the work this queued already flushed, so a later
    // Flush() follows only the test's own keys.
    void SetUp() override {
        panel.Show();
        rt.Flush();
    }
    // The sound setting is reached through free functions, not the fixture, and
    // HeldDownTogglesOnce ends with it off; without this the next test would start muted.
    void TearDown() override { SetSoundOn(true); }

    // Reduces the records to their sounds, in order, so one comparison catches a missing, extra or
    // misplaced sound.
    std::vector<Sound> Heard() const {
        std::vector<Sound> sounds;
        for (const SoundRecord& record : rt.Sounds()) sounds.push_back(record.sound);
        return sounds;
    }

    // Declared before the panel, so it is constructed first and destroyed last.
    VirtualRuntime rt;
    Panel panel;
};

TEST_F(SoundKey, MTogglesWithAConfirmationAndWords) {
    QTest::keyClick(panel.button.widget(), Qt::Key_M);
    rt.Flush();
    EXPECT_FALSE(SoundIsOn());
    // Requested while sound is off, so it must leave no record in the exact list compared below.
    PlaySound(Sound::Goal);
    QTest::keyClick(panel.button.widget(), Qt::Key_M);
    rt.Flush();
    EXPECT_TRUE(SoundIsOn());
    // Off is the last sound heard, on the first; nothing between.
    EXPECT_EQ(Heard(), (std::vector<Sound>{Sound::SoundOff, Sound::SoundOn}));
    // Stops the test here on a wrong count, since the lines below index both entries.
    ASSERT_EQ(rt.Said().size(), 2u);
    EXPECT_EQ(rt.Said()[0].words, "Sound off");
    EXPECT_EQ(rt.Said()[1].words, "Sound on");
    EXPECT_EQ(rt.Said()[0].window, "Panel");
}

TEST_F(SoundKey, WhichKeysToggle) {
    struct Row {
        const char* name;
        bool inNameBox;
        Qt::KeyboardModifiers modifiers;
        bool toggles;
        // Checked on the button rows too, where the name must stay untouched.
        std::string nameAfter;
    };
    const Row rows[] = {
        {"M on a button", false, Qt::NoModifier, true, "Hond"},
        {"Shift+M on a button", false, Qt::ShiftModifier, true, "Hond"},
        {"Ctrl+M on a button", false, Qt::ControlModifier, false, "Hond"},
        {"Alt+M on a button", false, Qt::AltModifier, false, "Hond"},
        {"M in the name box is a letter", true, Qt::NoModifier, false, "Hondm"},
        {"Ctrl+M in the name box", true, Qt::ControlModifier, true, "Hond"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A toggling row leaves sound off; starting each from on makes the expected state simply
        // !toggles.
        SetSoundOn(true);
        rt.ClearSounds();
        panel.name.SetText("Hond");
        auto* edit = static_cast<QLineEdit*>(panel.name.widget());
        // Puts the cursor at the end with nothing selected, so a typed m gives "Hondm".
        edit->end(false);
        QWidget* target = row.inNameBox ? edit : panel.button.widget();
        target->setFocus();
        QTest::keyClick(target, Qt::Key_M, row.modifiers);
        rt.Flush();
        EXPECT_EQ(SoundIsOn(), !row.toggles);
        EXPECT_EQ(rt.Sounds().size(), row.toggles ? 1u : 0u);
        EXPECT_EQ(panel.name.Text(), row.nameAfter);
    }
}

TEST_F(SoundKey, HeldDownTogglesOnce) {
    QTest::keyPress(panel.button.widget(), Qt::Key_M);
    for (int i = 0; i < 3; ++i) {
        // The final true marks the event as auto-repeat. If repeats counted, one press and three
        // repeats would toggle four times and leave sound on.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_M, Qt::NoModifier, QStringLiteral("m"), true);
        QApplication::sendEvent(panel.button.widget(), &repeat);
    }
    QTest::keyRelease(panel.button.widget(), Qt::Key_M);
    rt.Flush();
    EXPECT_FALSE(SoundIsOn());
    EXPECT_EQ(Heard(), std::vector<Sound>{Sound::SoundOff});
}

}  // namespace
