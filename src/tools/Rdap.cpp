/*
 * Turns the raw bytes of domain lookups into DomainFacts, with no network access. RdapServerFor
 * picks a server's base address from a bootstrap JSON document. ParseRdapAnswer reads an RDAP
 * domain object and gathers nested entities through ReadEntities; MergeRegistrarAnswer then folds
 * a registrar's answer into the registry's, and RdapMemoLines renders the result as text lines.
 * ParseWhoisText reads port-43 text, split by WhoisTextLines, from its "key: value" lines.
 * DomainToAscii converts a name with libidn2 and checks DNS length limits; the shared Lower helper
 * changes only ASCII letters, so other bytes pass through untouched.
 */
#include "tools/Rdap.h"

#include "toolkit/Misc.h"
#include "tools/JsonLine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <idn2.h>

#include <algorithm>

namespace qm {

namespace {

// Lower-cases one byte at a time and only A to Z, so UTF-8 sequences stay intact and every
// case-blind comparison here is case-blind for ASCII only.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// The code below treats an empty result as an absent field.
std::string Str(const QJsonValue &v) { return JsonLineText(v); }

// Reports through ok whether the bytes held a top-level JSON object; a parse error or a top-level
// array gives ok false and an empty object, so later value() lookups simply find nothing.
QJsonObject ObjectOf(std::string_view json, bool &ok) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json.data(), qsizetype(json.size())), &error);
    ok = error.error == QJsonParseError::NoError && doc.isObject();
    return ok ? doc.object() : QJsonObject();
}

// A vCard property's text: a string, or the non-empty parts of a structured value.
std::string VcardText(const QJsonValue &v) {
    // Nested arrays are flattened depth-first, joined with ", " and with empty parts skipped: ["",
    // "Main St", ["Town", ""]] gives "Main St, Town". Numbers, objects and null give an empty
    // string.
    if (v.isString()) return v.toString().toStdString();
    std::string out;
    if (v.isArray())
        for (const auto &part : v.toArray()) {
            const std::string p = VcardText(part);
            if (!p.empty()) out += (out.empty() ? "" : ", ") + p;
        }
    return out;
}

// Each entity is appended in document order, and its own nested entities follow right after it;
// past depth 8 deeper entities are dropped without notice, which bounds the recursion.
void ReadEntities(const QJsonArray &list, std::vector<RdapEntity> &out, int depth) {
    if (depth > 8) return;
    for (const auto &item : list) {
        const QJsonObject o = item.toObject();
        RdapEntity e;
        for (const auto &r : o.value("roles").toArray()) e.roles.push_back(Str(r));
        e.handle = Str(o.value("handle"));
        std::string org;
        const QJsonArray card = o.value("vcardArray").toArray();
        // A jCard is ["vcard", [properties]], so the properties sit at element 1; each property is
        // [name, parameters, type, value], hence the size check and the value at index 3.
        for (const auto &prop : card.size() > 1 ? card.at(1).toArray() : QJsonArray()) {
            const QJsonArray p = prop.toArray();
            if (p.size() < 4) continue;
            // Property names are compared lower-cased, and only the first fn, org and email are
            // kept; later ones are ignored.
            const std::string key = Lower(Str(p.at(0)));
            if (key == "fn" && e.name.empty()) e.name = VcardText(p.at(3));
            else if (key == "org" && org.empty()) org = VcardText(p.at(3));
            else if (key == "email" && e.email.empty()) e.email = VcardText(p.at(3));
        }
        // An entity with no fn takes its org as its name.
        if (e.name.empty()) e.name = org;
        out.push_back(std::move(e));
        ReadEntities(o.value("entities").toArray(), out, depth + 1);
    }
}

bool HasRole(const RdapEntity &e, std::string_view role) {
    return std::find(e.roles.begin(), e.roles.end(), role) != e.roles.end();
}

std::string Joined(const std::vector<std::string> &items, const char *sep = ", ") {
    std::string out;
    for (const auto &i : items) out += (out.empty() ? "" : sep) + i;
    return out;
}

std::string Capitalised(std::string s) {
    if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = char(s[0] - 'a' + 'A');
    return s;
}

}  // namespace

