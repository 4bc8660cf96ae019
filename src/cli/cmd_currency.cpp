// quillmar-cli currency: the currency converter without a window.
//   currency --list                                   the 167 currencies
//   currency parse [--amount TEXT] FILE               the rate reader on a saved answer
//   currency [--service ecb|classic] [--flip N] [--no-convert] -- AMOUNT FROM TO
//       one conversion over the network (--demo: on the fake web), then N flips
//   currency rates [--date YYYY-MM-DD] --format json  the euro reference rates of a day
#include "cli/WebCli.h"
#include "net/HttpCli.h"
#include "net/Proxy.h"
#include "toolkit/AtomicFile.h"
#include "toolkit/EventPump.h"
#include "toolkit/Misc.h"
#include "tools/Currency.h"
#include "tools/CurrencyConverter.h"
#include "tools/EcbSource.h"
#include "tools/NumberText.h"
#include "tools/ToolServices.h"
#include "settings/DataRoot.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

namespace {

// A single usage line that Fail prints after "quillmar-cli currency ".
constexpr const char *kUsage =
    "--list | parse [--amount TEXT] FILE | rates [--date YYYY-MM-DD] | [--service ecb|classic] [--flip N] "
    "[--no-convert] -- AMOUNT FROM TO   (--format json|tsv)";

// Exit status 2 marks bad arguments. Failed lookups and conversions return 1 instead.
int Fail(const std::string &message) {
    std::fprintf(stderr, "quillmar-cli currency: %s\nusage: quillmar-cli currency %s\n", message.c_str(), kUsage);
    return 2;
}

// JSON has no NaN or infinity, so those values print as null, like a missing value. std::to_chars
// writes the shortest text that reads back to the same double, so 0.5 gives "0.5".
std::string Number(std::optional<double> v) {
    if (!v || !std::isfinite(*v)) return "null";
    char text[64];
    auto r = std::to_chars(text, text + sizeof text, *v);
    return std::string(text, r.ptr);
}

// Returns a quoted and escaped JSON string, or null when there is no value.
std::string Text(const std::optional<std::string> &s) {
    if (!s) return "null";
    std::string out;
    qm::AppendJsonString(out, *s);
    return out;
}

void Print(const std::string &out) { std::fwrite(out.data(), 1, out.size(), stdout); }

// Prints every row of the currency table with its position, as a JSON array or as tab-separated
// lines.
int List(const std::string &format) {
    std::string out = format == "json" ? "[" : "";
    for (int i = 0; i < qm::kCurrencyCount; ++i) {
        const auto &c = qm::CurrencyTable()[size_t(i)];
        if (format == "json") {
            out += (i ? ",\n  {\"index\": " : "\n  {\"index\": ") + std::to_string(i) + ", \"name\": " + Text(c.name) +
                   ", \"code\": " + Text(c.code) + "}";
        } else {
            out += std::to_string(i) + "\t" + c.name + "\t" + c.code + "\n";
        }
    }
    if (format == "json") out += "\n]\n";
    Print(out);
    return 0;
}

// Reads the rate from a saved quote answer and multiplies it by --amount, which defaults to "1.0".
// The product is formatted with the regional decimal separator, so a rate of 1.5 and an amount of
// 2 give 3 written in that form. The exit is 1 when no rate is found.
int Parse(const std::string &file, const std::string &amount, const std::string &format) {
    std::string body;
    if (!qm::ReadWholeFile(file, body)) {
        std::fprintf(stderr, "quillmar-cli currency: cannot read %s\n", file.c_str());
        return 1;
    }
    std::optional<double> rate;
    if (auto value = qm::ScanQuoteAnswer(body)) rate = qm::RateFromValue(*value);
    std::optional<std::string> result;
    if (rate) result = qm::FormatGeneral(*rate * qm::ReadDecimal(qm::Trim(amount)), qm::RegionalDecimalSeparator());
    if (format == "json")
        Print(std::string("{\"found\": ") + (rate ? "true" : "false") + ", \"rate\": " + Number(rate) +
              ", \"result\": " + Text(result) + "}\n");
    else
        Print(rate ? Number(rate) + "\t" + *result + "\n" : "not found\n");
    return rate ? 0 : 1;
}

// A currency the reference rates may hold: a row of the table (by code or index), or any
// three-letter code.
std::optional<std::string> EcbCode(const std::string &word) {
    // A table match comes first. Only a word the table does not know falls through to the
    // three-letter check.
    const int row = qm::FindCurrency(word);
    if (row >= 0) return std::string(qm::CurrencyTable()[size_t(row)].code);
    if (word.size() != 3) return std::nullopt;
    std::string code;
    for (char c : word) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return std::nullopt;
        // Clearing bit 0x20 turns an ASCII lowercase letter into uppercase and leaves uppercase
        // letters as they are, so "usd" becomes "USD".
        code += char(c & ~0x20);
    }
    return code;
}

