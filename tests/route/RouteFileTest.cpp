/*
 * Exercises the route library without devices. ParseRoute turns JSON text into sites, with
 * defaults merged and checked, and LoadRouteFile reads the bundled example found through
 * RX58_SOURCE_DIR. ApplySite and LinkText turn a site into channel settings and display text,
 * RouteQueue orders visits and retries, and SummaryJson renders results. Parse errors surface as
 * RouteError, and its what() is compared word for word, so each message text is part of what is
 * tested. The queue is driven only by time points passed in, so no test sleeps.
 */
#include "route/RouteFile.h"

#include "route/RouteQueue.h"
#include "route/RouteSummary.h"
#include "route/SiteConnection.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

// The route file's reading and checks, the order of visits with retries,
// and the summary's JSON.
namespace {

using namespace std::chrono_literals;
using route::ArchiveChoice;
using route::ParseRoute;
using route::RouteError;
using route::SiteLink;

TEST(RouteFile, DefaultsFillEverySiteKeyTheSiteLeavesOut) {
    // Defaults give modem, address and archives to any site that omits them. A site's own key
    // wins, even an empty archives list.
    const route::Route r = ParseRoute(R"({
        "defaults": {"modem": "Модем 1", "address": 7, "archives": ["daily", "monthly"]},
        "sites": [
            {"name": "Котельная", "phone": "8 495 123-45-67"},
            {"name": "ЦТП 4", "port": "/dev/ttyUSB0", "address": 0},
            {"name": "Школа", "phone": "2-22-22", "modem": "Модем 2", "archives": []},
            {"name": "Баня", "port": "COM3", "archives": ["journal", "hourly"]}
        ]})");
    ASSERT_EQ(r.Sites.size(), 4u);
    const auto& a = r.Sites[0];
    EXPECT_EQ(a.Link, SiteLink::Modem);
    EXPECT_EQ(a.Modem, "Модем 1");
    EXPECT_EQ(a.Phone, "8 495 123-45-67");
    EXPECT_EQ(a.Address, 7);
    // The four flags follow the ring order hourly, daily, monthly, journal: «daily, monthly» gives
    // the middle two, and «journal, hourly» below gives the first and last.
    EXPECT_EQ(a.Archives, (ArchiveChoice{false, true, true, false}));
    // A serial site among modem sites takes no modem from the defaults.
    const auto& b = r.Sites[1];
    EXPECT_EQ(b.Link, SiteLink::Port);
    EXPECT_EQ(b.Port, "/dev/ttyUSB0");
    // An explicit address 0 overrides the default 7.
    EXPECT_EQ(b.Address, 0);
    EXPECT_EQ(r.Sites[2].Modem, "Модем 2");
    // An empty archives list stays as no archive chosen and is not replaced by the defaults.
    EXPECT_EQ(r.Sites[2].Archives, (ArchiveChoice{false, false, false, false}));
    EXPECT_EQ(r.Sites[3].Archives, (ArchiveChoice{true, false, false, true}));

    // With no defaults, the address falls to 0 and the archives to a default-constructed
    // ArchiveChoice.
    const route::Route bare = ParseRoute(R"({"sites": [{"name": "A", "port": "/dev/pts/4"}]})");
    EXPECT_EQ(bare.Sites[0].Address, 0);
    EXPECT_EQ(bare.Sites[0].Archives, ArchiveChoice{}) << "every archive by default";
}

