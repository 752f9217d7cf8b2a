/*
 * Drives the label, button, check box and text box wrappers through real Qt widgets and compares
 * what the wrapper reports with what the widget holds. Each test declares a VirtualRuntime before
 * its Panel, so the runtime is destroyed last. Tests that send mouse input first show the panel
 * and flush the runtime. Handlers record into locals captured by reference, which are read
 * straight after the input, so a handler that ran late would fail the check.
 */
#include "platform/controls.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/form.h"
#include "platform/runtime.h"
#include "platform/virtual_runtime.h"

namespace {

using namespace platform;

// The text box starts with eight letters, exactly its limit, so the next typed character must be
// refused.
struct Panel : Form {
    Panel() : Form("Panel", 200, 120) {}
    Label label{*this, Rect{0, 0, 100, 20}, "<b>A</b>"};
    Button button{*this, Rect{0, 30, 60, 20}, "Go"};
    CheckBox check{*this, Rect{0, 60, 100, 20}, "Invert order"};
    TextBox name{*this, Rect{0, 90, 113, 17}, "Honduras", 8};
};

TEST(Controls, TextIsShownAsPlainText) {
    VirtualRuntime rt;
    Panel panel;
    auto* label = static_cast<QLabel*>(panel.label.widget());
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text().toStdString(), "<b>A</b>");
    // QPushButton takes a single ampersand as a shortcut mark, so the widget must hold it doubled
    // to display one.
    panel.button.SetCaption("R&D");
    EXPECT_EQ(static_cast<QPushButton*>(panel.button.widget())->text().toStdString(), "R&&D");
    // The caption reads back with its CR LF intact, while the widget gets a bare line feed.
    panel.label.SetCaption("line 1\r\nline 2");
    EXPECT_EQ(panel.label.Caption(), "line 1\r\nline 2");
    EXPECT_EQ(label->text().toStdString(), "line 1\nline 2");
}

TEST(Controls, ButtonPressRunsClickBeforeReturning) {
    VirtualRuntime rt;
    Panel panel;
    int clicks = 0;
    panel.button.OnClick([&] { ++clicks; });
    // This press comes before the panel is shown, so the handler must not depend on visibility.
    panel.button.Press();
    EXPECT_EQ(clicks, 1);
    panel.Show();
    rt.Flush();
    QTest::mouseClick(panel.button.widget(), Qt::LeftButton);
    EXPECT_EQ(clicks, 2);
    static_cast<QPushButton*>(panel.button.widget())->click();  // as a screen reader does
    EXPECT_EQ(clicks, 3);
}

TEST(Controls, CheckBoxClickRunsAfterEveryChangeWhoeverMadeIt) {
    VirtualRuntime rt;
    Panel panel;
    panel.Show();
    rt.Flush();
    std::vector<std::int32_t> seen;
    // The handler reads the value itself, so the new state must already be in place when it runs:
    // the mouse sets 1, SetValue 0 and the space bar 1.
    panel.check.OnClick([&] { seen.push_back(panel.check.Value()); });
    QTest::mouseClick(panel.check.widget(), Qt::LeftButton);
    panel.check.SetValue(0);
    panel.check.widget()->setFocus();
    QTest::keyClick(panel.check.widget(), Qt::Key_Space);
    EXPECT_EQ(seen, (std::vector<std::int32_t>{1, 0, 1}));
}

TEST(Controls, LabelTakesPressesWithItsOwnCoordinates) {
    VirtualRuntime rt;
    Panel panel;
    panel.Show();
    rt.Flush();
    MouseDown got;
    int presses = 0, clicks = 0;
    panel.label.OnMouseDown([&](const MouseDown& d) {
        got = d;
        ++presses;
    });
    panel.label.OnClick([&] { ++clicks; });
    int formPresses = 0;
    // Counts presses that leak through to the form; a press on the label must stay with the label.
    panel.OnMouseDown([&](const MouseDown&) { ++formPresses; });
    // A right press reaches the mouse-down handler but is no click; only the left press further
    // down raises the click count.
    QTest::mouseClick(panel.label.widget(), Qt::RightButton, Qt::ShiftModifier, QPoint(5, 3));
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(got.button, MouseButton::Right);
    EXPECT_EQ(got.modifiers, kShift);
    EXPECT_FLOAT_EQ(got.x, 5.0f);
    EXPECT_FLOAT_EQ(got.y, 3.0f);
    QTest::mouseClick(panel.label.widget(), Qt::LeftButton, {}, QPoint(5, 3));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(formPresses, 0);
}

TEST(Controls, NameBoxHoldsAtMostEightCharactersTypedOrPasted) {
    VirtualRuntime rt;
    Panel panel;
    panel.Show();
    rt.Flush();
    auto* edit = static_cast<QLineEdit*>(panel.name.widget());
    edit->setFocus();
    edit->end(false);
    QTest::keyClicks(edit, "X");
    EXPECT_EQ(panel.name.Text(), "Honduras");

    struct Row {
        const char* name;
        std::string start;
        std::string pasted;
        std::string expected;
    };
    // One code point, but four bytes in UTF-8 and two units in QString, so a limit counted in
    // either would cut too early.
    const std::string smile = "\xF0\x9F\x98\x80";  // outside the basic plane
    const Row rows[] = {
        {"long paste is cut", "", "ABCDEFGHIJKL", "ABCDEFGH"},
        {"paste fills up", "Ab", "cdefghijk", "Abcdefgh"},
        {"astral counts as one", "", smile + smile + "abcdefgh", smile + smile + "abcdef"},
        {"astral never cut in two", "abcdefg", smile + smile, "abcdefg" + smile},
        {"cyrillic", "", "Тестовая команда", "Тестовая"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        panel.name.SetText(row.start);
        // Puts the cursor at the end with nothing selected, so the paste appends: "Ab" leaves room
        // for six, and "cdefghijk" gives "cdefgh".
        edit->end(false);
        QApplication::clipboard()->setText(QString::fromStdString(row.pasted));
        edit->paste();
        EXPECT_EQ(panel.name.Text(), row.expected);
    }
    // Text set by the program is cut to the same limit as typed or pasted text.
    panel.name.SetText("ABCDEFGHIJ");
    EXPECT_EQ(panel.name.Text(), "ABCDEFGH");
}

}  // namespace