// An unreadable bootstrap leaves root empty, so no service is seen and the result is nothing.
std::optional<std::string> RdapServerFor(std::string_view bootstrapJson, std::string_view domain) {
    bool ok = false;
    const QJsonObject root = ObjectOf(bootstrapJson, ok);
    // The name is lower-cased and trailing dots are dropped, so "Example.COM." is matched as
    // "example.com".
    std::string name = Lower(domain);
    while (!name.empty() && name.back() == '.') name.pop_back();
    size_t bestLength = 0;
    std::optional<std::string> best;
    for (const auto &service : root.value("services").toArray()) {
        const QJsonArray pair = service.toArray();
        if (pair.size() < 2) continue;
        for (const auto &entry : pair.at(0).toArray()) {
            const std::string suffix = Lower(Str(entry));
            // A suffix no longer than the best found so far is skipped before matching, so the
            // longest covering suffix wins whatever the order of services; a later match of equal
            // length never replaces an earlier one.
            if (suffix.empty() || suffix.size() <= bestLength) continue;
            // A suffix covers the name when equal to it, or when it ends the name right after a
            // dot: "co.uk" covers "shop.co.uk", but "uk" does not cover "notuk".
            const bool covers = name == suffix || (name.size() > suffix.size() &&
                                                   name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
                                                   name[name.size() - suffix.size() - 1] == '.');
            if (!covers) continue;
            std::optional<std::string> address;
            // The first https URL wins at once, else the first http URL is kept; a service with
            // neither is skipped without raising bestLength, so a shorter suffix may still match.
            for (const auto &url : pair.at(1).toArray()) {
                const std::string u = Str(url);
                if (u.rfind("https://", 0) == 0) {
                    address = u;
                    break;
                }
                if (!address && u.rfind("http://", 0) == 0) address = u;
            }
            if (!address) continue;
            // The final "/" lets a relative path be appended directly.
            if (address->back() != '/') *address += '/';
            best = address;
            bestLength = suffix.size();
        }
    }
    return best;
}

RdapAnswer ParseRdapAnswer(std::string_view json) {
    RdapAnswer a;
    // On unreadable input every other field keeps its default, and registered stays empty.
    const QJsonObject o = ObjectOf(json, a.readable);
    if (!a.readable) return a;
    // An error object without errorCode reads as 0, which counts as success below.
    a.errorCode = o.value("errorCode").toInt(0);
    DomainFacts &f = a.facts;
    f.name = Str(o.value("ldhName"));
    if (f.name.empty()) f.name = Str(o.value("unicodeName"));
    for (const auto &s : o.value("status").toArray()) f.status.push_back(Str(s));
    for (const auto &ev : o.value("events").toArray()) {
        const QJsonObject e = ev.toObject();
        const std::string action = Lower(Str(e.value("eventAction")));
        const std::string date = Str(e.value("eventDate"));
        // Actions are lower-cased and the first date for each action is kept; an event that lacks
        // either part is ignored.
        if (!action.empty() && !date.empty() && !f.events.count(action)) f.events[action] = date;
    }
    for (const auto &ns : o.value("nameservers").toArray()) {
        std::string n = Str(ns.toObject().value("ldhName"));
        if (n.empty()) n = Str(ns.toObject().value("unicodeName"));
        if (!n.empty()) f.nameservers.push_back(n);
    }
    ReadEntities(o.value("entities").toArray(), a.entities, 0);
    // The registrar is the first entity, nested ones included, whose roles contain exactly
    // "registrar" and which has a name.
    for (const auto &e : a.entities)
        if (HasRole(e, "registrar") && !e.name.empty()) {
            f.registrar = e.name;
            break;
        }
    for (const auto &l : o.value("links").toArray()) {
        const QJsonObject link = l.toObject();
        const std::string href = Str(link.value("href"));
        // Only rel "related" links whose href starts with "http" count; the first one that
        // declares the RDAP media type, or has no type but a "/domain/" path, becomes relatedLink.
        if (Lower(Str(link.value("rel"))) != "related" || href.rfind("http", 0) != 0) continue;
        const std::string type = Lower(Str(link.value("type")));
        if (type == "application/rdap+json" || (type.empty() && href.find("/domain/") != std::string::npos)) {
            a.relatedLink = href;
            break;
        }
    }
    // 404 means not registered, and success with a name means registered; any other error code, or
    // success without a name, leaves registered empty.
    if (a.errorCode == 404) f.registered = false;
    else if (a.errorCode == 0 && !f.name.empty()) f.registered = true;
    return a;
}