// Sites behind network serial adapters: a site's own serial port keeps it
// off the default adapter, and the stored command port is left as it was.
TEST(RouteFile, AnAdapterSiteOpensTheAdapterChannelWithItsHostAndPort) {
    // tcp is written as HOST:PORT. An IPv6 host goes in brackets, which are stripped from
    // AdapterHost.
    const route::Route r = ParseRoute(R"({
        "defaults": {"tcp": "10.0.0.5:4001"},
        "sites": [
            {"name": "A"},
            {"name": "B", "tcp": "[fe80::1]:4002", "address": 3},
            {"name": "C", "port": "COM2"}
        ]})");
    ASSERT_EQ(r.Sites.size(), 3u);
    EXPECT_EQ(r.Sites[0].Link, SiteLink::Adapter);
    EXPECT_EQ(r.Sites[0].AdapterHost, "10.0.0.5");
    EXPECT_EQ(r.Sites[0].AdapterDataPort, 4001);
    EXPECT_EQ(r.Sites[1].AdapterHost, "fe80::1");
    EXPECT_EQ(r.Sites[1].AdapterDataPort, 4002);
    // C's own port puts it on the serial link despite the default tcp.
    EXPECT_EQ(r.Sites[2].Link, SiteLink::Port);

    // The setup starts on another channel and with a command port, so the test can tell which
    // fields ApplySite writes.
    RX58ChanelSetup setup;
    setup.CurrentChanel = 0;
    setup.AdapterCommandPort = 950;
    route::ApplySite(r.Sites[1], setup);
    // ApplySite switches to the adapter channel, which this setup numbers 2.
    EXPECT_EQ(setup.CurrentChanel, 2);
    EXPECT_EQ(setup.AdapterHost, "fe80::1");
    EXPECT_EQ(setup.AdapterDataPort, 4002);
    // The command port is not part of a site and is left at 950.
    EXPECT_EQ(setup.AdapterCommandPort, 950);
    // The site's address 3 lands in NetAddress.
    EXPECT_EQ(setup.NetAddress, 3);
}

// The window's table says how each site is reached, whatever its kind.
TEST(RouteFile, EachKindOfSiteIsShownWithHowItIsReached) {
    const route::Route r = ParseRoute(R"({"sites": [
            {"name": "A", "port": "/dev/ttyUSB0"},
            {"name": "B", "modem": "Модем 2", "phone": "8-800-100"},
            {"name": "C", "tcp": "10.0.0.5:4001"},
            {"name": "D", "tcp": "[fe80::1]:4002"}
        ]})");
    // The IPv6 host gets its brackets back in the display text, so its port stays readable.
    const std::string expected[] = {"/dev/ttyUSB0", "Модем 2, тел. 8-800-100",
                                    "Сетевой адаптер 10.0.0.5:4001",
                                    "Сетевой адаптер [fe80::1]:4002"};
    ASSERT_EQ(r.Sites.size(), std::size(expected));
    for (std::size_t i = 0; i < r.Sites.size(); ++i)
        EXPECT_EQ(route::LinkText(r.Sites[i]), expected[i]) << r.Sites[i].Name;
}

