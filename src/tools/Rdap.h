#pragma once
// Reading what today's domain services answer: the IANA bootstrap file of RDAP servers, an
// RDAP domain answer (JSON, RFC 9083) of a registry or a registrar, and the plain text of a
// port-43 WHOIS server. Plain functions on bytes, without a network.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// The base address ("https://.../", with a final "/") of the RDAP server for a domain, from
// the bootstrap file: the entry with the longest label suffix of the name (case ignored), its
// https address first. Nothing when no entry covers the name or the file is unreadable.
std::optional<std::string> RdapServerFor(std::string_view bootstrapJson, std::string_view domain);

struct RdapEntity {
    std::vector<std::string> roles;
    std::string handle;
    std::string name;   // the vCard's "fn", else its "org"
    std::string email;  // the vCard's first "email"
};

// The facts of a domain that both services give.
struct DomainFacts {
    std::string name;
    std::optional<bool> registered;             // nothing: the answer does not say
    std::vector<std::string> status;
    std::map<std::string, std::string> events;  // "registration", "expiration", "last changed", ...
    std::string registrar;
    std::vector<std::string> nameservers;
};

struct RdapAnswer {
    bool readable = false;      // a JSON object
    int errorCode = 0;          // an RDAP error object's "errorCode" (404: no such domain)
    DomainFacts facts;
    std::vector<RdapEntity> entities;  // nested entities included, in document order
    std::string relatedLink;    // the registrar's own answer (a "related" RDAP link)
};
RdapAnswer ParseRdapAnswer(std::string_view json);
// The registrar's answer adds its entities and fills what the registry's answer lacks.
void MergeRegistrarAnswer(RdapAnswer &registry, const RdapAnswer &registrar);
// The memo's lines for an answer: the facts, then the entities with their roles.
std::vector<std::string> RdapMemoLines(const RdapAnswer &answer);

// ---- port 43 ----
// The lines of a WHOIS answer, split at LF with a CR before it dropped; bytes kept.
std::vector<std::string> WhoisTextLines(std::string_view text);
struct WhoisTextFacts {
    DomainFacts facts;
    std::string refer;            // IANA's "refer:" (or "whois:") server
    std::string registrarServer;  // a thin registry's "Registrar WHOIS Server:"
};
WhoisTextFacts ParseWhoisText(std::string_view text);

// A domain name in its ASCII form (IDNA 2008, non-transitional): lower-case labels, "xn--"
// for those with other letters. Nothing when the name cannot be converted.
std::optional<std::string> DomainToAscii(std::string_view utf8);

}  // namespace qm
