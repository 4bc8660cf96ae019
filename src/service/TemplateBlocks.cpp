/*
 * Turns a configuration template block into text in which only a short allowlist of tags survives.
 * SafeTemplateBlock copies ordinary characters as they are. At each "<" it finds where the
 * candidate tag ends, and keeps the tag if it is a bare placeholder or passes AllowedTag.
 * AllowedTag accepts fixed simple tags, or an href or src value vetted by SafeLink or SafePicture,
 * both of which rest on PlainValue and IsPlaceholder.
 */
#include "service/TemplateBlocks.h"

#include "toolkit/Misc.h"

namespace qm {

namespace {

bool IsPlaceholder(std::string_view s) {
    // Matches "<$" followed by one or more of A–Z, 0–9 or "_" and then ">": "<$NAME>" passes,
    // while "<$name>" and "<$>" do not.
    if (s.size() < 4 || s.substr(0, 2) != "<$" || s.back() != '>') return false;
    for (char c : s.substr(2, s.size() - 3))
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

// A quoted attribute value free of anything that could end the tag or the value.
bool PlainValue(std::string_view v) {
    for (char c : v)
        if (c == '"' || c == '\'' || c == '<' || c == '>' || c == '`' || static_cast<unsigned char>(c) <= ' ')
            return false;
    return !v.empty();
}

bool SafeLink(std::string_view v) {
    if (IsPlaceholder(v)) return true;
    const bool web = (v.size() > 7 && SameTextNoCase(v.substr(0, 7), "http://")) ||
                     (v.size() > 8 && SameTextNoCase(v.substr(0, 8), "https://"));
    return web && PlainValue(v);
}

bool SafePicture(std::string_view v) {
    if (IsPlaceholder(v)) return true;
    // Only a relative name is allowed: no leading "/", no ":" (so no scheme), no "..", no
    // backslash. It must end in ".gif" in any case, with at least one character before it.
    if (!PlainValue(v) || v.front() == '/' || v.find(':') != std::string_view::npos ||
        v.find("..") != std::string_view::npos || v.find('\\') != std::string_view::npos)
        return false;
    return v.size() > 4 && SameTextNoCase(v.substr(v.size() - 4), ".gif");
}

// `tag` is "<...>" without nested angle brackets except a placeholder as the one value.
bool AllowedTag(std::string_view tag) {
    static const char *const plain[] = {"<b>", "</b>", "<i>", "</i>", "<br>", "<br/>", "<br />",
                                        "<p>", "</p>", "</a>"};
    // Whole-tag comparison, so "<b class=x>" does not match "<b>".
    for (const char *p : plain)
        if (SameTextNoCase(tag, p)) return true;
    auto valued = [&](std::string_view open, bool (*ok)(std::string_view)) {
        if (tag.size() <= open.size() + 2 || !SameTextNoCase(tag.substr(0, open.size()), open)) return false;
        if (tag.substr(tag.size() - 2) != "\">") return false;
        return ok(tag.substr(open.size(), tag.size() - open.size() - 2));
    };
    return valued("<a href=\"", SafeLink) || valued("<img src=\"", SafePicture);
}

}  // namespace

std::string SafeTemplateBlock(std::string_view block) {
    std::string out;
    out.reserve(block.size());
    size_t i = 0;
    while (i < block.size()) {
        if (block[i] != '<') {
            out += block[i++];
            continue;
        }
        // The tag runs to its first ">" after any placeholder inside a quoted value.
        size_t end = block.find('>', i + 1);
        // When a "<$" comes before the first ">", that ">" closes the placeholder, and the tag
        // ends at the next ">". For `<a href="<$URL>">` this is the final ">".
        const size_t inner = block.find("<$", i + 1);
        if (inner != std::string_view::npos && end != std::string_view::npos && inner < end) {
            const size_t close = block.find('>', inner);
            end = close == std::string_view::npos ? close : block.find('>', close + 1);
        }
        if (end != std::string_view::npos) {
            const std::string_view tag = block.substr(i, end - i + 1);
            // A bare "<$NAME>" is caught here, because the "<$" search starts after i.
            if (IsPlaceholder(tag) || AllowedTag(tag)) {
                out.append(tag);
                i = end + 1;
                continue;
            }
        }
        // Only this "<" is escaped. The rest of the rejected tag is copied as text on later
        // passes, so "<script>" becomes "&lt;script>".
        out += "&lt;";
        ++i;
    }
    return out;
}

}  // namespace qm
