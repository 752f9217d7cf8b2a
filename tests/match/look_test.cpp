// What the match window looks like: its layout, the pixels of what it draws itself, at
// 1x and at a device-pixel ratio of 2, and captions that fit their controls.

#include <QColor>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QPalette>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "match/form1.h"
#include "match_support.h"
#include "state/module1.h"

namespace {

using platform::Rect;
using state::Module1;

bool SameRect(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

using MatchWindowLook = match_test::MatchTest;

TEST_F(MatchWindowLook, ControlsWhereTheLayoutPutsThem) {
    match::Form1& form = Form();
    EXPECT_EQ(form.Caption(), "Kickmoor");
    EXPECT_EQ(form.widget()->size(), QSize(240, 252));
    EXPECT_TRUE(SameRect(form.Shape1.Bounds(), Rect{96, 0, 41, 25}));
    EXPECT_EQ(form.Shape1.Kind(), platform::ShapeKind::Rectangle);
    EXPECT_TRUE(SameRect(form.Shape2.Bounds(), Rect{112, 240, 5, 5}));
    EXPECT_EQ(form.Shape2.Kind(), platform::ShapeKind::Circle);
    EXPECT_EQ(
        (std::vector<int>{form.Line1.X1(), form.Line1.Y1(), form.Line1.X2(), form.Line1.Y2()}),
        (std::vector<int>{0, 24, 240, 24}));
    EXPECT_EQ(
        (std::vector<int>{form.Line3.X1(), form.Line3.Y1(), form.Line3.X2(), form.Line3.Y2()}),
        (std::vector<int>{112, 26, 120, 26}));
    EXPECT_FALSE(form.Line2.Visible());

    struct Row {
        const char* name;
        platform::Control* control;
        Rect bounds;
        double points;
        platform::FontWeight weight;
        bool visible;
    };
    using platform::FontWeight;
    const Row rows[] = {
        {"lbl", &form.lbl, {4, 1, 86, 20}, 9.75, FontWeight::Bold, true},
        {"lbl2", &form.lbl2, {152, 0, 89, 15}, 8.25, FontWeight::Regular, true},
        {"lbl3", &form.lbl3, {152, 15, 89, 8}, 8.25, FontWeight::Regular, true},
        {"Label1", &form.Label1, {8, 104, 225, 25}, 14.25, FontWeight::Bold, false},
        {"Command1", &form.Command1, {184, 232, 49, 17}, 8.25, FontWeight::Regular, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(SameRect(row.control->Bounds(), row.bounds));
        // Sizes are whole pixels at 96 per inch: 8.25 pt is 11 px, 9.75 pt 13 px, 14.25 pt 19 px.
        EXPECT_NEAR(row.control->GetFont().points, row.points, 0.5);
        EXPECT_EQ(row.control->GetFont().weight, row.weight);
        EXPECT_EQ(row.control->Visible(), row.visible);
    }
    EXPECT_EQ(form.lbl.Caption(), "0:0 (0:0)");
    EXPECT_EQ(form.lbl2.Caption(), "");
    EXPECT_EQ(form.lbl3.Caption(), "* * * * *");
    EXPECT_EQ(form.Label1.Caption(), "G O A L ! ! !");
    EXPECT_EQ(form.Command1.Caption(), "Skip");
    EXPECT_TRUE(form.lbl.Transparent());
    EXPECT_TRUE(form.lbl2.Transparent());
    EXPECT_TRUE(form.lbl3.Transparent());
    EXPECT_FALSE(form.Label1.Transparent());
    EXPECT_EQ(form.Label1.BackColor(), (platform::Rgb{224, 224, 224}));
    EXPECT_EQ(form.Label1.ForeColor(), platform::kRed);
    for (const platform::Timer* timer : {&form.Timer1, &form.Timer2, &form.Timer3}) {
        EXPECT_FALSE(timer->Enabled());
    }
    EXPECT_EQ(form.Timer1.Interval(), 1500);
    EXPECT_EQ(form.Timer2.Interval(), 500);
    EXPECT_EQ(form.Timer3.Interval(), 500);
}

// The window as the player sees it at the opening of the third turn, after a goal of
// the player's and a catch of the computer's.
class Screenshot : public match_test::MatchTest {
protected:
    void SetUp() override {
        MatchTest::SetUp();
        Module1.TeamName[1] = "Honduras";
        Module1.SideBonus = {3, 0};
        ShowForMatch();
        match::Form1& form = Form();
        match_test::PlaceBallCentre(form, 105, 30);
        rt.ScriptRandom(match_test::OnAim(7));
        form.Shoot(105, 23);
        rt.ScriptRandom(match_test::SpotAtRest());
        rt.Advance(1500);
        rt.ScriptRandom(match_test::Join({match_test::FloatFor(5, 15)}, match_test::OnAim(220)));
        rt.Advance(500);
        rt.ScriptRandom({match_test::FloatFor(142, 225), match_test::FloatFor(22, 51)});
        rt.Advance(1500);
    }

    QImage Render(qreal ratio) {
        QWidget* widget = Form().widget();
        QImage image(widget->size() * ratio, QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::magenta);
        widget->render(&image);
        return image;
    }
};

// The pixels of a 1-pixel outline of a w x h box at (left, top), in client pixels.
std::vector<QPoint> RectangleOutline(int left, int top, int w, int h) {
    std::vector<QPoint> points;
    for (int x = left; x < left + w; ++x) {
        points.push_back({x, top});
        points.push_back({x, top + h - 1});
    }
    for (int y = top; y < top + h; ++y) {
        points.push_back({left, y});
        points.push_back({left + w - 1, y});
    }
    return points;
}

TEST_F(Screenshot, DrawnElementsSitWhereTheLayoutSaysAtBothScales) {
    match::Form1& form = Form();
    ASSERT_EQ(form.lbl.Caption(), "1:0 (1:1)");
    ASSERT_EQ(form.lbl2.Caption(), "Honduras");
    ASSERT_EQ(form.lbl3.Caption(), " * * *");
    ASSERT_FALSE(form.Line2.Visible());
    const QImage one = Render(1);
    const QImage two = Render(2);
    ASSERT_EQ(one.size(), QSize(240, 252));
    ASSERT_EQ(two.size(), QSize(480, 504));
    const QRgb ink = form.widget()->palette().color(QPalette::WindowText).rgb();
    const QRgb paper = form.widget()->palette().color(QPalette::Window).rgb();
    ASSERT_NE(ink, paper);

    auto expectInk = [&](const std::vector<QPoint>& points, const char* what) {
        for (const QPoint& p : points) {
            SCOPED_TRACE(testing::Message() << what << " at " << p.x() << ", " << p.y());
            EXPECT_EQ(one.pixel(p), ink);
        }
    };
    // The goal frame: x 96..136, y 0..24; inside it the pitch shows.
    expectInk(RectangleOutline(96, 0, 41, 25), "goal frame");
    EXPECT_EQ(one.pixel(116, 12), paper);
    EXPECT_EQ(one.pixel(95, 12), paper);
    EXPECT_EQ(one.pixel(137, 12), paper);
    // The goal line across the whole pitch.
    std::vector<QPoint> goalLine;
    for (int x = 0; x < 240; ++x) goalLine.push_back({x, 24});
    expectInk(goalLine, "goal line");
    EXPECT_EQ(one.pixel(50, 23), paper);
    EXPECT_EQ(one.pixel(50, 25), paper);
    // The keeper, two rows below the goal line.
    std::vector<QPoint> keeper;
    for (int x = 112; x <= 120; ++x) keeper.push_back({x, 26});
    expectInk(keeper, "keeper");
    EXPECT_EQ(one.pixel(111, 26), paper);
    EXPECT_EQ(one.pixel(121, 26), paper);
    EXPECT_EQ(one.pixel(116, 27), paper);
    // The ball: a 5 x 5 circle outline at its left and top, open in the middle, with
    // the corners of its box left out.
    const int left = form.Shape2.Left();
    const int top = form.Shape2.Top();
    ASSERT_EQ(left, 150);
    ASSERT_EQ(top, 220);
    const QRgb rim = QColor(form.Shape2.BorderColor().r, form.Shape2.BorderColor().g,
                            form.Shape2.BorderColor().b)
                         .rgb();
    const char* const ball[] = {".###.", "#...#", "#...#", "#...#", ".###."};
    for (int j = 0; j < 5; ++j) {
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(testing::Message() << "ball pixel " << i << ", " << j);
            EXPECT_EQ(one.pixel(left + i, top + j), ball[j][i] == '#' ? rim : paper);
        }
    }
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(one.pixel(left - 1, top + k), paper);
        EXPECT_EQ(one.pixel(left + 5, top + k), paper);
        EXPECT_EQ(one.pixel(left + k, top - 1), paper);
        EXPECT_EQ(one.pixel(left + k, top + 5), paper);
    }

    // At ratio 2 each of those pixels is a 2 x 2 block of the same colour.
    const QRect regions[] = {QRect(90, 0, 52, 30), QRect(0, 22, 240, 6),
                             QRect(left - 2, top - 2, 9, 9)};
    for (const QRect& region : regions) {
        for (int y = region.top(); y <= region.bottom(); ++y) {
            for (int x = region.left(); x <= region.right(); ++x) {
                SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
                const QRgb expected = one.pixel(x, y);
                for (int dy = 0; dy < 2; ++dy) {
                    for (int dx = 0; dx < 2; ++dx) {
                        ASSERT_EQ(two.pixel(2 * x + dx, 2 * y + dy), expected);
                    }
                }
            }
        }
    }

    // KICKMOOR_SCREENSHOTS names a folder to keep the pictures in, for the docs.
    if (const char* folder = std::getenv("KICKMOOR_SCREENSHOTS")) {
        QDir().mkpath(folder);
        EXPECT_TRUE(one.save(QString(folder) + "/match.png"));
        EXPECT_TRUE(two.save(QString(folder) + "/match@2x.png"));
    }
}

TEST_F(MatchWindowLook, EveryCaptionFitsItsControl) {
    match::Form1& form = Form();
    struct Row {
        const char* name;
        platform::Control* control;
        std::vector<std::string> captions;
    };
    // The widest texts each control shows: long score lines of a "Game: To Win!" match,
    // the default, the widest and the computer teams' longest names, five stars, every
    // banner.
    const Row rows[] = {
        {"lbl",
         &form.lbl,
         {"0:0 (0:0)", "5:5 (5:5)", "8:8 (10:10)", "10:9 (12:12)", "25:24 (50:49)"}},
        {"lbl2", &form.lbl2, {"Honduras", "Enemy-12", "Ko-12", "WWWWWWWW", "ЖЖЖЖЖЖЖЖ"}},
        {"lbl3", &form.lbl3, {"* * * * *", " * * * * *"}},
        {"Label1", &form.Label1, {"G O A L ! ! !", "CATCH!", "m i s s !", "skip shoot"}},
        {"Command1", &form.Command1, {"Skip"}},
    };
    // A control shows only as much of itself as lies inside the window.
    const int windowWidth = form.widget()->width();
    for (const Row& row : rows) {
        const QWidget* widget = row.control->widget();
        const int room = std::min(widget->width(), windowWidth - widget->x());
        for (const std::string& caption : row.captions) {
            SCOPED_TRACE(testing::Message() << row.name << ": " << caption);
            if (auto* label = dynamic_cast<platform::Label*>(row.control)) {
                label->SetCaption(caption);
            }
            const QFontMetrics metrics(widget->font());
            EXPECT_LE(metrics.horizontalAdvance(QString::fromStdString(caption)), room);
        }
    }
}

}  // namespace
