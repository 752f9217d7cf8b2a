/*
 * Opens the launch notice, main menu and setup window as real widgets and checks what a player
 * meets there: title, size, window kind, Tab order and whether captions fit. A Road walks through
 * the windows in the order a player would, since the menu opens from the notice and the setup
 * window from the menu. The fit checks take a control's text and the room its style leaves, then
 * compare both using the widget's own font. They are repeated after names and choices change,
 * because a caption that fits at first may outgrow its control later.
 */
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/menu_road.h"

namespace {

using support::Road;

TEST(Windows, HaveTheirCaptionClientSizeAndKind) {
    Road road;
    road.Launch();
    road.SingleMatch(0.0f);
    struct Row {
        // A reference to the common base lets one loop check three different windows without
        // copying them.
        platform::Form& form;
        std::string caption;
        QSize size;
        Qt::WindowType type;
    };
    const Row rows[] = {
        {road.notice, "Pocket PC portable", QSize(495, 217), Qt::Tool},
        {road.menu, "Kickmoor - Main", QSize(232, 258), Qt::Window},
        {road.setup, "Kickmoor - match", QSize(191, 171), Qt::Window},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.caption);
        EXPECT_EQ(row.form.Caption(), row.caption);
        EXPECT_EQ(row.form.widget()->size(), row.size);
        EXPECT_EQ(row.form.widget()->windowType(), row.type);
    }
}

// The focus when the window opens, then where each Tab takes it, once round.
std::vector<QWidget*> FocusRound(platform::Form& form, std::size_t stops) {
    // Qt reports no focus widget until one of the program's windows is active, and the key clicks
    // below need a widget to go to.
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.widget()));
    // The opening focus is recorded before any Tab, so the result has stops + 1 entries. Two stops
    // on the notice give button, text, button; the repeated first entry shows that the round
    // closes.
    std::vector<QWidget*> seen{QApplication::focusWidget()};
    for (std::size_t i = 0; i < stops; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        seen.push_back(QApplication::focusWidget());
    }
    return seen;
}

TEST(Windows, FocusStartsOnTheFirstStopAndTabFollowsTheOrder) {
    Road road;
    platform::Runtime::Dispatch([&] { road.notice.Show(); });
    {
        SCOPED_TRACE("launch notice");
        auto& f = road.notice;
        EXPECT_EQ(FocusRound(f, 2), (std::vector<QWidget*>{f.Command1.widget(), f.Text1.widget(),
                                                           f.Command1.widget()}));
    }
    Road::Click(road.notice.Command1);
    {
        SCOPED_TRACE("main menu");
        auto& f = road.menu;
        EXPECT_EQ(FocusRound(f, 3),
                  (std::vector<QWidget*>{f.Command1.widget(), f.Text1.widget(), f.Command3.widget(),
                                         f.Command1.widget()}));
    }
    road.SingleMatch(0.0f);
    {
        SCOPED_TRACE("setup window");
        auto& f = road.setup;
        EXPECT_EQ(FocusRound(f, 6), (std::vector<QWidget*>{f.Command1.widget(), f.Command2.widget(),
                                                           f.Command3.widget(), f.Command4.widget(),
                                                           f.Command5.widget(), f.Check1.widget(),
                                                           f.Command1.widget()}));
    }
}

// The room a caption has inside its control, in pixels.
int RoomFor(const QWidget* widget) {
    const QStyle* style = widget->style();
    if (qobject_cast<const QCheckBox*>(widget)) {
        // The tick box and the gap after it take their width from the caption.
        return widget->width() - style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget) -
               style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, widget);
    }
    if (qobject_cast<const QPushButton*>(widget) || qobject_cast<const QLineEdit*>(widget)) {
        // The frame is taken off on both sides: a button 60 wide with a frame of 2 leaves 56.
        return widget->width() -
               2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, widget);
    }
    return widget->width();
}

QString CaptionOf(const QWidget* widget) {
    if (auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
    // QAbstractButton covers push buttons and check boxes alike. A widget of a kind not handled
    // here yields an empty text, which would pass the width check whatever its size, so a new kind
    // needs its own branch.
    if (auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
    if (auto* box = qobject_cast<const QLineEdit*>(widget)) return box->text();
    return {};
}

void ExpectCaptionsFit(const std::vector<const platform::Control*>& controls) {
    for (const platform::Control* control : controls) {
        const QWidget* widget = control->widget();
        const QString caption = CaptionOf(widget);
        SCOPED_TRACE(caption.toStdString());
        const QFontMetrics metrics(widget->font());
        // The caption is measured as a single line. That is why the notice's long text is not
        // passed in here; it has to be measured line by line.
        EXPECT_LE(metrics.horizontalAdvance(caption), RoomFor(widget));
        EXPECT_LE(metrics.height(), widget->height());
    }
}

TEST(Windows, EveryCaptionFitsItsControl) {
    Road road;
    platform::Runtime::Dispatch([&] { road.notice.Show(); });
    {
        SCOPED_TRACE("launch notice");
        ExpectCaptionsFit({&road.notice.Command1});
    }
    Road::Click(road.notice.Command1);
    const auto& m = road.menu;
    {
        SCOPED_TRACE("main menu");
        ExpectCaptionsFit({&m.Label1, &m.Label2, &m.Command1, &m.Command3, &m.Label3, &m.Label5});
    }
    // The widest names the box takes, on either side of the match line.
    road.TypeName("WWWWWWWW");
    {
        SCOPED_TRACE("main menu, the widest name");
        ExpectCaptionsFit({&m.Text1});
    }
    // The highest draw gives Enemy-12, a two-digit number, so the match line carries a long name
    // on both sides of the VS.
    road.SingleMatch(0.99999994f);
    const auto& s = road.setup;
    // The list holds pointers and captions are read at each check, so it stays usable after clicks
    // have changed the texts.
    const std::vector<const platform::Control*> setupControls{
        &s.Label1, &s.Label2, &s.Command2, &s.Command3, &s.Command4, &s.Command5,
        &s.Label4, &s.Check1, &s.Command1, &s.Label3,   &s.Label5};
    {
        SCOPED_TRACE("setup window, first opening");
        ExpectCaptionsFit(setupControls);
    }
    Road::Click(road.setup.Command5);
    Road::Click(road.setup.Check1);
    Road::Click(road.setup.Label3);
    {
        SCOPED_TRACE("setup window, every choice changed");
        ExpectCaptionsFit(setupControls);
    }
    // The name can be edited only in the main menu, so the road goes through a match and back
    // before typing the next one.
    Road::Click(road.setup.Command1);
    road.BackFromMatch();
    road.TypeName("ЮЮЮЮЮЮЮЮ");
    road.SingleMatch(0.99999994f);
    {
        SCOPED_TRACE("setup window, cyrillic name");
        ExpectCaptionsFit(setupControls);
    }
}

}  // namespace
