#include "engines/web/DefinitionAnswers.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include "toolkit/Misc.h"

namespace qm {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string PercentDecode(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out += char(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else if (text[i] == '+') {
            out += ' ';
        } else {
            out += text[i];
        }
    }
    return out;
}

// The raw value of query parameter `name` ("" when absent).
std::string_view ParamValue(std::string_view link, std::string_view name) {
    const size_t query = link.find('?');
    if (query == std::string_view::npos || name.empty()) return {};
    size_t at = query + 1;
    while (at < link.size()) {
        size_t end = link.find_first_of("&#", at);
        if (end == std::string_view::npos) end = link.size();
        const std::string_view pair = link.substr(at, end - at);
        if (pair.size() > name.size() && pair[name.size()] == '=' && pair.substr(0, name.size()) == name)
            return pair.substr(name.size() + 1);
        if (end >= link.size() || link[end] == '#') break;
        at = end + 1;
    }
    return {};
}

std::string Base64UrlDecode(std::string_view text) {
    const QByteArray in(text.data(), qsizetype(text.size()));
    auto r = QByteArray::fromBase64Encoding(in, QByteArray::Base64UrlEncoding);
    if (!r) r = QByteArray::fromBase64Encoding(in, QByteArray::Base64Encoding);
    if (!r) return {};
    return r.decoded.toStdString();
}

bool IsWebAddress(std::string_view a) {
    return a.size() > 8 && (a.substr(0, 7) == "http://" || a.substr(0, 8) == "https://");
}

// The value at a dotted path ("query.search", "items.0.title"); the value itself for "".
QJsonValue At(QJsonValue v, std::string_view path) {
    size_t at = 0;
    while (!path.empty() && at <= path.size()) {
        size_t dot = path.find('.', at);
        if (dot == std::string_view::npos) dot = path.size();
        const std::string key(path.substr(at, dot - at));
        if (v.isObject()) {
            v = v.toObject().value(QString::fromStdString(key));
        } else if (v.isArray() && !key.empty() && key.size() < 7 &&
                   key.find_first_not_of("0123456789") == std::string::npos) {
            v = v.toArray().at(qsizetype(std::stoul(key)));
        } else {
            return QJsonValue(QJsonValue::Undefined);
        }
        at = dot + 1;
    }
    return v;
}

std::string Text(const QJsonValue &v) {
    if (v.isArray()) {
        std::string out;
        for (const QJsonValue &part : v.toArray()) {
            if (!part.isObject()) {
                out += Text(part);
                continue;
            }
            const QJsonObject o = part.toObject();
            out += Text(o.contains("value") ? o.value("value") : o.value("text"));
        }
        return out;
    }
    if (v.isString()) return v.toString().toStdString();
    if (v.isDouble()) return QString::number(v.toDouble(), 'g', 15).toStdString();
    if (v.isBool()) return v.toBool() ? "true" : "false";
    return {};
}

std::string LinkOf(const TWebBot &bot, const QJsonValue &item, std::string_view lang) {
    std::string link;
    const std::string &t = bot.linkFrom;
    for (size_t i = 0; i < t.size();) {
        const size_t close = t[i] == '[' ? t.find(']', i) : std::string::npos;
        if (close == std::string::npos) {
            link += t[i++];
            continue;
        }
        const std::string name = t.substr(i + 1, close - i - 1);
        if (SameTextNoCase(name, "LANG")) link += lang;
        else link += EncodeLinkField(Text(At(item, name)), bot.blankAs);
        i = close + 1;
    }
    return link;
}

}  // namespace

std::string UnwrapLink(const LinkUnwrap &u, std::string_view link) {
    std::string found;
    if (!u.param.empty()) {
        const std::string_view v = ParamValue(link, u.param);
        if (!v.empty()) found = PercentDecode(v);
    }
    if (found.empty() && !u.base64Param.empty()) {
        const std::string_view v = ParamValue(link, u.base64Param);
        if (v.size() > u.base64Prefix.size() && v.substr(0, u.base64Prefix.size()) == u.base64Prefix)
            found = Base64UrlDecode(PercentDecode(v.substr(u.base64Prefix.size())));
    }
    if (found.empty() && !u.pathMarker.empty()) {
        const size_t at = link.find(u.pathMarker);
        if (at != std::string_view::npos) {
            const size_t from = at + u.pathMarker.size();
            size_t end = link.find('/', from);
            if (end == std::string_view::npos) end = link.size();
            found = PercentDecode(link.substr(from, end - from));
        }
    }
    if (IsWebAddress(found) && found.find_first_of(" \t\r\n\"<>") == std::string::npos) return found;
    return std::string(link);
}

std::vector<TemplateRecord> ReadJsonRecords(const TWebBot &bot, std::string_view answer, std::string_view lang,
                                            bool *readable) {
    std::vector<TemplateRecord> out;
    if (readable) *readable = false;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(answer.data(), qsizetype(answer.size())), &error);
    if (error.error != QJsonParseError::NoError) return out;
    const QJsonValue root = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    const QJsonValue list = At(root, bot.resultList);
    if (!list.isArray()) return out;
    if (readable) *readable = true;
    const std::string titlePath = bot.ColumnPath("title"), linkPath = bot.ColumnPath("link"),
                      textPath = bot.ColumnPath("text");
    for (const QJsonValue &item : list.toArray()) {
        TemplateRecord r;
        if (!titlePath.empty()) r.title = HtmlToPlainText(Text(At(item, titlePath)));
        if (!textPath.empty()) r.text = HtmlToPlainText(Text(At(item, textPath)));
        if (!linkPath.empty()) r.link = Trim(Text(At(item, linkPath)));
        if (r.link.empty() && !bot.linkFrom.empty()) r.link = LinkOf(bot, item, lang);
        if (r.title.empty() || r.link.empty()) continue;
        out.push_back(std::move(r));
    }
    return out;
}

std::string BlockedAnswer(const TWebBot &bot, int status, std::string_view page) {
    for (int s : bot.blockStatuses)
        if (s == status) return "blocked: the service answered status " + std::to_string(status);
    for (const auto &marker : bot.blockMarkers)
        if (TMisc::FindNoCasePos(page, marker) != std::string_view::npos)
            return "blocked: the service answered a bot check (" + marker + ")";
    return {};
}

bool FinishRecord(const TWebBot &bot, TemplateRecord &r) {
    if (bot.unwrap.Any()) {
        std::string real = UnwrapLink(bot.unwrap, r.link);
        if (bot.unwrap.only && real == r.link) return false;
        r.link = std::move(real);
        if (!r.location.empty()) r.location = UnwrapLink(bot.unwrap, r.location);
    }
    if (bot.plainText) {
        r.title = HtmlToPlainText(r.title);
        r.text = HtmlToPlainText(r.text);
    }
    return true;
}

}  // namespace qm
