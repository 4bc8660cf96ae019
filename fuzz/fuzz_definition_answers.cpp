// Fuzzes what reads a defined engine's answers: the definition keys, JSON answers by field
// names (for the web list and by column templates for the other pages), click-through links,
// HTML made plain text, and when a refusing service says to come back. The input is cut at the first NUL
// byte into a definition block's keys and an answer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engines/web/DefinitionAnswers.h"
#include "toolkit/Misc.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    const size_t nul = input.find('\0');
    const std::string_view keys = input.substr(0, nul);
    const std::string_view answer = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);

    qm::TemplateEngineTable table;
    if (!table.LoadEngineGroupText("<#FILES>\nF\n</#FILES>\n<%F>\n" + std::string(keys) + "\n</%F>\n")) return 0;
    qm::TWebBot bot = table.Definitions()[0];
    bot.format = qm::AnswerFormat::Json;
    for (int page = 0; page < 3; ++page) (void)bot.Request("a+b", "fr", page);

    bool readable = false;
    for (qm::TemplateRecord &r : qm::ReadJsonRecords(bot, answer, "en", &readable)) {
        Check(readable && !r.title.empty() && !r.link.empty());
        Check(qm::HtmlToPlainText(r.title) == r.title || r.title.find('&') != std::string::npos ||
              r.title.find('<') != std::string::npos);  // plain already, unless decoding made markup
        (void)qm::FinishRecord(bot, r);
    }

    // The same answer as rows of the forum page's list, through the keys' column templates.
    qm::KindRows kind;
    kind.columns = {"Forum / List", "Type", "Source", "Description", "URL"};
    for (qm::TemplateRecord &r : qm::ReadJsonRecords(bot, answer, "en", nullptr, &kind, "F")) {
        Check(r.cells.size() == kind.columns.size() && r.cells[2] == "F");
        for (const std::string &cell : r.cells) Check(cell.empty() || (cell.front() != ' ' && cell.back() != ' '));
    }
    const int64_t now = 1'800'000'000;
    const qm::FieldLookup header = [answer](std::string_view) { return std::string(answer.substr(0, 40)); };
    const int64_t at = qm::RetryTimeOf(header, answer, now);
    Check(at == 0 || (at > now && at <= now + 24 * 60 * 60));
    bot.backoffField = "backoff";
    const int64_t wait = qm::BackoffSeconds(bot, answer);
    Check(wait >= 0 && wait <= 24 * 60 * 60);

    const std::string plain = qm::HtmlToPlainText(answer);
    Check(plain.empty() || (plain.front() != ' ' && plain.back() != ' '));
    Check(plain.find("  ") == std::string::npos);

    bot.unwrap.param = "uddg";
    bot.unwrap.base64Param = "u";
    bot.unwrap.base64Prefix = "a1";
    bot.unwrap.pathMarker = "/RU=";
    const std::string real = qm::UnwrapLink(bot.unwrap, answer);
    Check(real == answer || real.rfind("http://", 0) == 0 || real.rfind("https://", 0) == 0);
    return 0;
}