// Loads the daily (or the 90-day) rates through the kept copy.
qm::EcbResult LoadRates(const qm::cli::WebCliSession &session, bool history) {
    const qm::Options &opt = session.Opts();
    qm::EcbSource source(qm::ToolClientFactory(opt), qm::DataRoot(session.Root()).cacheFolder("ECB"), opt.ecbUrl);
    qm::EcbResult result;
    bool over = false;
    QEventLoop loop;
    source.Load(history, [&](const qm::EcbResult &r) {
        result = r;
        over = true;
        loop.quit();
    });
    if (!over) loop.exec();
    return result;
}

// `head` ends in ", " so its fields come before "error" in the same object. The reason is also
// written to stderr.
int Error(const std::string &head, const std::string &reason) {
    Print("{" + head + "\"error\": " + Text(reason) + "}\n");
    std::fprintf(stderr, "quillmar-cli currency: %s\n", reason.c_str());
    return 1;
}

// Loads the longer history only when a date is asked for. Without a date, the first day in the
// result is printed.
int Rates(const qm::cli::GlobalOptions &g, const std::string &date) {
    qm::cli::WebCliSession session;
    if (!session.Open(g, "currency")) return 1;
    const qm::EcbResult r = LoadRates(session, !date.empty());
    // No days at all is an error. Days that come with a failure still print, with the failure as
    // "warning".
    if (r.days.empty()) return Error("\"service\": \"ecb\", ", r.failure.empty() ? "no rate yet" : r.failure);
    const qm::EcbDay *day = date.empty() ? &r.days.front() : qm::EcbDayOn(r.days, date);
    if (!day) return Error("\"service\": \"ecb\", ", "no reference rate on " + date);
    std::string out = "{\"date\": " + Text(day->date) + ", \"base\": \"EUR\", \"rates\": {";
    bool first = true;
    for (const auto &[code, rate] : day->rates) {
        out += (first ? "" : ", ") + Text(code) + ": " + Number(rate);
        first = false;
    }
    out += "}";
    if (!r.failure.empty()) out += ", \"warning\": " + Text(r.failure);
    Print(out + "}\n");
    return 0;
}

int ConvertEcb(const qm::cli::WebCliSession &session, const std::vector<std::string> &words, const std::string &format) {
    const auto from = EcbCode(words[1]), to = EcbCode(words[2]);
    // `from ? 2 : 1` names the first word that was not recognised. When FROM is valid and TO is
    // not, words[2] is quoted.
    if (!from || !to) return Fail("unknown currency \"" + words[from ? 2 : 1] + "\"");
    const double amount = qm::ReadDecimal(qm::Trim(words[0]));
    const std::string head = "\"amount\": " + Number(amount) + ", \"from\": " + Text(*from) + ", \"to\": " +
                             Text(*to) + ", \"service\": \"ecb\", ";
    const qm::EcbResult r = LoadRates(session, false);
    if (r.days.empty()) return Error(head, r.failure.empty() ? "no rate yet" : r.failure);
    const qm::EcbDay &day = r.days.front();
    // The cross rate always comes from the first day in the result, and that day's date goes into
    // every answer.
    const auto rate = qm::EcbCrossRate(day, *from, *to);
    if (!rate) return Error(head + "\"date\": " + Text(day.date) + ", ", qm::kNoReferenceRate);
    if (format == "json") {
        std::string out = "{" + head + "\"rate\": " + Number(*rate) + ", \"result\": " + Number(*rate * amount) +
                          ", \"date\": " + Text(day.date) + ", \"caption\": " + Text(qm::EcbRateCaption(day));
        if (!r.failure.empty()) out += ", \"warning\": " + Text(r.failure);
        Print(out + "}\n");
    } else {
        Print(Number(*rate * amount) + "\t" + qm::EcbRateCaption(day) + "\n");
    }
    return 0;
}