TEST(RouteFile, TheExampleRouteIsAGoodRoute) {
    // RX58_SOURCE_DIR must be set in the test environment. Without it the test stops here instead
    // of reading a wrong path.
    const char* source = std::getenv("RX58_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const route::Route r =
        route::LoadRouteFile(std::filesystem::path(source) / "examples" / "district.route");
    // The count and the indices follow examples/district.route. Changing that file means changing
    // these checks.
    ASSERT_EQ(r.Sites.size(), 5u);
    EXPECT_EQ(r.Sites[0].Modem, "Модем 1");
    EXPECT_EQ(r.Sites[2].Link, SiteLink::Port);
    EXPECT_EQ(r.Sites[4].Modem, "Модем 2");

    // A missing file is reported as RouteError, like bad content.
    EXPECT_THROW(route::LoadRouteFile(std::filesystem::path(source) / "no-such.route"), RouteError);
}

TEST(RouteFile, AMistakeIsRefusedWithTheSiteAndTheReason) {
    // A site without a usable name, missing or empty, is named by its 1-based position (№1). Names
    // become folder names in the output, so «/», «..» and the summary's own file name are refused.
    // A wrong address that is not a number is echoed as its JSON text: the string "3" appears with
    // its quotes and 2.5 as a number.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"sites": [{"name": "A", "port": "p", "speed": 9600}]})",
         "участок «A»: неизвестный ключ «speed»"},
        {R"({"sites": [{"name": "A", "port": "p", "address": 255}]})",
         "участок «A»: неверный адрес 255: допустимо целое число от 0 до 254"},
        {R"({"sites": [{"name": "A", "port": "p", "address": "3"}]})",
         "участок «A»: неверный адрес «\"3\"»: допустимо целое число от 0 до 254"},
        {R"({"sites": [{"name": "A", "port": "p", "address": 2.5}]})",
         "участок «A»: неверный адрес «2.5»: допустимо целое число от 0 до 254"},
        {R"({"sites": [{"name": "A", "port": "p"}, {"name": "B", "modem": "M"}]})",
         "участок «B»: нет номера телефона (\"phone\") для модема"},
        {R"({"sites": [{"name": "B", "phone": "123"}]})",
         "участок «B»: нет модема (\"modem\") для звонка"},
        {R"({"sites": [{"name": "A", "port": "p"}, {"name": "A", "port": "q"}]})",
         "участок «A»: это имя уже есть в маршруте"},
        {R"({"sites": [{"port": "p"}]})", "участок №1: нет имени (\"name\")"},
        {R"({"sites": [{"name": "A"}]})",
         "участок «A»: не задана связь: нужен \"port\", \"modem\" с \"phone\" или \"tcp\""},
        {R"({"sites": [{"name": "A", "port": "p", "modem": "M", "phone": "1"}]})",
         "участок «A»: заданы и порт (\"port\"), и модем (\"modem\", \"phone\"): нужно что-то "
         "одно"},
        {R"({"sites": [{"name": "A", "port": "p", "archives": ["hourly", "weekly"]}]})",
         "участок «A»: неизвестный архив «weekly»: допустимы \"hourly\", \"daily\", "
         "\"monthly\", \"journal\""},
        {R"({"sites": [{"name": "../etc", "port": "p"}]})",
         "участок «../etc»: имя участка не может содержать «/»: оно же имя папки"},
        {R"({"sites": [{"name": "..", "port": "p"}]})",
         "участок «..»: имя участка не может быть «..»"},
        {R"({"sites": [{"name": "route-summary.json", "port": "p"}]})",
         "участок «route-summary.json»: имя «route-summary.json» занято сводкой маршрута"},
        {R"({"sites": [{"name": "", "port": "p"}]})", "участок №1: значение «name» пустое"},
        {R"({"sites": [{"name": "A", "tcp": "10.0.0.5"}]})",
         "участок «A»: адрес «10.0.0.5» нужно задать как УЗЕЛ:ПОРТ (например "
         "192.168.1.20:4001)"},
        {R"({"sites": [{"name": "A", "tcp": "10.0.0.5:0"}]})",
         "участок «A»: неверный порт TCP «0»: допустимо целое число от 1 до 65535"},
        {R"({"sites": [{"name": "A", "tcp": "10.0.0.5:4001", "port": "p"}]})",
         "участок «A»: заданы и сетевой адаптер (\"tcp\"), и порт или модем: нужно что-то "
         "одно"},
        {R"({"defaults": {"name": "A"}, "sites": [{"name": "B", "port": "p"}]})",
         "defaults: имя участка не может стоять в defaults"},
        {R"({"defaults": {"adress": 3}, "sites": [{"name": "B", "port": "p"}]})",
         "defaults: неизвестный ключ «adress»"},
        {R"({"sites": []})", "файл маршрута: нет списка участков \"sites\""},
        {R"({"site": [{"name": "A", "port": "p"}]})",
         "файл маршрута: неизвестный ключ «site»: допустимы \"defaults\" и \"sites\""},
        {R"([1, 2])", "файл маршрута: ожидался объект {\"defaults\": {...}, \"sites\": [...]}"},
        {"{\"sites\": [\n  {\"name\": \"A\", \"port\": \"p\"},,\n]}",
         "файл маршрута не является JSON: ошибка в строке 2, столбце 30"},
    };
    // ADD_FAILURE lets the loop go on with the other cases when one is wrongly accepted.
    for (const auto& [text, message] : cases) {
        try {
            ParseRoute(text);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const RouteError& e) {
            EXPECT_EQ(std::string(e.what()), message) << text;
        }
    }
}