void MergeRegistrarAnswer(RdapAnswer &registry, const RdapAnswer &registrar) {
    DomainFacts &f = registry.facts;
    const DomainFacts &r = registrar.facts;
    // Registry values win: emplace adds only actions the registry lacks, and registrar, name
    // servers and status are copied only where the registry's are empty. The registry's name,
    // registered, errorCode and relatedLink are untouched.
    for (const auto &[action, date] : r.events) f.events.emplace(action, date);
    if (f.registrar.empty()) f.registrar = r.registrar;
    if (f.nameservers.empty()) f.nameservers = r.nameservers;
    if (f.status.empty()) f.status = r.status;
    // Both answers usually name the registrar: it is listed once.
    for (const auto &e : registrar.entities)
        if (std::none_of(registry.entities.begin(), registry.entities.end(), [&](const RdapEntity &known) {
                // Entities are duplicates only when all four fields match, with roles in the same
                // order; one registrar given different roles or email in the two answers is listed
                // twice.
                return known.roles == e.roles && known.handle == e.handle && known.name == e.name && known.email == e.email;
            }))
            registry.entities.push_back(e);
}

std::vector<std::string> RdapMemoLines(const RdapAnswer &a) {
    const DomainFacts &f = a.facts;
    std::vector<std::string> lines;
    // The domain line always comes first, even with an empty name; the other fact lines appear
    // only when they have a value.
    lines.push_back("Domain Name: " + f.name);
    if (!f.status.empty()) lines.push_back("Status: " + Joined(f.status));
    // Only these three actions are printed, in this fixed order; any other action in the map is
    // not shown.
    static const std::pair<const char *, const char *> kEvents[] = {
        {"registration", "Registration"}, {"expiration", "Expiration"}, {"last changed", "Last changed"}};
    for (const auto &[key, caption] : kEvents) {
        const auto it = f.events.find(key);
        if (it != f.events.end()) lines.push_back(std::string(caption) + ": " + it->second);
    }
    if (!f.registrar.empty()) lines.push_back("Registrar: " + f.registrar);
    if (!f.nameservers.empty()) lines.push_back("Name servers: " + Joined(f.nameservers));
    bool heading = false;
    for (const auto &e : a.entities) {
        // Entities with neither name nor handle are skipped, and the heading precedes only the
        // first printed one. Roles {"registrar"}, name "N", email "e", handle "7" give "
        // Registrar: N <e> (7)"; without a name the handle takes its place and is not repeated.
        if (e.name.empty() && e.handle.empty()) continue;
        if (!heading) lines.emplace_back("Entities:");
        heading = true;
        std::string line = "  " + Capitalised(Joined(e.roles)) + ": " + (e.name.empty() ? e.handle : e.name);
        if (!e.email.empty()) line += " <" + e.email + ">";
        if (!e.handle.empty() && !e.name.empty()) line += " (" + e.handle + ")";
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<std::string> WhoisTextLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // start runs up to size inclusive so a piece after the last LF is read; that piece is dropped
    // only when empty. "a\nb\n" gives {a, b}, "a\n\nb" gives {a, "", b}, and empty text gives no
    // lines.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        const bool last = end == std::string_view::npos;
        if (last) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // Only one CR before the LF is removed.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!(last && line.empty())) lines.emplace_back(line);
        start = end + 1;
    }
    return lines;
}

