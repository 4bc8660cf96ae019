/*
 * Tests the banner bar against the shared fake web. Most tests configure one banner slot through
 * SlotConfig, step the bar, and check the requests, cookies, picture, click handling and timing
 * that result. The Bar fixture routes service hosts to the fake web for its lifetime and records
 * the five callbacks the bar fires into vectors and counters. It also feeds the bar a fixed number
 * source, so placeholder digits repeat from run to run. Bar::Step runs one tick and, when that
 * tick started a request, pumps the Qt event loop until requestFinished fires, so assertions made
 * after it see the answered request. BannerNumbers and CutBannerCookie are tested directly,
 * without the fixture.
 */
#include <gtest/gtest.h>

#include "fakeweb/Gif.h"
#include "fakeweb/Service.h"
#include "net/CookieStore.h"
#include "net/NetConfig.h"
#include "net/ServiceHosts.h"
#include "service/BannerBar.h"
#include "support/SharedFakeWeb.h"
#include "toolkit/AtomicFile.h"

#include <QCoreApplication>
#include <QTemporaryDir>

using namespace qm;

namespace {

const std::string kAds = "http://ads.quillmar.example";

// A configuration with one slot line.
RemoteConfig SlotConfig(const std::string &banner, const std::string &click, int period = 1, int clickPeriod = 0) {
    // Word 3 of the slot line is the period, words 6 and 7 are the banner and click addresses, and
    // word 9 is the click period; the x words only fill positions. $PUB_SET_CFG = 1 makes the slot
    // be read, and $INDEXPAGE supplies its referrer. For example, SlotConfig(b, c, 30) yields
    // "$PUB[1].SET = Y x 30 x x b c x 0".
    return ApplyConfig({"$INDEXPAGE = http://home.quillmar.example/index.html", "$PUB_SET_CFG = 1",
                        "$PUB[1].SET = Y x " + std::to_string(period) + " x x " + banner + " " + click + " x " +
                            std::to_string(clickPeriod)});
}

// A banner bar on the fake web that records its events.
struct Bar {
    // Declared before bar, so the directory exists when bar is built with its path and is
    // destroyed only after bar.
    QTemporaryDir dir;
    // Fixed number source: each call adds 123456789, wrapping at 32 bits, and keeps the low 31
    // bits, so the first two draws are 123456789 and 246913578.
    uint32_t draw = 0;
    BannerBar bar{dir.path().toStdString(), [this] {
        draw += 123456789u;
        return draw & 0x7fffffffu;
    }};
    // Addresses the bar requested, alert texts, and addresses opened in the browser, each in call
    // order.
    std::vector<std::string> requested, alerts, opened;
    // shown counts the pictures handed to showPicture; finished counts completed requests and is
    // what Step waits on.
    int shown = 0, finished = 0;

    Bar() {
        // Routing comes first so that every request the bar makes reaches the shared fake web; the
        // destructor undoes it with port 0.
        RouteServiceHostsTo(test::SharedFakeWeb().port());
        bar.requested = [this](const std::string &url) { requested.push_back(url); };
        bar.alert = [this](const std::string &t) { alerts.push_back(t); };
        bar.openBrowser = [this](const std::string &url) { opened.push_back(url); };
        bar.showPicture = [this](const QImage &) { ++shown; };
        bar.requestFinished = [this] { ++finished; };
    }
    ~Bar() { RouteServiceHostsTo(0); }

