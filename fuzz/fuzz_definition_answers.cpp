// Fuzzes what reads a defined engine's answers: the definition keys, JSON answers by field
// names, click-through links and HTML made plain text. The input is cut at the first NUL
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
