// README.ja.md is as complete as README.md: the same sections in the same
// order, each English heading beside the Japanese one that tells the same.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/files.hpp"

namespace {

// The "## " headings of a Markdown file, in order.
std::vector<std::string> sectionsOf(const std::string& name) {
    std::istringstream lines(pachisim::testsupport::contentsOf(std::string(PACHISIM_SOURCE_DIR) + "/" + name));
    std::vector<std::string> sections;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("## ", 0) == 0) sections.push_back(line.substr(3));
    return sections;
}

TEST(Readme, TheJapaneseHasEverySectionOfTheEnglish) {
    // A section added to one README is added here with its counterpart in the other.
    const std::vector<std::pair<std::string, std::string>> sections = {
        {"Quick start", "はじめかた"},
        {"The house conditions", "ホールの条件"},
        {"`pachisim run`", "`pachisim run`：6つの数値"},
        {"`pachisim days`", "`pachisim days`：1日ごとの結果"},
        {"`pachisim sweep`", "`pachisim sweep`：ボーダーを求める"},
        {"What the player commands share", "軍資金・比較・実測に共通のこと"},
        {"`pachisim risk`", "`pachisim risk`：軍資金と破産確率"},
        {"`pachisim compare`", "`pachisim compare`：ホール A と B の比較"},
        {"`pachisim measured`", "`pachisim measured`：数えた回転率はボーダーを超えているか"},
        {"Machines", "機種"},
        {"`pachisim table`", "`pachisim table`：ホールで使う表"},
        {"Options and messages", "オプションとメッセージ"},
        {"Languages", "表示の言語"},
        {"What the figures mean", "6つの数値の意味"},
        {"The web page", "Web ページ"},
        {"The Windows program", "Windows 版"},
    };
    std::vector<std::string> english, japanese;
    for (const auto& [en, ja] : sections) {
        english.push_back(en);
        japanese.push_back(ja);
    }
    EXPECT_EQ(sectionsOf("README.md"), english);
    EXPECT_EQ(sectionsOf("README.ja.md"), japanese);
}

// What a Japanese reader needs to install and run it is in the Japanese text.
TEST(Readme, TheJapaneseTellsHowToInstall) {
    const std::string ja = pachisim::testsupport::contentsOf(std::string(PACHISIM_SOURCE_DIR) + "/README.ja.md");
    for (const char* piece : {"make install", "make uninstall", "PATH", "man -L ja pachisim", "make web",
                              "--balls-per-100-yen", "| 3 |", "| 130 |"})
        EXPECT_NE(ja.find(piece), std::string::npos) << piece;
}

}  // namespace
