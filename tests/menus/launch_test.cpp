#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/menu_road.h"

namespace {

using support::CloseBox;
using support::Road;

TEST(Launch, NoticeButtonOpensTheMenuAndTakesTheNoticeAway) {
    Road road;
    platform::Runtime::Dispatch([&] { road.notice.Show(); });
    EXPECT_TRUE(road.notice.Visible());
    EXPECT_FALSE(road.menu.Loaded());
    EXPECT_TRUE(road.log.empty());
    // No game data is touched before the button is pressed.
    EXPECT_FALSE(state::Module1.FiveShotsMode);

    Road::Click(road.notice.Command1);
    EXPECT_EQ(road.log, (std::vector<std::string>{"ShowMainMenu", "FillSchedule"}));
    EXPECT_FALSE(road.notice.Visible());
    EXPECT_FALSE(road.notice.Loaded());
    EXPECT_TRUE(road.menu.Visible());
    EXPECT_EQ(road.menu.Text1.Text(), "Honduras");
    EXPECT_EQ(road.menu.Label5.Caption(), "Your record rating: none");
    EXPECT_TRUE(state::Module1.FiveShotsMode);
    EXPECT_FALSE(road.rt.Ended());
}

TEST(Launch, ClosingTheNoticeAloneEndsTheProgramWithoutTheMenu) {
    Road road;
    platform::Runtime::Dispatch([&] { road.notice.Show(); });
    CloseBox(road.notice);
    EXPECT_TRUE(road.rt.Ended());
    EXPECT_FALSE(road.menu.Loaded());
    EXPECT_FALSE(road.menu.Visible());
    EXPECT_TRUE(road.log.empty());
}

TEST(Launch, NoticeTextIsFourParagraphsOfCrLfLines) {
    const std::string text(menus::kNoticeText);
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    auto count = [&](const std::string& piece) {
        std::size_t n = 0;
        for (std::size_t at = text.find(piece); at != std::string::npos;
             at = text.find(piece, at + 1))
            ++n;
        return n;
    };
    // No line feed without its return, no return without its line feed.
    EXPECT_EQ(count("\n"), count("\r\n"));
    EXPECT_EQ(count("\r"), count("\r\n"));
    std::vector<std::string> paragraphs;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t gap = text.find("\r\n\r\n", start);
        const std::size_t end = gap == std::string::npos ? text.size() : gap + 2;
        paragraphs.push_back(text.substr(start, end - start));
        start = gap == std::string::npos ? text.size() : gap + 4;
    }
    ASSERT_EQ(paragraphs.size(), 4u);
    // In order: the port and the game's two names, the folder, the rules file, the
    // improvements of the handheld version.
    EXPECT_NE(paragraphs[0].find("«Кикмур» (Kickmoor)"), std::string::npos);
    EXPECT_NE(paragraphs[0].find("Pocket PC"), std::string::npos);
    EXPECT_NE(paragraphs[1].find("папке PocketPC"), std::string::npos);
    EXPECT_NE(paragraphs[2].find(".html"), std::string::npos);
    EXPECT_NE(paragraphs[3].find("улучшений"), std::string::npos);
}

TEST(Launch, NoticeShowsItsTextWholeWithoutWrappingOrClipping) {
    Road road;
    platform::Runtime::Dispatch([&] { road.notice.Show(); });
    auto* box = static_cast<QLabel*>(road.notice.Text1.widget());
    std::string expected(menus::kNoticeText);
    for (std::size_t at = expected.find("\r\n"); at != std::string::npos;
         at = expected.find("\r\n", at)) {
        expected.erase(at, 1);
    }
    EXPECT_EQ(road.notice.Text1.Text(), expected);
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    // Every line fits the box's width on its own, and all of them its height.
    const QFontMetrics metrics(box->font());
    const QRect room =
        box->contentsRect().adjusted(box->margin(), box->margin(), -box->margin(), -box->margin());
    const QStringList lines = box->text().split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_LE(metrics.horizontalAdvance(line), room.width());
    }
    EXPECT_LE(metrics.lineSpacing() * lines.size(), room.height());
    // It takes the focus in its turn, and its text can be selected and copied.
    EXPECT_EQ(box->focusPolicy(), Qt::StrongFocus);
    EXPECT_TRUE(box->textInteractionFlags() & Qt::TextSelectableByKeyboard);
}

}  // namespace