    // One tick; when it starts a request, waits until the fake web has answered.
    void Step() {
        // The counts are taken before the tick, so only a request started by this tick is waited
        // for; a tick that starts nothing returns at once.
        const int before = finished;
        const size_t started = requested.size();
        bar.Step();
        // WaitForMoreEvents blocks until an event arrives, so the loop depends on the fake web
        // answering and requestFinished firing.
        while (requested.size() > started && finished == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    // The value of a query parameter of the last banner address.
    std::string LastParam(const std::string &name) const {
        // Needs at least one recorded request.
        const std::string &url = requested.back();
        size_t at = url.find(name + "=");
        // Takes the text after the first name= up to the next '&'. With no '&', find returns npos,
        // and the oversized length makes substr run to the end. For ".../click?ord=01234&x=567",
        // LastParam("ord") is "01234". An absent name gives "".
        return at == std::string::npos ? "" : url.substr(at + name.size() + 1, url.find('&', at) - at - name.size() - 1);
    }
};

}  // namespace

// Element k-1 is the draw reduced modulo a k-digit modulus and left-padded with zeros to exactly k
// digits. With 5, element k-1 is k-1 zeros followed by 5. With 2147483647, element 0 is 7 and
// element 8 is 147483647.
TEST(BannerBar, NumbersHaveTheirDigitsAndModulus) {
    const std::array<std::string, 10> high = BannerNumbers([] { return 2147483647u; });
    const std::array<std::string, 10> low = BannerNumbers([] { return 5u; });
    for (int k = 1; k <= 10; ++k) {
        SCOPED_TRACE(k);
        // For the large input only the length is checked here; the specific values follow below.
        EXPECT_EQ(high[size_t(k - 1)].size(), size_t(k));
        EXPECT_EQ(low[size_t(k - 1)], std::string(size_t(k - 1), '0') + "5");
    }
    EXPECT_EQ(high[0], "7");
    EXPECT_EQ(high[8], "147483647");
    // 2147483647 mod 1410065408 is 737418239, which has nine digits, so one leading zero pads it
    // to ten.
    EXPECT_EQ(high[9], "0737418239");  // 2147483647 mod 1410065408
}

// Along a chain, a cookie goes back only to the host it belongs to: the banner host gets
// its own redirection cookie again, never a tracker's, nor an attribute as a cookie.
TEST(BannerBar, ChainCookiesGoOnlyWhereTheyBelong) {
    Bar b;
    b.bar.Configure(SlotConfig(kAds + "/ad?ord=<pif8>&foreign=1", kAds + "/click?ord=<pif8>&bnum=12345678"));
    b.Step();
    // Exactly one request is recorded, so the redirections along the chain are followed within
    // that one banner request and are not reported as new requests.
    ASSERT_EQ(b.requested.size(), 1u);
    const std::string &cookies = b.bar.SlotAt(1).cookies;
    EXPECT_NE(cookies.find("adchain="), std::string::npos) << cookies;
    EXPECT_NE(cookies.find("B_SECRET="), std::string::npos) << cookies;  // received, kept
    EXPECT_EQ(cookies.find("adleak="), std::string::npos) << cookies;    // but never sent
}

// CutBannerCookie keeps the text before the first expires or domain attribute, whatever its case,
// and the character just before the keyword is dropped too. So "a=1;domain=x" gives "a=1", while
// "id=42; expires=..." gives "id=42;". A cookie that starts with expires gives an empty string,
// and one with neither attribute is unchanged.
TEST(BannerBar, CookieCopyIsCutBeforeExpiresAndDomain) {
    const std::pair<const char *, const char *> cases[] = {
        {"id=42; expires=Fri, 01-Jan-2010 00:00:00 GMT; path=/", "id=42;"},
        {"a=1; path=/; Domain=x.example", "a=1; path=/;"},
        {"a=1;domain=x; EXPIRES=y", "a=1"},
        {"expires=Fri; a=1", ""},
        {"plain=1", "plain=1"},
    };
    for (const auto &[text, cut] : cases) EXPECT_EQ(CutBannerCookie(text), cut) << text;
}

TEST(BannerBar, BannerAndClickCarryTheSameNumber) {
    Bar b;
    b.bar.Configure(SlotConfig(kAds + "/ad?ord=<pif8>", kAds + "/click?ord=<pif8>&bnum=12345678"));
    // Before any tick the bar shows its default hint.
    EXPECT_EQ(b.bar.Hint(), BannerBar::kDefaultHint);
    // Period 1 is the default, so this first tick requests the banner.
    b.Step();
    ASSERT_EQ(b.requested.size(), 1u);
    // ord carries the eight-digit number that replaced <pif8>; the same number must appear in the
    // slot's cookies and in the opened click address.
    const std::string number = b.LastParam("ord");
    ASSERT_EQ(number.size(), 8u);
    EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos);
    // The banner the fake web answers decodes to 468 by 60; once it is shown the bar is clickable
    // and shows its support label.
    EXPECT_EQ(b.bar.Picture().size(), QSize(468, 60));
    EXPECT_TRUE(b.bar.Clickable());
    EXPECT_TRUE(b.bar.SupportShown());
    // The redirection's cookie came back to the banner host, which then set "adchain".
    EXPECT_EQ(b.bar.SlotAt(1).cookies, "adref=" + number + "; adview=" + number + "; adchain=" + number + "; path=/; ");

