#pragma once
// The fake web's own certificate authority, made once per process at first use (a P-256 key
// and a self-signed certificate valid from yesterday for two years). The TLS listener signs a
// certificate for whatever host name a client asks for (SNI), so the fake web answers HTTPS
// at the real names of the services it imitates; a client trusts the authority (through
// qm::AddTrustedAuthorityPem or a --cacert file) and keeps checking every certificate.
#include <string>

typedef struct ssl_ctx_st SSL_CTX;

namespace qm::fakeweb {

// The authority's certificate, PEM.
const std::string &TestAuthorityPem();
// Writes it to path (mode 0644); false when the file cannot be written.
bool WriteTestAuthority(const std::string &path);
// Prepares a server context: a certificate for "localhost" and 127.0.0.1 by default, and one
// for the name of each client's SNI, made and kept at the first connection that asks.
bool SetUpTestAuthorityContext(SSL_CTX &context);

}  // namespace qm::fakeweb
