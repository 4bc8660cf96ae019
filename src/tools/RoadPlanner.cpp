// The road planner's tables, requests, saved text and controller.
#include "tools/RoadPlanner.h"

#include "net/HttpClients.h"
#include "tools/OsmPlanner.h"
#include "tools/ToolServices.h"

#include "net/ServiceHosts.h"
#include "toolkit/AtomicFile.h"
#include "toolkit/Misc.h"

namespace qm {

namespace {

// A placeholder whose value is null stays in the path as written, so a US place lacking both a ZIP
// and city plus state sends "[CITY1]" literally.
const char kUsTemplate[] = "/directions.asp?OAD2=[ADR1]&OAD3=[CITY1]&DAD2=[ADR2]&DAD3=[CITY2]&showmap=1&PCT=[MODE]";
// [P1] and [P2] receive country codes from RoadCountries; an unknown country index fills them with
// nothing.
const char kEuTemplate[] =
    "/cgi-bin/geo/isroad.exe?Depart_Ville=[V1]&Depart_Code_Postal=[C1]&Depart_Pays=[P1]&Arrivee_Ville=[V2]"
    "&Arrivee_Code_Postal=[C2]&Arrivee_Pays=[P2]&Optimisation=T&carte=0&u=isroad&Lng=f&Mod=_IT.mod&Page=v&option=T"
    "&x=7&y=9";

// Fills the placeholders of a template in one pass: each placeholder is replaced once (the
// first occurrence, ASCII case ignored) by its encoded value, and a value that was put in is
// never searched again. A null value leaves its placeholder as it stands.
std::string FillTemplate(std::string_view tmpl, const std::vector<std::pair<std::string_view, const std::string *>> &fills) {
    // A match: where the placeholder starts in the template, its length, and the value to put
    // there.
    struct Hit {
        size_t pos, len;
        const std::string *value;
    };
    std::vector<Hit> hits;
    for (const auto &[name, value] : fills) {
        if (!value) continue;
        // Only the first occurrence of each placeholder is found.
        size_t pos = TMisc::FindNoCasePos(tmpl, name);
        if (pos != std::string_view::npos) hits.push_back({pos, name.size(), value});
    }
    // Sorting by position lets the output be built in one left-to-right copy; a hit that starts
    // before the end of the previous one is skipped.
    std::sort(hits.begin(), hits.end(), [](const Hit &a, const Hit &b) { return a.pos < b.pos; });
    std::string out;
    size_t at = 0;
    for (const Hit &h : hits) {
        if (h.pos < at) continue;  // placeholders never overlap in the templates
        out.append(tmpl.substr(at, h.pos - at));
        // The substituted text is never rescanned, so a value that contains a placeholder name is
        // not replaced again.
        out += EncodeRoadValue(*h.value);
        at = h.pos + h.len;
    }
    out.append(tmpl.substr(at));
    // Any space still left in the result becomes "+".
    return TMisc::ReplaceChar(out, ' ', '+');
}

// "[CITY1]": the ZIP code, else "city, state" when both are given, else nothing to fill.
std::optional<std::string> UsPlaceText(const RoadUsPlace &p) {
    // Fields are trimmed first, so a ZIP of spaces counts as missing. With no ZIP, city "Austin"
    // and state "TX" give "Austin, TX"; a city without a state gives nothing.
    std::string zip = Trim(p.zip), city = Trim(p.city), state = Trim(p.state);
    if (!zip.empty()) return zip;
    if (!city.empty() && !state.empty()) return city + ", " + state;
    return std::nullopt;
}

const char *CountryName(int index) {
    // Indices outside the table, such as FindRoadCountry's -1, give an empty string instead of
    // reading past the array.
    return index >= 0 && index < kRoadCountryCount ? RoadCountries()[size_t(index)].name : "";
}
const char *CountryCode(int index) {
    return index >= 0 && index < kRoadCountryCount ? RoadCountries()[size_t(index)].code : "";
}

std::string SafeFileName(std::string name) {
    // Only "/" is replaced, so a town name containing one cannot turn the suggested name into a
    // path; other characters are kept.
    for (char &c : name)
        if (c == '/') c = '-';
    return name;
}

}  // namespace

const std::array<RoadCountry, kRoadCountryCount> &RoadCountries() {
    // Built once, on first call; positions in this table are the country indices that RoadEuPlace
    // holds and that CountryName, CountryCode and FindRoadCountry use.
    static const std::array<RoadCountry, kRoadCountryCount> table{{
        {"Albanie", "355"},        {"Allemagne", "49"},  {"Andore", "376"},       {"Arménie", "374"},
        {"Autriche", "43"},        {"Azerbaïdjan", "994"}, {"Belgique", "32"},    {"Biélorussie", "375"},
        {"Bosnie", "387"},         {"Bulgarie", "359"},  {"Chypre", "357"},       {"Croatie", "385"},
        {"Danemark", "45"},        {"Espagne", "34"},    {"Estonie", "372"},      {"Finlande", "358"},
        {"France", "33"},          {"Géorgie", "995"},   {"Gilbraltar", "350"},   {"Grande-Bretagne", "44"},
        {"Grèce", "30"},           {"Hongrie", "36"},    {"Iles Féroé", "298"},   {"Irlande", "353"},
        {"Islande", "354"},        {"Italie", "39"},     {"Lettonie", "371"},     {"Liechtenstein", "411"},
        {"Lituanie", "370"},       {"Luxembourg", "352"}, {"Macédoine", "389"},   {"Malte", "356"},
        {"Moldavie", "373"},       {"Monaco", "331"},    {"Norvège", "47"},       {"Pays-Bas", "31"},
        {"Pologne", "48"},         {"Portugal", "351"},  {"Roumanie", "40"},      {"Russie", "7"},
        {"San Marin", "391"},      {"Slovaquie", "42"},  {"Slovénie", "386"},     {"Suède", "46"},
        {"Suisse", "41"},          {"Bohème-Moravie", "421"}, {"Turquie", "90"},  {"Ukraine", "380"},
        {"Vatican", "392"},        {"Yougoslavie", "381"},
    }};
    return table;
}

// Tries a name match first, then text of at most three digits read as an index; the digits-only
// test rules out a sign, and an index not below kRoadCountryCount gives -1.
int FindRoadCountry(std::string_view nameOrIndex) {
    std::string text = Trim(nameOrIndex);
    if (text.empty()) return -1;
    for (int i = 0; i < kRoadCountryCount; ++i)
        if (SameTextNoCase(RoadCountries()[size_t(i)].name, text)) return i;
    if (text.find_first_not_of("0123456789") == std::string::npos && text.size() <= 3) {
        int i = int(Atol(text));
        if (i < kRoadCountryCount) return i;
    }
    return -1;
}

const RoadTexts &RoadPlannerTexts(RoadMode mode) {
    // Both text sets are built once and returned by reference; every mode other than Europe gets
    // the US texts.
    static const RoadTexts us{"USA Road planner",
                              "Create Road plan",
                              "Flip locations",
                              "Print the current road plan",
                              "Save the road plan to disk",
                              "See distance in Kilometers",
                              "Brought to you by : LycosTravel",
                              "visit this web site to seek other road plans",
                              "Total distance",
                              true,
                              "road-us",
                              "No road plan found."};
    static const RoadTexts eu{"Itinéraire routier européen",
                              "Création de l'itinéraire",
                              "Intervertir les localités",
                              "Imprimer l'ittinéraire",
                              "Sauver l'ittinéraire sur disque",
                              "Distance en kilomètres",
                              "Fournit par : ItiRoute Europe",
                              "Visiter ce site pour trouver d'autres ittinéraires",
                              "Distance",
                              false,
                              "road-eu",
                              "Aucun itinéraire trouvé."};
    return mode == RoadMode::Europe ? eu : us;
}

std::string RoadHomePage(RoadMode mode) {
    return "http://" + ServiceHostFor(RoadPlannerTexts(mode).hostKey) + "/";
}

RoadMode RoadPlannerForLanguage(std::string_view language) {
    // Only "French", trimmed and case ignored, selects the European planner; every other value,
    // empty included, gives the US one.
    return SameTextNoCase(Trim(language), "French") ? RoadMode::Europe : RoadMode::US;
}

std::string EncodeRoadValue(std::string_view value) {
    // Space becomes "+", letters, digits and "- . _ , *" pass unchanged, and every other byte
    // becomes %XX in upper-case hex: UTF-8 "É" turns into "%C3%89".
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    // Reading bytes as unsigned char keeps c >> 4 within 0 to 15 for bytes above 127.
    for (unsigned char c : value) {
        if (c == ' ') out += '+';
        else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
                 c == '_' || c == ',' || c == '*')
            out += char(c);
        else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string UsRoadRequest(const RoadUsPlace &from, const RoadUsPlace &to, bool fastest) {
    const std::string adr1 = Trim(from.address), adr2 = Trim(to.address);
    const std::optional<std::string> city1 = UsPlaceText(from), city2 = UsPlaceText(to);
    // Addresses are always filled, even when empty, whereas a city may stay as its placeholder;
    // fastest selects "short", otherwise "easy".
    const std::string mode = fastest ? "short" : "easy";
    return FillTemplate(kUsTemplate, {{"[ADR1]", &adr1},
                                      {"[ADR2]", &adr2},
                                      {"[CITY1]", city1 ? &*city1 : nullptr},
                                      {"[CITY2]", city2 ? &*city2 : nullptr},
                                      {"[MODE]", &mode}});
}

std::string EuRoadRequest(const RoadEuPlace &from, const RoadEuPlace &to) {
    const std::string v1 = Trim(from.town), v2 = Trim(to.town), c1 = Trim(from.code), c2 = Trim(to.code);
    // The country fields are indices, turned into codes here; out-of-range ones give "".
    const std::string p1 = CountryCode(from.country), p2 = CountryCode(to.country);
    return FillTemplate(kEuTemplate,
                        {{"[V1]", &v1}, {"[V2]", &v2}, {"[C1]", &c1}, {"[C2]", &c2}, {"[P1]", &p1}, {"[P2]", &p2}});
}

std::string RoadSuggestedName(RoadMode mode, const RoadUsPlace &usFrom, const RoadUsPlace &usTo,
                              const RoadEuPlace &euFrom, const RoadEuPlace &euTo) {
    // Towns and cities are trimmed, and the result always ends in ".txt".
    if (mode == RoadMode::Europe)
        return SafeFileName("Itinéraire " + Trim(euFrom.town) + " - " + Trim(euTo.town) + ".txt");
    return SafeFileName(Trim(usFrom.city) + " - " + Trim(usTo.city) + ".txt");
}

std::string RoadSavedText(RoadMode mode, const RoadUsPlace &usFrom, const RoadUsPlace &usTo,
                          const RoadEuPlace &euFrom, const RoadEuPlace &euTo, const std::vector<RoadRow> &rows) {
    std::string out;
    // Every line, blank ones included, ends with CRLF.
    auto line = [&out](const std::string &text) { out += text + "\r\n"; };
    if (mode == RoadMode::Europe) {
        auto place = [&](const RoadEuPlace &p) {
            line("Ville:\t" + Trim(p.town));
            line("Code postal:\t" + Trim(p.code));
            line(std::string("Pays:\t") + CountryName(p.country));
        };
        line("--------- Ville de départ ---------");
        line("");
        place(euFrom);
        line("");
        line("--------- Ville de d'arrivée ---------");
        line("");
        place(euTo);
        line("");
        line("");
        line("");
        line("############## ITINERAIRE ##############");
    } else {
        auto place = [&](const RoadUsPlace &p) {
            line("Address:\n" + Trim(p.address));
            line("City:\n" + Trim(p.city));
            line("State:\n" + Trim(p.state));
            line("ZIP code:\n" + Trim(p.zip));
        };
        line("--------- From ---------");
        line("");
        place(usFrom);
        line("");
        line("--------- To ---------");
        line("");
        place(usTo);
        line("");
        line("");
        line("");
        line("############## Road Plan ##############");
    }
    line("");
    line("");
    // Each row becomes "(distance)", a tab, then the step.
    for (const auto &r : rows) line("(" + r.distance + ")\t" + r.step);
    return out;
}

std::array<std::string, 2> RoadPrintHeadings(RoadMode mode, const RoadUsPlace &usFrom, const RoadUsPlace &usTo,
                                             const RoadEuPlace &euFrom, const RoadEuPlace &euTo) {
    if (mode == RoadMode::Europe) {
        auto place = [](const RoadEuPlace &p) {
            // Parts are joined even when empty, so missing fields leave bare separators.
            return Trim(p.town) + " - " + Trim(p.code) + " " + CountryName(p.country);
        };
        return {"From: " + place(euFrom), "To: " + place(euTo)};
    }
    auto place = [](const RoadUsPlace &p) {
        return Trim(p.address) + " - " + Trim(p.city) + " " + Trim(p.state) + " " + Trim(p.zip);
    };
    return {"From: " + place(usFrom), "To: " + place(usTo)};
}

std::string FileNotWrittenMessage(const std::string &path) { return "The file could not be written.\n\n" + path; }

// ---- RoadPlanner ----

RoadPlanner::RoadPlanner(QObject *parent) : QObject(parent) {}

RoadPlanner::~RoadPlanner() = default;

void RoadPlanner::SelectPlanner(RoadMode mode) {
    // Choosing Europe forces kilometres on and converts the rows; going back to US keeps the
    // current unit.
    mode_ = mode;
    emit modeChanged(mode);
    if (mode == RoadMode::Europe) SetKm(true);
}

void RoadPlanner::SetKm(bool km) {
    km_ = km;
    // Rows are converted before the signals, so rowsChanged listeners see the new unit; both
    // signals fire even when km is unchanged.
    SwitchRoadUnits(rows_, km);
    emit kmChanged(km);
    emit rowsChanged();
}

void RoadPlanner::SetRows(std::vector<RoadRow> rows) {
    rows_ = std::move(rows);
    emit rowsChanged();
}

std::string RoadPlanner::RequestPath() const {
    // Built from the current mode and fields at call time.
    return mode_ == RoadMode::Europe ? EuRoadRequest(euFrom, euTo) : UsRoadRequest(usFrom, usTo, fastest);
}

std::string RoadPlanner::RequestUrl() const {
    return "http://" + ServiceHostFor(RoadPlannerTexts(mode_).hostKey) + RequestPath();
}

void RoadPlanner::setBusy(bool busy) {
    // Signals only on an actual change.
    if (busy_ == busy) return;
    busy_ = busy;
    emit busyChanged(busy);
}

bool RoadPlanner::UsesToday() const {
    // Without a makeClient factory the planner always uses the page request.
    return makeClient && ChooseToolService(service, RoadPlannerTexts(mode_).hostKey) ==
                             ToolService::Today;
}

std::vector<RoadRow> RoadPlanner::PrintRows() const {
    std::vector<RoadRow> rows = rows_;
    // The credit becomes one extra row with an empty second field.
    if (!attribution_.empty()) rows.push_back({attribution_, ""});
    return rows;
}

bool RoadPlanner::Request() {
    // Returns false only while busy or when the page client could not start; on the OSM path the
    // outcome arrives later through the callback.
    if (busy_) return false;
    if (UsesToday()) {
        // The OSM planner is made on first use, so nominatimUrl and osrmUrl are read only then.
        if (!osm_) {
            OsmSettings s;
            if (!nominatimUrl.empty()) s.nominatimUrl = nominatimUrl;
            if (!osrmUrl.empty()) s.osrmUrl = osrmUrl;
            osm_ = new OsmPlanner(makeClient, s, this);
        }
        // A page request still in flight is aborted so it cannot race the OSM plan.
        if (client_ && client_->Busy()) client_->Abort();
        const bool europe = mode_ == RoadMode::Europe;
        const std::string from = europe ? EuPlaceQuery(euFrom) : UsPlaceQuery(usFrom);
        const std::string to = europe ? EuPlaceQuery(euTo) : UsPlaceQuery(usTo);
        lastRequest_ = from + " -> " + to;
        // The mode at request time is kept apart from mode_, so switching modes while busy does
        // not change how this answer is read.
        requestMode_ = mode_;
        setBusy(true);
        // "Fastest route" asks OSRM's route; the easier plan is its alternative.
        osm_->Plan(from, to, europe || fastest, [this](const OsmPlan &plan) {
            setBusy(false);
            if (!plan.failure.empty()) {
                // One row says why; the credit stays with the plan it belonged to.
                attribution_.clear();
                SetRows({{plan.failure, ""}});
                emit notice(plan.failure);
                emit finished(false);
                return;
            }
            // The credit is set only for a plan that succeeded, and the rows use the unit current
            // when the answer comes.
            attribution_ = kOsmAttribution;
            SetRows(OsrmPlanRows(plan.route, km_));
            emit finished(true);
        });
        return true;
    }
    attribution_.clear();
    if (!client_) {
        // Made once; each data chunk is appended to stream_, and the end of a request goes to
        // onDone.
        client_ = MakeHttpClient(kToolLimits, {}, this).release();
        connect(client_, &THttpCli::OnDocData, this,
                [this](THttpCli *, const char *data, qsizetype n) { stream_.append(data, size_t(n)); });
        connect(client_, &THttpCli::OnRequestDone, this, [this](THttpCli *, HttpRequest, int error) { onDone(error); });
    }
    // A request still running is aborted before the new one starts.
    if (client_->Busy()) client_->Abort();
    lastRequest_ = RequestPath();
    requestMode_ = mode_;
    setBusy(true);
    // Cleared after busy is set, so the new page starts from no bytes.
    stream_.clear();
    // Proxy settings are applied again on each request, so changes made meanwhile take effect.
    if (proxy) ApplyProxySettings(*client_, proxy());
    client_->URL = RequestUrl();
    if (!client_->GetASync()) {
        // The client was still finishing the aborted request: nothing was sent.
        setBusy(false);
        emit notice(RoadPlannerTexts(mode_).noPlan);
        emit finished(false);
        return false;
    }
    return true;
}

void RoadPlanner::onDone(int error) {
    if (!busy_) return;  // the end of an aborted request
    std::string page;
    // swap empties stream_ and hands its bytes to Answer without a copy.
    page.swap(stream_);
    Answer(error, page);
}

void RoadPlanner::Answer(int error, const std::string &page) {
    // While busy, the mode the request was started in decides how the page is read; a direct call
    // uses the current mode.
    const RoadMode mode = busy_ ? requestMode_ : mode_;
    const RoadTexts &t = RoadPlannerTexts(mode);
    bool plan = false;
    if (error != HttpOk) {
        emit notice(std::string(t.noPlan) + "\n\n" + HttpErrorText(error));
    } else if (page.empty()) {
        emit notice(t.noPlan);
    } else {
        std::vector<RoadRow> rows;
        // Lets a scanner process pending events and stop early: it returns false once busy drops
        // or closing() reports true.
        auto keepGoing = [this] {
            if (pump) pump();
            return busy_ && !(closing && closing());
        };
        // The US scanner gets km_ so its distances come out in the current unit; European totals
        // are added only when rows were found.
        rows = mode == RoadMode::Europe ? ScanEuRoadPage(page, keepGoing) : ScanUsRoadPage(page, km_, keepGoing);
        plan = !rows.empty();
        if (plan && mode == RoadMode::Europe) AppendEuRoadTotals(rows);
        SetRows(std::move(rows));
        // No notice is shown while the window is closing.
        if (!plan && !(closing && closing())) emit notice(t.noPlan);
    }
    // Busy clears after the rows are set, so listeners of finished see the final rows.
    setBusy(false);
    stream_.clear();
    emit finished(plan);
}

bool RoadPlanner::ReadPage(std::string_view page) {
    // Reads a page at once with the current mode; busy is untouched and only rowsChanged is
    // emitted.
    std::vector<RoadRow> rows = mode_ == RoadMode::Europe ? ScanEuRoadPage(page) : ScanUsRoadPage(page, km_);
    bool plan = !rows.empty();
    if (plan && mode_ == RoadMode::Europe) AppendEuRoadTotals(rows);
    SetRows(std::move(rows));
    return plan;
}

void RoadPlanner::Flip() {
    // Only the current mode's places are swapped; the rows are left as they are.
    if (mode_ == RoadMode::Europe) std::swap(euFrom, euTo);
    else std::swap(usFrom, usTo);
}

std::string RoadPlanner::SuggestedFileName() const { return RoadSuggestedName(mode_, usFrom, usTo, euFrom, euTo); }

std::string RoadPlanner::SavedText() const {
    std::string text = RoadSavedText(mode_, usFrom, usTo, euFrom, euTo, rows_);
    // The credit follows the rows after a blank line.
    if (!attribution_.empty()) text += "\r\n" + attribution_ + "\r\n";
    return text;
}

// Returns false when the file was not written, the case FileNotWrittenMessage describes.
bool RoadPlanner::SaveTo(const std::string &path) const { return WriteFileAtomic(path, SavedText()); }

std::array<std::string, 2> RoadPlanner::PrintHeadings() const {
    return RoadPrintHeadings(mode_, usFrom, usTo, euFrom, euTo);
}

}  // namespace qm
