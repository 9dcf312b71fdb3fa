// Lines of the page's pictures break between words: at a space, or between
// Japanese characters, never inside a number with its counter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../render/src/svg_kit.hpp"

namespace pachisim::render::detail {
namespace {

TEST(Wrapped, NumbersKeepTheirCounters) {
    // Every width from one character to the whole text: the pieces that
    // must stay whole are found whole in one line.
    struct Case {
        std::string text;
        std::vector<std::string> whole;
    };
    const Case cases[] = {
        {"最大ドローダウン 12,345 円（317日目～1000日目）", {"317日目", "1000日目", "12,345"}},
        {"破産確率 200回中0回、2500回中12回", {"200回中", "0回", "2500回中", "12回"}},
        {"貯玉再プレイ上限 2500 玉／日", {"2500"}},
    };
    for (const Case& c : cases) {
        for (double width = 12; width <= textWidth(c.text, 12) + 12; width += 1) {
            const std::vector<std::string> lines = wrapped(c.text, 12, width);
            std::string joined;
            for (const std::string& line : lines) joined += line;
            SCOPED_TRACE(c.text + " at " + std::to_string(width));
            for (const std::string& piece : c.whole) {
                bool found = false;
                for (const std::string& line : lines) found = found || line.find(piece) != std::string::npos;
                EXPECT_TRUE(found) << piece;
            }
            // Nothing lost but the spaces the lines end at.
            std::string unspaced;
            for (char ch : c.text)
                if (ch != ' ') unspaced += ch;
            std::string joinedUnspaced;
            for (char ch : joined)
                if (ch != ' ') joinedUnspaced += ch;
            EXPECT_EQ(joinedUnspaced, unspaced);
        }
    }
}

}  // namespace
}  // namespace pachisim::render::detail