    // Clicking puts the same number in place of <pif8>, and the eight-digit bnum passes the click
    // rules, so the browser opens the address with no alert.
    b.bar.Click();
    EXPECT_EQ(b.opened, std::vector<std::string>{kAds + "/click?ord=" + number + "&bnum=12345678"});
    EXPECT_TRUE(b.alerts.empty());
    // After an opened click the bar hides. With a click period of 0 the slot's period becomes
    // 86400, as PeriodAfterAClick also shows.
    EXPECT_TRUE(b.bar.Hidden());
    EXPECT_EQ(b.bar.SlotAt(1).period, 86400u);
}

TEST(BannerBar, ClickAddressRules) {
    struct Case {
        // click is appended to kAds; opens says whether Click reaches openBrowser; alert is the
        // single alert expected, nullptr for none.
        const char *click;  // after the host
        bool opens;
        const char *alert;
    };
    // From the cases: an address with <PIF5> and a second placeholder is a wrong format. A bnum
    // value must have exactly eight digits whatever the case of the key, so 7 or 9 digits give a
    // wrong id. A bnum with no value, or no bnum at all, opens.
    const Case cases[] = {
        {"/click?ord=<pif5>", true, nullptr},
        {"/click?ord=<PIF5>&n=<pif3>", false, kWrongBannerFormat},
        {"/click?ord=<pif5>&bnum=1234567", false, kWrongBannerId},
        {"/click?ord=<pif5>&bnum=12345678", true, nullptr},
        {"/click?BNUM=123456789", false, kWrongBannerId},
        {"/click?bnum", true, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.click);
        // A fresh bar for each case, so every case's first tick makes the request and every click
        // is the first.
        Bar b;
        // The banner has two placeholders; only the first, <pif5>, is recorded as the slot's
        // placeholder and carried into the click address.
        b.bar.Configure(SlotConfig(kAds + "/gif?ord=<pif5>&x=<pif3>", kAds + c.click));
        b.Step();
        ASSERT_TRUE(b.bar.Clickable());
        const std::string five = b.LastParam("ord"), three = b.LastParam("x");
        EXPECT_EQ(five.size(), 5u);
        EXPECT_EQ(three.size(), 3u);
        // The three-digit value is not the last three digits of the five-digit one, so the two
        // placeholders are not cut from one number.
        EXPECT_NE(five.substr(2), three);
        EXPECT_EQ(b.bar.SlotAt(1).placeholder, "<pif5>");
        b.bar.Click();
        if (c.opens) {
            ASSERT_EQ(b.opened.size(), 1u);
            // The opened address is the click text with its first <pif5> replaced by the banner's
            // number.
            EXPECT_EQ(b.opened[0], kAds + TMisc::ReplaceFirst(c.click, "<pif5>", five));
        } else {
            EXPECT_TRUE(b.opened.empty());
        }
        EXPECT_EQ(b.alerts, c.alert ? std::vector<std::string>{c.alert} : std::vector<std::string>{});
        // The bar hides only when the click opened an address; a refused click leaves it shown.
        EXPECT_EQ(b.bar.Hidden(), c.opens);
    }
}

TEST(BannerBar, PeriodAfterAClick) {
    struct Case {
        int period, clickPeriod;
        uint32_t after;
    };
    // From the cases: a click period of 0 gives 86400. A click period above the period replaces it
    // (60 over 1). One not above it, or a negative one, leaves the period as it was (3 or 5
    // against 5, and -5 against 1).
    const Case cases[] = {{1, 0, 86400}, {1, 60, 60}, {5, 3, 5}, {5, 5, 5}, {1, -5, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.clickPeriod);
        Bar b;
        b.bar.Configure(SlotConfig(kAds + "/gif?ord=<pif4>", kAds + "/click?ord=<pif4>", c.period, c.clickPeriod));
        // The banner is first requested on the period-th tick, so after period ticks exactly one
        // request exists.
        for (int i = 0; i < c.period; ++i) b.Step();
        ASSERT_EQ(b.requested.size(), 1u);
        b.bar.Click();
        ASSERT_EQ(b.opened.size(), 1u);
        EXPECT_EQ(b.bar.SlotAt(1).period, c.after);
    }
}

TEST(BannerBar, CookiesGoToTheSlotCutAndToTheStoreWhole) {
    struct Case {
        const char *setCookie;
        const char *slot;
        const char *host, *path, *name, *value;
    };
    // cookie.gif sets the cookie given in its set parameter. The slot keeps the cut copy, while
    // the store keeps host, path, name and value: the domain attribute becomes the host, and a
    // missing path defaults to /.
    const Case cases[] = {
        {"id=42; path=/ads; expires=Fri, 01-Jan-2010 00:00:00 GMT", "id=42; path=/ads; ", "ads.quillmar.example",
         "/ads", "id", "42"},
        {"sid=7; domain=quillmar.example; path=/p", "sid=7; ", "quillmar.example", "/p", "sid", "7"},
        {"k=v;", "k=v; ", "ads.quillmar.example", "/", "k", "v"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setCookie);
        Bar b;
        // FormEncode leaves the listed characters literal and encodes the rest, so the whole
        // cookie text travels as one query value.
        b.bar.Configure(SlotConfig(kAds + "/cookie.gif?set=" + fakeweb::FormEncode(c.setCookie, ".-_=/"), kAds + "/c"));
        b.Step();
        EXPECT_EQ(b.bar.SlotAt(1).cookies, c.slot);
        // Reading the bar's cookie file back through its own CookieStore shows that the whole
        // cookie reached disk.
        CookieStore store(CookieFileIn(b.dir.path().toStdString()));
        ASSERT_EQ(store.Cookies().size(), 1u);
        const CookieStore::Cookie &k = store.Cookies()[0];
        EXPECT_EQ(k.host, c.host);
        EXPECT_EQ(k.path, c.path);
        EXPECT_EQ(k.name + "=" + k.value, std::string(c.name) + "=" + c.value);
    }
}

TEST(BannerBar, PicturesThatAreNotShown) {
    struct Case {
        const char *path;
        bool invalid, support;
    };
    // invalid is the slot flag expected after the second answer: a picture that is too small marks
    // the slot invalid, while a bad GIF and a failed request do not.
    const Case cases[] = {{"/small.gif", true, true}, {"/bad.gif", false, true}, {"/fail", false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        Bar b;
        b.bar.Configure(SlotConfig(kAds + "/gif?ord=<pif2>", kAds + "/click?ord=<pif2>"));
        b.Step();
        ASSERT_EQ(b.shown, 1);
        const QImage first = b.bar.Picture();
        // A new configuration with another banner: the bar keeps its picture and flags.
        b.bar.Configure(SlotConfig(kAds + c.path, kAds + "/click"));
        // The second tick requests the new banner, yet showPicture is not called again and the
        // earlier picture stays.
        b.Step();
        EXPECT_EQ(b.requested.size(), 2u);
        EXPECT_EQ(b.shown, 1);
        EXPECT_EQ(b.bar.Picture(), first);
        EXPECT_EQ(b.bar.SlotAt(1).invalid, c.invalid);
        // After the request the tick count is back to 0, whatever the outcome.
        EXPECT_EQ(b.bar.SlotAt(1).ticks, 0u);
        // A click still works on the old picture unless the slot is invalid; the plain /click
        // address has no number to check, so nothing alerts.
        b.bar.Click();
        EXPECT_EQ(b.opened.size(), c.invalid ? 0u : 1u);
        EXPECT_TRUE(b.alerts.empty());
    }
    Bar fresh;  // a 500 answer leaves even the label alone
    fresh.bar.Configure(SlotConfig(kAds + "/fail", kAds + "/c"));
    fresh.Step();
    EXPECT_FALSE(fresh.bar.SupportShown());
}

TEST(BannerBar, ThirtiethCallRequestsAndTheFrontPictureRestartsTheCount) {
    Bar b;
    // front.gif is a real 468 by 60 GIF; junk.gif holds text that no decoder accepts.
    const std::string front = b.dir.path().toStdString() + "/front.gif", junk = b.dir.path().toStdString() + "/junk.gif";
    fakeweb::GifCanvas canvas(468, 60, {0x336699, 0xffffff});
    ASSERT_TRUE(WriteFileAtomic(front, canvas.Encode()) && WriteFileAtomic(junk, "not a picture"));
    b.bar.Step();  // no configuration yet: no slot
    EXPECT_TRUE(b.requested.empty());
    // With period 30 the banner is requested on the 30th tick.
    b.bar.Configure(SlotConfig(kAds + "/gif?ord=<pif1>", kAds + "/c", 30));
    int firstRequest = 0;
    // The loop ends at the second request or after 70 calls.
    for (int call = 1; call <= 70 && b.requested.size() < 2; ++call) {
        // ShowFrontPicture restarts the tick count, and the Step in the same call counts as the
        // first, so the next request comes on call 40 + 29 = 69. Had the junk picture at call 41
        // restarted the count, the request would have come on call 70.
        if (call == 40) b.bar.ShowFrontPicture(front);
        if (call == 41) b.bar.ShowFrontPicture(junk);  // not decodable: ignored
        b.Step();
        if (b.requested.size() == 1 && !firstRequest) firstRequest = call;
        // While the front picture is shown the bar is not clickable.
        if (call == 45) EXPECT_FALSE(b.bar.Clickable());
        if (b.requested.size() == 2) EXPECT_EQ(call, 40 + 29);  // the call after the picture counts as the first
    }
    EXPECT_EQ(firstRequest, 30);
    EXPECT_EQ(b.requested.size(), 2u);
    // After SetClosing, 40 more ticks, which is more than one period, start no request.
    b.bar.SetClosing();
    for (int i = 0; i < 40; ++i) b.bar.Step();
    EXPECT_EQ(b.requested.size(), 2u);
}
