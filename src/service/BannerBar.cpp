/*
 * Drives the banner of slot 1 through one HTTP client. Step counts timer ticks, builds the banner
 * address by putting random numbers into its "<pifN>" placeholders, and starts an asynchronous
 * GET. While it runs, the client's signals append body bytes to the slot, keep its cookies and
 * note the current redirect address. Done then decodes the GIF and hands it to the window through
 * the event callbacks. Click reuses the request's number to build the click address, checks it,
 * opens the browser and hides the bar.
 */
#include "service/BannerBar.h"

#include "net/CookieStore.h"

#include <QByteArray>

#include <algorithm>
#include <memory>

#include <chrono>
#include <cstdio>
#include <random>

namespace qm {

namespace {

constexpr const char *kAgent = "Quillmar Agent";
// A banner narrower or lower than this is marked invalid and not shown.
constexpr int kMinBannerSide = 32;
// Ticks set as the period after a click when the slot's click period is 0.
constexpr uint32_t kPeriodAfterClickDefault = 86400;

}  // namespace

std::array<std::string, 10> BannerNumbers(const std::function<uint32_t()> &draw) {
    std::array<std::string, 10> numbers;
    uint64_t modulus = 1;
    for (int k = 1; k <= 10; ++k) {
        modulus *= 10;
        // The modulus of the last one is 10^10 cut to 32 bits.
        const uint64_t m = k == 10 ? uint64_t(1410065408) : modulus;
        char text[16];
        // Example for k = 3: a draw of 123456 gives 456 and the text "456", while a draw of 5
        // gives "005". The 16-byte buffer fits the ten digits at most.
        std::snprintf(text, sizeof text, "%0*llu", k, static_cast<unsigned long long>(uint64_t(draw()) % m));
        numbers[size_t(k - 1)] = text;
    }
    return numbers;
}

std::string CutBannerCookie(const std::string &setCookie) {
    std::string copy = setCookie;
    for (const char *attribute : {"expires=", "domain="}) {
        size_t at = TMisc::FindNoCasePos(copy, attribute);
        // Example: "a=1; expires=Thu; path=/" has "expires=" at 5, so the copy keeps its first
        // four characters, "a=1;". The "domain=" search then runs on that cut text.
        if (at != std::string::npos) copy.resize(at == 0 ? 0 : at - 1);
    }
    return copy;
}

BannerBar::BannerBar(std::string dataRoot, Random random)
    : cookieStore_(CookieFileIn(dataRoot)), random_(std::move(random)), client_(MakeHttpClient(kBannerLimits)) {
    if (!random_) {
        auto engine = std::make_shared<std::mt19937>(
            uint32_t(std::chrono::system_clock::now().time_since_epoch().count()));
        // The fallback draw keeps 31 bits, matching the Random range of 0 to 2^31 - 1.
        random_ = [engine] { return uint32_t((*engine)() & 0x7fffffffu); };
    }
    client_->Agent = kAgent;
    client_->PublicOnly = true;  // banner addresses come from the configuration
    QObject::connect(client_.get(), &THttpCli::OnDocData, [this](THttpCli *, const char *data, qsizetype n) {
        // Body bytes always go to slot 1, the only slot this code requests for.
        slots_[0].data.append(data, size_t(n));
    });
    // The cookies of a chain travel in the client's jar: each goes only to the hosts and
    // paths it belongs to, and its attributes are never sent as cookies.
    QObject::connect(client_.get(), &THttpCli::OnCookie,
                     [this](THttpCli *, const std::string &text, bool &) { Cookie(text); });
    QObject::connect(client_.get(), &THttpCli::OnLocationChange,
                     [this](THttpCli *c) { hopUrl_ = c->ResponseLocation(); });
    QObject::connect(client_.get(), &THttpCli::OnRequestDone,
                     [this](THttpCli *c, HttpRequest, int error) {
                         if (c->Busy()) return;  // the end of a request a newer one replaced
                         Done(error);
                     });
}

BannerBar::~BannerBar() = default;

void BannerBar::Configure(const RemoteConfig &config) {
    slotCount_ = std::clamp(config.slotCount, 0, kMaxBannerSlots);
    for (size_t i = 0; i < slots_.size(); ++i) {
        Slot &s = slots_[i];
        s = Slot{};
        // Slot numbers start at 1. A slot with no configuration line keeps the default Slot values
        // apart from the referrer.
        if (const BannerSlotConfig *line = BannerSlotOf(config, int(i) + 1)) {
            s.config = *line;
            s.period = s.config.period;
        }
        s.config.referrer = config.indexPage;
    }
    if (!config.bannerHint.empty()) {
        // An empty hint leaves the current one, which starts as kDefaultHint.
        hint_ = config.bannerHint;
        if (hintChanged) hintChanged();
    }
}

void BannerBar::ShowFrontPicture(const std::string &path) {
    if (!TMisc::FileExists(path)) return;
    QImage picture;
    if (!picture.load(QString::fromStdString(path), "GIF")) return;  // not a picture: ignored
    // Resetting the ticks makes the next banner wait a full period after the front picture.
    slots_[0].ticks = 0;
    Show(picture);
    clickable_ = false;  // the front picture opens nothing
}

void BannerBar::Step() {
    if (closing_ || slotCount_ == 0) return;
    Slot &s = slots_[0];
    if (!s.config.enabled) return;
    // With the default period of 30, the request starts on the 30th tick; a period of 0 requests
    // on every tick.
    if (++s.ticks < s.period) return;
    s.ticks = 0;

    const std::array<std::string, 10> numbers = BannerNumbers(random_);
    std::string url = s.config.banner;
    // Each "<pifk>" found is replaced once by the k-th number. When several occur, the highest k
    // sets the number and placeholder that Click reuses.
    for (int k = 1; k <= 10; ++k) {
        const std::string placeholder = "<pif" + std::to_string(k) + ">";
        if (TMisc::FindNoCasePos(url, placeholder) == std::string::npos) continue;
        url = TMisc::ReplaceFirst(url, placeholder, numbers[size_t(k - 1)]);
        s.number = numbers[size_t(k - 1)];
        s.placeholder = placeholder;
    }
    if (url.empty()) return;

    if (client_->Busy()) client_->Abort();
    // Cookies, body and the Cookie header start empty for each request, so nothing of the previous
    // banner is mixed in or sent.
    s.cookies.clear();
    s.data.clear();
    client_->URL = url;
    client_->Reference = s.config.referrer;
    client_->Cookie.clear();
    if (proxy) ApplyProxySettings(*client_, proxy());
    hopUrl_ = url;
    // `requested` is told only when GetASync reports that the request started.
    if (client_->GetASync() && requested) requested(url);
}

void BannerBar::Cookie(const std::string &text) {
    Slot &s = slots_[0];
    const std::string copy = CutBannerCookie(text);
    s.cookies += copy;
    // Each kept copy ends with "; " in the list, so "a=1" and then "b=2;" give "a=1; b=2; ".
    if (copy.empty() || copy.back() != ';') s.cookies += ';';
    s.cookies += ' ';
    // The whole text goes to the program's cookie store (shared with the other users of
    // its file).
    cookieStore_.Store(hopUrl_, text);
}

void BannerBar::Done(int error) {
    Slot &s = slots_[0];
    const int status = client_->ResponseStatus();
    // A status of 0 is taken like 200. Any other status, or a closing bar, leaves the slot's data
    // and picture as they are.
    if ((status == 200 || status == 0) && !closing_) {
        if (error != HttpOk) {
            s.data.clear();
        } else {
            s.ticks = 0;
            supportShown_ = true;
            if (showSupport) showSupport();
            QImage picture;
            const QByteArray bytes = QByteArray::fromRawData(s.data.data(), qsizetype(s.data.size()));
            // Data that does not decode as a GIF changes neither the picture, `invalid` nor
            // `clickable_`.
            if (picture.loadFromData(bytes, "GIF")) {
                if (picture.width() >= kMinBannerSide && picture.height() >= kMinBannerSide) {
                    Show(picture);
                    s.invalid = false;
                    clickable_ = true;
                } else {
                    s.invalid = true;
                }
            }
        }
    }
    if (requestFinished) requestFinished();
}

void BannerBar::Show(const QImage &picture) {
    picture_ = picture;
    if (showPicture) showPicture(picture_);
}

void BannerBar::Click() {
    Slot &s = slots_[0];
    // A click does nothing without slots, after a too small banner, on the front picture, or when
    // the click address has no ':'.
    if (slotCount_ == 0 || s.invalid || !clickable_ || s.config.click.find(':') == std::string::npos) return;
    const std::string url =
        s.placeholder.empty() ? s.config.click : TMisc::ReplaceFirst(s.config.click, s.placeholder, s.number);
    auto refuse = [this](const char *text) {
        if (alert) alert(text);
    };
    if (url.find('<') != std::string::npos) return refuse(kWrongBannerFormat);
    const size_t bnum = TMisc::FindNoCasePos(url, "bnum");
    if (bnum != std::string::npos) {
        const size_t eq = url.find('=', bnum + 4);
        // Everything after the first '=' that follows "bnum" is trimmed and must be 8 characters
        // long. "bnum=12345678" passes, while "bnum=1234" or "bnum=12345678&x=1" raises
        // kWrongBannerId.
        if (eq != std::string::npos && Trim(std::string_view(url).substr(eq + 1)).size() != 8)
            return refuse(kWrongBannerId);
    }
    // Only a web address goes to the browser: the configuration comes from the network.
    if (!IsWebAddress(url)) return refuse(kWrongBannerFormat);

    if (openBrowser) openBrowser(url);
    hidden_ = true;
    // The period is then set for the next requests. Example: with a period of 30, a click period
    // of 3600 sets 3600, one of 10 keeps 30, and 0 sets kPeriodAfterClickDefault.
    if (hideBar) hideBar();
    // Compared as signed numbers: a negative period after a click leaves the period alone.
    if (s.config.clickPeriod == 0)
        s.period = kPeriodAfterClickDefault;
    else if (int64_t(s.config.clickPeriod) >= int64_t(s.period))
        s.period = uint32_t(s.config.clickPeriod);
}

void BannerBar::Abort() {
    // Nothing is done while no request runs.
    if (client_->Busy()) client_->Abort();
}

}  // namespace qm
