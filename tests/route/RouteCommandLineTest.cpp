/*
 * Checks that ParseCommandLine turns the words of a route command into the request fields, and
 * that an incomplete or wrong line comes back as an exact message in Error.
 */
#include "cli/CommandLine.h"

#include <gtest/gtest.h>

// How the route command's line is read: names after --only, the retries,
// --missing, and what the command needs.
namespace {

using cli::ParseCommandLine;
using Words = std::vector<std::string>;

TEST(RouteCommandLine, TheOptionsLandInTheRequest) {
    // Every word after --only, up to the next option, is a site name, so «ЦТП 4» passed as one
    // word stays whole. A second --only appends «Школа» after the first two names.
    const auto parsed =
        ParseCommandLine(Words{"route", "обход.route", "-o", "out", "--only", "Котельная", "ЦТП 4",
                               "--retries", "3", "--missing", "--only", "Школа"});
    ASSERT_EQ(parsed.Error, "");
    EXPECT_EQ(parsed.Line.Kind, cli::Command::Route);
    EXPECT_EQ(parsed.Line.File, "обход.route");
    EXPECT_EQ(parsed.Line.Output, "out");
    EXPECT_EQ(parsed.Line.Route.Only, (Words{"Котельная", "ЦТП 4", "Школа"}));
    EXPECT_EQ(parsed.Line.Route.Retries, 3);
    EXPECT_TRUE(parsed.Line.Route.Missing);

    // Without these options the request keeps one retry, no site filter and Missing off.
    const auto plain = ParseCommandLine(Words{"route", "r.route", "-o", "out"});
    ASSERT_EQ(plain.Error, "");
    EXPECT_EQ(plain.Line.Route.Retries, 1);
    EXPECT_TRUE(plain.Line.Route.Only.empty());
    EXPECT_FALSE(plain.Line.Route.Missing);
}

TEST(RouteCommandLine, AnIncompleteOrWrongLineIsRefused) {
    // Each case pairs a line with the exact message it must produce. The last case shows that a
    // route-only option is refused under another command too.
    const std::pair<Words, std::string> cases[] = {
        {{"route", "-o", "out"}, "команде route нужен файл маршрута"},
        {{"route", "r.route"}, "команде route нужна папка для файлов: -o ПАПКА"},
        {{"route", "r.route", "-o", "out", "--retries", "-1"},
         "неверное число повторов «-1»: допустимо целое число от 0 до 100"},
        {{"route", "r.route", "-o", "out", "extra"}, "лишний аргумент «extra»"},
        {{"route", "r.route", "-o", "out", "--port", "/dev/ttyS0"},
         "ключ «--port» не относится к команде «route»"},
        {{"read", "-o", "f.arch", "--missing"}, "ключ «--missing» не относится к команде «read»"},
    };
    // words.back() in the failure output shows which case went wrong.
    for (const auto& [words, error] : cases)
        EXPECT_EQ(ParseCommandLine(words).Error, error) << words.back();
}

} // namespace