int Convert(const qm::cli::WebCliSession &session, const std::vector<std::string> &words, int flips, bool convert,
            const std::string &format) {
    // Both currencies must be rows of the table. Unlike EcbCode, this path does not accept
    // arbitrary three-letter codes.
    const int from = qm::FindCurrency(words[1]), to = qm::FindCurrency(words[2]);
    if (from < 0 || to < 0) return Fail("unknown currency \"" + words[from < 0 ? 1 : 2] + "\"");

    qm::CurrencyEnvironment env;
    const qm::ProxyOptions proxy = session.Opts().proxy;
    // The proxy options are copied into the lambda, so the converter keeps no reference into the
    // session.
    env.proxy = [proxy] { return qm::ToProxySettings(proxy); };
    env.message = [](const std::string &text) { std::fprintf(stderr, "quillmar-cli currency: %s\n", text.c_str()); };
    env.pump = [] { qm::EventPump::PumpIfDue(); };
    qm::CurrencyConverter conv(std::move(env));
    conv.SetFrom(from);
    conv.SetTo(to);
    conv.SetAmount(words[0]);

    std::optional<std::string> request, result;
    std::optional<double> rate;
    bool found = false;
    if (convert) {
        QEventLoop loop;
        QObject::connect(&conv, &qm::CurrencyConverter::finished, &loop, [&](bool ok) {
            found = ok;
            loop.quit();
        });
        // A false Start means nothing was sent, which counts as an argument error. The request
        // text is recorded before waiting for the answer.
        if (!conv.Start()) return Fail("nothing to convert");
        request = conv.LastRequest();
        loop.exec();
        if (found) rate = conv.LastRate(), result = conv.Shown();
    }
    std::string flipText = "[";
    // Each entry shows the pair and the shown text as they stand after that flip. Flips run even
    // with --no-convert.
    for (int i = 0; i < flips; ++i) {
        conv.Flip();
        const auto &t = qm::CurrencyTable();
        flipText += std::string(i ? ", " : "") + "{\"from\": " + Text(t[size_t(conv.From())].code) +
                    ", \"to\": " + Text(t[size_t(conv.To())].code) + ", \"result\": " + Text(conv.Shown()) + "}";
    }
    flipText += "]";
    if (format == "json") {
        const auto &t = qm::CurrencyTable();
        std::string head = "{\"amount\": " + Number(qm::ReadDecimal(qm::Trim(words[0]))) + ", \"from\": " +
                           Text(t[size_t(from)].code) + ", \"to\": " + Text(t[size_t(to)].code) +
                           ", \"date\": null, \"service\": \"classic\", ";
        // "error" appears only when a conversion was attempted and did not find a rate.
        if (convert && !found) head += "\"error\": " + Text(conv.Failure()) + ", ";
        Print(head + "\"request\": " + Text(request) + ", \"found\": " + (found ? "true" : "false") + ", \"rate\": " +
              Number(rate) + ", \"result\": " + Text(result) + ", \"last_rate\": " + Number(conv.LastRate()) +
              ", \"flips\": " + flipText + "}\n");
    } else {
        Print((request ? *request : "-") + "\t" + (result ? *result : "not found") + "\n");
    }
    // Exit 1 only for a failed conversion. --no-convert always ends with 0.
    return convert && !found ? 1 : 0;
}

int RunCurrency(const qm::cli::GlobalOptions &g, std::vector<std::string> args) {
    bool list = false, convert = true;
    // The JSON format is the default. --amount is used only by parse.
    std::string format = "json", amount = "1.0", flips = "0", service, date;
    std::vector<std::string> words;
    const std::string error = qm::cli::SplitArguments(
        args, {"--format", "--amount", "--flip", "--service", "--date"}, {"--list", "--no-convert"},
        [&](const std::string &a, const std::string &v) -> std::string {
            if (a == "--list") list = true;
            else if (a == "--no-convert") convert = false;
            else if (a == "--format") format = v;
            else if (a == "--amount") amount = v;
            else if (a == "--flip") flips = v;
            else if (a == "--service") service = v;
            else if (a == "--date") date = v;
            return "";
        },
        words);
    if (!error.empty()) return Fail(error);
    if (format != "json" && format != "tsv") return Fail("unknown format " + format);
    // --list refuses bare words but still honours --format.
    if (list) return words.empty() ? List(format) : Fail("--list takes nothing else");
    if (!words.empty() && words[0] == "parse") {
        if (words.size() != 2) return Fail("parse needs one FILE");
        return Parse(words[1], amount, format);
    }
    if (!words.empty() && words[0] == "rates") {
        if (words.size() != 1) return Fail("rates takes no other word");
        // Only the shape of the date is checked: any ten characters with '-' at positions 4 and 7
        // pass.
        if (!date.empty() && !(date.size() == 10 && date[4] == '-' && date[7] == '-'))
            return Fail("--date takes YYYY-MM-DD");
        return Rates(g, date);
    }
    if (words.size() != 3) return Fail("expected AMOUNT FROM TO");
    // "auto" is accepted too, although the usage text names only ecb and classic.
    if (!service.empty() && service != "ecb" && service != "classic" && service != "auto")
        return Fail("--service takes ecb or classic");
    // The count must be digits only, and at most six of them, so std::stoi below never exceeds
    // 999999.
    if (flips.empty() || flips.find_first_not_of("0123456789") != std::string::npos || flips.size() > 6)
        return Fail("--flip needs a count");
    qm::cli::WebCliSession session;
    if (!session.Open(g, "currency")) return 1;
    if (service.empty()) service = session.Opts().currencyService;
    // Flips and a run without conversion belong to the classic converter's last rate.
    if (convert && flips == "0" &&
        qm::ChooseToolService(service, qm::kQuoteHostKey) == qm::ToolService::Today)
        return ConvertEcb(session, words, format);
    return Convert(session, words, std::stoi(flips), convert, format);
}

qm::cli::CommandRegistration registration("currency", kUsage, RunCurrency);

}  // namespace
