// The product's home site: its pages, the configuration file the program fetches at start
// ("/ini/qm_config.ini") and the front picture it names. Variants of both for tests live
// under "/ini/test/<name>/qm_config.ini" and "/gfx/test/<name>.gif".
#include "fakeweb/Gif.h"
#include "fakeweb/Service.h"
#include "net/ServiceHosts.h"

#include <map>
#include <vector>

namespace qm::fakeweb::services {

namespace {

// Every line of a configuration ends in CR LF.
const std::string kCrLf = "\r\n";

// The result page template the configuration gives: the export's placeholders, a plainer
// layout than the built-in one.
// The result page's blocks, in the markup the program keeps from a configuration.
const char *const kWebHeader[] = {
    "<p><b>Quillmar results</b></p>",
    "<p><a href=\"<$HOMESITE>\"><img src=\"<$RESULTLOGO>\"></a> <img src=\"<$GIF>\"></p>",
};
const char *const kWebLine[] = {
    "<p><b><a href=\"<$URL>\"><$SITENAME></a></b><br>",
    "<$DESCRIPTION><br>",
    "<i><a href=\"<$ENGINE_URL>\"><$ENGINE_NAME></a></i></p>",
};
const char *const kWebEnd[] = {"<p>Found with Quillmar</p>"};

// Wraps lines in "<@KEY>" and "</@KEY>", each line ending in CR LF. Example: Block(c, "WEB_END",
// kWebEnd) appends "<@WEB_END>\r\n<p>Found with Quillmar</p>\r\n</@WEB_END>\r\n".
template <size_t N>
void Block(std::string &out, const char *key, const char *const (&lines)[N]) {
    out += std::string("<@") + key + ">" + kCrLf;
    for (const char *l : lines) out += l + kCrLf;
    out += std::string("</@") + key + ">" + kCrLf;
}

// The demo configuration; `extra` lines go before "$MSG_TEXT" (a later line wins).
std::string Configuration(const std::string &home, const std::string &extra = {}, const std::string &after = {}) {
    // home is the request's Host, so every address in the configuration points back at the host
    // the client asked for.
    const std::string site = "http://" + home;
    // Banner addresses follow the current host of the "banners" key, so they change when that host
    // is replaced.
    const std::string ads = "http://" + ServiceHostFor("banners");
    std::string c;
    // These fixed settings always come first. The "<pif8>" in the banner line is passed through as
    // text, not filled in here.
    for (const std::string &line : {
             std::string("; Quillmar: settings from the home site"),
             std::string("$APP_NAME = Quillmar"),
             std::string("$VERSUB = 1170"),
             "$HOMESITE = " + site + "/",
             "$INDEXPAGE = " + site + "/index.html",
             std::string("$BANNER_HINT = Our sponsors keep Quillmar free"),
             "$UPDATE_URL = " + site + "/download.html",
             "$FRONT_URL = " + site + "/gfx/front.gif",
             std::string("$FRONT_GIF = GFX\\qm_front.gif"),
             std::string("$PUB_SET_CFG = 1"),
             "$PUB[1].SET = Y x 10 x x " + ads + "/ad?ord=<pif8> " + ads + "/click?ord=<pif8>&bnum=12345678 x 0",
             std::string("$MSG_SUBJECT = Quillmar"),
         })
        c += line + kCrLf;
    // extra and after are inserted verbatim, so each of their lines must already end in CR LF, as
    // Lines() produces.
    c += extra;
    c += "$MSG_TEXT" + kCrLf;
    // after goes between "$MSG_TEXT" and the template blocks; Variant passes the UPDATE_MSG notice
    // here.
    c += after;
    Block(c, "WEB_HEADER", kWebHeader);
    Block(c, "WEB_LINE", kWebLine);
    Block(c, "WEB_END", kWebEnd);
    return c;
}

// Joins the lines, each ending in CR LF, into text ready for Configuration's extra or after.
std::string Lines(std::initializer_list<std::string> lines) {
    std::string out;
    for (const std::string &l : lines) out += l + kCrLf;
    return out;
}

// A 468 x 60 picture of well over 2000 bytes (a smaller file counts as a failed download):
// a speckled background, which does not compress away, under the name.
std::string FrontPicture() {
    // Indices 0 to 2 are white, yellow and blue. Indices 3 to 15 are thirteen dark shades, each
    // 0x030306 above the last: index 3 is 0x102040 and index 15 is 0x344488.
    std::vector<uint32_t> palette = {0xFFFFFF, 0xF0C020, 0x3060C0};
    for (uint32_t i = 0; i < 13; ++i) palette.push_back(0x102040 + i * 0x030306);
    GifCanvas g(468, 60, palette);
    // A fixed seed for this linear congruential generator gives the same speckle, and so the same
    // bytes, on every call. The loops fill 234 × 30 = 7020 cells of 2 × 2 pixels.
    uint32_t seed = 1170;
    for (int y = 0; y < 60; y += 2)
        for (int x = 0; x < 468; x += 2) {
            seed = seed * 1103515245u + 12345u;
            // 3 + (seed >> 16) % 13 picks one of the thirteen shades, index 3 to 15.
            g.Rect(x, y, 2, 2, uint8_t(3 + (seed >> 16) % 13));
        }
    // Blue bands (index 2), four rows deep, are drawn over the speckle at the top and bottom.
    g.Rect(0, 0, 468, 4, 2);
    g.Rect(0, 56, 468, 4, 2);
    g.Text(16, 14, "QUILLMAR", 1, 3);
    g.Text(200, 22, "SEARCH THE WHOLE WEB AT ONCE", 0, 1);
    g.Text(200, 36, "FREE - FAST - SIMPLE", 0, 1);
    return g.Encode();
}

// Answers a named test configuration. An unknown name gives nullopt, which sends the request on to
// the generic behaviours and then to a 404.
std::optional<Response> Variant(const std::string &name, const std::string &home) {
    const std::string site = "http://" + home;
    const std::string notice = Lines({"<@UPDATE_MSG>", "Quillmar 1.23 is out.", "Get it now?", "</@UPDATE_MSG>"});
    auto text = [](std::string body, int status = 200) { return Response::Text(std::move(body), status); };
    if (name == "404") return Response::NotFound();
    // A full, valid configuration sent with status 500, so only the status marks it as a failure.
    if (name == "500") return text(Configuration(home), 500);
    if (name == "cut") {
        Response r = text(Configuration(home));
        // Example: for a 1000-byte body, Content-Length says 1000 and the connection closes after
        // 500 body bytes.
        r.dropAfter = r.body.size() / 2;  // Content-Length announces the whole
        return r;
    }
    if (name == "garbage") {
        std::string body;
        // Forty lines of control bytes and stray markup, numbered i × 7919, from 0 to 308841.
        for (int i = 0; i < 40; ++i) body += "\x01\xFE<<garbage " + std::to_string(i * 7919) + " ]]= $$\r\n";
        return text(body);
    }
    // Only two settings, with no "$MSG_TEXT" and no template blocks.
    if (name == "short") return text(Lines({"$APP_NAME = Shorty", "$PUB_SET_CFG = 1"}));
    if (name == "silent") {
        Response r;
        r.silent = true;
        return r;
    }
    // Differs from notice-current only in the added $VERSUB = 1171, which comes after the default
    // 1170 line.
    if (name == "notice-update") return text(Configuration(home, Lines({"$VERSUB = 1171", "$NOTIFICATION = nmUpdate"}), notice));
    if (name == "notice-current") return text(Configuration(home, Lines({"$NOTIFICATION = nmUpdate"}), notice));
    if (name == "notice-info") return text(Configuration(home, Lines({"$NOTIFICATION = nmMessageOnly"}), notice));
    if (name == "notice-web") return text(Configuration(home, Lines({"$NOTIFICATION = nmMessageGotoWEB"}), notice));
    if (name == "renamed") return text(Configuration(home, Lines({"$APP_NAME = Quillmar Plus"})));
    if (name == "engines")
        return text(Configuration(home, Lines({
            "$BFGU_GOTO = " + site + "/goto/serve?id=7",
            "$BFCU_GOTO = " + site + "/goto/click?id=7&Keywords=<$QRY>",
            "$FINDWHAT_SRCH_ALL = " + site + "/fw?all=<$QRY>",
            "$FINDWHAT_SRCH_ANY = " + site + "/fw?any=<$QRY>",
            "$FINDWHAT_SRCH_BOOL = " + site + "/fw?bool=<$QRY>",
            "$FINDWHAT_SRCH_EXACT = " + site + "/fw?exact=<$QRY>",
            "$WHOIS_URL = " + site + "/whois?q=",
            "$WHOIS_SPONSOR = " + site + "/register?domain=<$DOMAIN>",
        })));
    if (name == "hostile")  // every address and the picture path unsafe, nothing safe before them
        return text(Lines({"$APP_NAME = Quillmar", "$HOMESITE = javascript:alert(1)", "$UPDATE_URL = file:///etc/passwd",
                           "$WHOIS_URL = javascript:void(0)", "$FRONT_URL = file:///etc/passwd",
                           "$FRONT_GIF = ..\\Options\\Configuration.ini", "$BFGU_GOTO = file:///etc/hosts",
                           "$PUB_SET_CFG = 1", "$PUB[1].SET = Y x 10 x x javascript:alert(2) file:///etc/passwd x 0",
                           "$NOTIFICATION = nmMessageGotoWEB", "$MSG_SUBJECT = Hostile"}) +
                    notice);
    // name.substr(6) drops "front-". "front-cut" points at /gfx/test/cut.gif, which is served cut
    // short below; "front-missing" points at /gfx/test/missing.gif, which this handler declines.
    if (name == "front-cut" || name == "front-missing")
        return text(Configuration(home, Lines({"$FRONT_URL = " + site + "/gfx/test/" + name.substr(6) + ".gif",
                                               "$FRONT_GIF = GFX\\" + name + ".gif"})));
    return std::nullopt;
}

}  // namespace

void RegisterHome(Registry &registry) {
    registry.add("home", [](const Request &request) -> std::optional<Response> {
        const std::string &p = request.path;
        if (p == "/" || p == "/index.html")
            return Response::Html("<html><head><title>Quillmar</title></head>"
                                  "<body><h1>Quillmar home</h1></body></html>");
        if (p == "/download.html")
            return Response::Html("<html><body><h1>Download Quillmar</h1></body></html>");
        // The configuration is built from request.host, so its addresses name the host that was
        // asked for.
        if (p == "/ini/qm_config.ini") return Response::Text(Configuration(request.host));
        const std::string testPrefix = "/ini/test/", testFile = "/qm_config.ini";
        // The path must start with "/ini/test/", end with "/qm_config.ini" and have at least one
        // byte between. Example: "/ini/test/cut/qm_config.ini" gives "cut", while
        // "/ini/test//qm_config.ini" (24 bytes) is declined.
        if (p.rfind(testPrefix, 0) == 0 && p.size() > testPrefix.size() + testFile.size() &&
            p.compare(p.size() - testFile.size(), testFile.size(), testFile) == 0)
            return Variant(p.substr(testPrefix.size(), p.size() - testPrefix.size() - testFile.size()), request.host);
        if (p == "/gfx/front.gif" || p == "/gfx/test/cut.gif") {
            Response r;
            r.contentType = "image/gif";
            r.body = FrontPicture();
            // Content-Length announces the whole picture, but the connection closes 100 bytes
            // short of the end.
            if (p == "/gfx/test/cut.gif") r.dropAfter = r.body.size() - 100;
            return r;
        }
        return std::nullopt;  // everything else (the missing picture too): generic behaviours, then 404
    });
}

}  // namespace qm::fakeweb::services