TEST(RouteQueue, FailuresAreRetriedAfterTheOthersAndNotBeforeThePause) {
    // The queue takes times as arguments, so one real now() is offset by hand to play out a
    // timeline.
    const auto t0 = route::RouteQueue::Clock::now();
    // Sites 0, 1 and 2, one retry each, and a 10 s pause before a failed site may be tried again.
    route::RouteQueue queue({0, 1, 2}, 1, 10s);
    using Next = route::RouteQueue::Next;

    Next n = queue.Take(t0);
    ASSERT_EQ(n.What, Next::Read);
    EXPECT_EQ(n.Visit.Site, 0u);
    // Failed returns true while the visit will be retried. The site is put behind the sites not
    // yet tried.
    EXPECT_TRUE(queue.Failed(n.Visit, t0 + 1s)) << "first failure: one retry left";
    n = queue.Take(t0 + 1s);
    EXPECT_EQ(n.Visit.Site, 1u) << "the others come before the retry";
    n = queue.Take(t0 + 2s);
    EXPECT_EQ(n.Visit.Site, 2u);
    EXPECT_TRUE(queue.Failed(n.Visit, t0 + 3s));

    // Site 2 failed at 3 s and could go at 13 s. The earliest paused retry decides, so Take
    // reports Wait and does not hand out a visit early.
    n = queue.Take(t0 + 4s);
    ASSERT_EQ(n.What, Next::Wait) << "site 0 failed at 1 s: not before 11 s";
    EXPECT_EQ(n.WaitUntil, t0 + 11s);
    n = queue.Take(t0 + 11s);
    ASSERT_EQ(n.What, Next::Read);
    EXPECT_EQ(n.Visit.Site, 0u);
    // Attempts count from 1, so the first retry is attempt 2.
    EXPECT_EQ(n.Visit.Attempt, 2);
    EXPECT_FALSE(queue.Failed(n.Visit, t0 + 12s)) << "no retry left";
    // Queued lists the site indices still waiting. Site 0 is gone after its last failure.
    EXPECT_EQ(queue.Queued(), std::vector<std::size_t>{2});
    // At 13 s site 2's pause (3 + 10) is just over.
    n = queue.Take(t0 + 13s);
    EXPECT_EQ(n.What, Next::Read);
    EXPECT_EQ(n.Visit.Site, 2u);
    EXPECT_EQ(queue.Take(t0 + 14s).What, Next::Finished);

    // With zero retries a failure drops the site at once, and the queue finishes without any wait.
    route::RouteQueue none({0}, 0, 10s);
    EXPECT_FALSE(none.Failed(none.Take(t0).Visit, t0)) << "--retries 0";
    EXPECT_EQ(none.Take(t0 + 1h).What, Next::Finished);
}

TEST(RouteSummary, TheJsonHasTheKeysAndValuesScriptsReadAndNothingElse) {
    route::SiteResult read;
    read.Name = "Котельная";
    read.State = route::SiteState::Read;
    read.File = "out/Котельная/0000_YTK36_1234_240305_140709.arch";
    // Counts in the hourly, daily, monthly, journal order, matching the JSON keys below.
    read.Records = {12, 5, 3, 40};
    read.Seconds = 7.44;
    route::SiteResult failed;
    failed.Name = "ЦТП";
    failed.State = route::SiteState::Failed;
    failed.Error = "Нет ответа от прибора";
    failed.Seconds = 20.06;
    // The output is parsed back and compared as JSON, so key order and spacing don't matter, only
    // keys and values.
    const auto json = nlohmann::json::parse(route::SummaryJson({read, failed}));
    // Seconds are rounded to one decimal: 7.44 gives 7.4 and 20.06 gives 20.1. A missing file or
    // error is null, not an empty string, and a failed site still lists zero counts.
    EXPECT_EQ(json, nlohmann::json::parse(R"({"sites": [
        {"name": "Котельная", "ok": true,
         "file": "out/Котельная/0000_YTK36_1234_240305_140709.arch", "error": null,
         "records": {"hourly": 12, "daily": 5, "monthly": 3, "journal": 40}, "seconds": 7.4},
        {"name": "ЦТП", "ok": false, "file": null, "error": "Нет ответа от прибора",
         "records": {"hourly": 0, "daily": 0, "monthly": 0, "journal": 0}, "seconds": 20.1}]})"));
}

} // namespace