WhoisTextFacts ParseWhoisText(std::string_view text) {
    WhoisTextFacts w;
    DomainFacts &f = w.facts;
    bool notFound = false;
    for (const std::string &raw : WhoisTextLines(text)) {
        const std::string line = Trim(raw);
        const std::string lower = Lower(line);
        // A line marks the domain as not found when, trimmed and lower-cased, it starts with one
        // of these phrases, or contains one while shorter than 80 bytes; longer lines that merely
        // mention a phrase do not count.
        for (const char *marker : {"no match for", "not found", "no entries found", "no data found", "status: free",
                                   "status: available", "is available for registration"})
            if (lower.rfind(marker, 0) == 0 || (lower.find(marker) != std::string::npos && lower.size() < 80))
                notFound = true;
        const size_t colon = line.find(':');
        // The marker check runs first, so lines without a colon, and comment lines starting with
        // "%" or "#", can still set notFound but are never read as fields.
        if (colon == std::string::npos || line.rfind("%", 0) == 0 || line.rfind("#", 0) == 0) continue;
        // The key is everything before the first colon; any later colons stay in the value.
        const std::string key = Lower(Trim(line.substr(0, colon)));
        const std::string value = Trim(line.substr(colon + 1));
        if (value.empty()) continue;
        // Only the first value per event is kept.
        auto event = [&](const char *name) {
            if (!f.events.count(name)) f.events[name] = value;
        };
        // "refer" always overwrites, while "whois" fills only an empty refer, so the last refer
        // line wins over any whois line. Status values keep only their first word, and name
        // servers their first word lower-cased.
        if (key == "refer" || (key == "whois" && w.refer.empty())) w.refer = value;
        else if (key == "registrar whois server") w.registrarServer = value;
        else if (key == "domain name" || key == "domain") {
            if (f.name.empty()) f.name = value;
        } else if (key == "registrar" || key == "registrar name" || key == "sponsoring registrar") {
            if (f.registrar.empty()) f.registrar = value;
        } else if (key == "creation date" || key == "created" || key == "registered on" || key == "registration time")
            event("registration");
        else if (key == "registry expiry date" || key == "expiration date" || key == "expiry date" ||
                 key == "registrar registration expiration date" || key == "paid-till" || key == "expires")
            event("expiration");
        else if (key == "updated date" || key == "last updated" || key == "changed" || key == "last modified")
            event("last changed");
        else if (key == "domain status" || key == "status" || key == "state")
            f.status.push_back(value.substr(0, value.find(' ')));
        else if (key == "name server" || key == "nserver" || key == "nameserver")
            f.nameservers.push_back(Lower(value.substr(0, value.find(' '))));
    }
    // Not found counts only when no registrar or event was read, so a matching phrase inside a
    // full record does not mark it free; registered needs a name plus a registrar, an event or a
    // name server, otherwise it stays empty.
    if (notFound && f.registrar.empty() && f.events.empty()) f.registered = false;
    else if (!f.name.empty() && (!f.registrar.empty() || !f.events.empty() || !f.nameservers.empty()))
        f.registered = true;
    return w;
}

std::optional<std::string> DomainToAscii(std::string_view utf8) {
    std::string input(utf8);
    while (!input.empty() && input.back() == '.') input.pop_back();
    // idn2_to_ascii_8z reads a NUL-terminated string, so an inner NUL would silently cut the name;
    // such input is refused.
    if (input.empty() || input.find('\0') != std::string::npos) return std::nullopt;
    char *out = nullptr;
    // Non-transitional processing with the input normalised to NFC first.
    const int rc = idn2_to_ascii_8z(input.c_str(), &out, IDN2_NONTRANSITIONAL | IDN2_NFC_INPUT);
    if (rc != IDN2_OK || !out) {
        idn2_free(out);
        return std::nullopt;
    }
    // The result is lower-cased; 253 bytes is the longest name without its final dot.
    std::string ascii = Lower(out);
    idn2_free(out);
    if (ascii.size() > 253) return std::nullopt;
    size_t start = 0;
    for (;;) {  // every label 1 to 63 bytes
        const size_t dot = ascii.find('.', start);
        const size_t len = (dot == std::string::npos ? ascii.size() : dot) - start;
        // An empty label, from ".." or a leading dot, or one over 63 bytes rejects the name:
        // "a..b" gets len 0 at its second label.
        if (len == 0 || len > 63) return std::nullopt;
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return ascii;
}

}  // namespace qm
