/*
 * Creates one certificate authority per process, on first use, and answers TLS handshakes with
 * leaf certificates it signs for whatever name the client sends. TheAuthority holds a lazily built
 * Authority: a CA key, a single leaf key shared by all leaves, the self-signed CA certificate with
 * its PEM text, and a cache of leaves by host. SetUpTestAuthorityContext installs the "localhost"
 * leaf as the context default and registers OnServerName, which swaps in the host's leaf during
 * each handshake. The mutex guards only the leaf cache; the keys, CA certificate and PEM are set
 * in the constructor and only read afterwards.
 */
#include "fakeweb/TestAuthority.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

namespace qm::fakeweb {

namespace {

// Deleters that let Key and Cert release OpenSSL objects through OpenSSL's own free functions.
struct KeyFree {
    void operator()(EVP_PKEY *k) const { EVP_PKEY_free(k); }
};
struct CertFree {
    void operator()(X509 *c) const { X509_free(c); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

// Builds one v3 extension from an OpenSSL config string, with issuer and subject set in the
// context so that "hash" and "keyid:always" can be computed; the built extension is freed here
// whether or not adding it worked.
bool AddExtension(X509 *cert, X509 *issuer, int nid, const char *value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) return false;
    const bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

// With no issuer, the result is a self-signed CA; otherwise it is a server leaf signed by
// issuerKey that carries altNames. Returns nullptr when any extension or the signature fails.
Cert MakeCertificate(const std::string &commonName, EVP_PKEY *key, X509 *issuer, EVP_PKEY *issuerKey,
                     const std::string &altNames) {
    Cert cert(X509_new());
    if (!cert) return nullptr;
    // Version value 2 means X.509 v3, which the extensions below require.
    X509_set_version(cert.get(), 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    // Clearing the top bit keeps the random 128-bit serial positive as a DER INTEGER.
    serial[0] &= 0x7f;
    BIGNUM *bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
    BN_free(bn);
    // Valid from one day before now until 730 days after.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -24L * 3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 2L * 365 * 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME *name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char *>("Quillmar fake web"),
                               -1, -1, 0);
    // The CN is cut to 64 bytes, the X.509 upper bound for a common name; the full host still goes
    // into subjectAltName.
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char *>(commonName.substr(0, 64).c_str()), -1, -1, 0);
    // A self-signed certificate is its own signer, so its issuer name equals its subject name and
    // its key identifier comes from itself.
    X509 *signer = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    bool ok = AddExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    if (issuer) {
        ok = ok && AddExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always") &&
             AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE") &&
             AddExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature") &&
             AddExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth") &&
             AddExtension(cert.get(), signer, NID_subject_alt_name, altNames.c_str());
    } else {
        ok = ok && AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE") &&
             AddExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    }
    // Signs with the issuer's key, or with the certificate's own key when it is self-signed.
    if (!ok || X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) <= 0) return nullptr;
    return cert;
}

// A host name as a subjectAltName value: an address as IP, anything else as DNS.
std::string AltNameFor(const std::string &host) {
    unsigned char buf[16];
    const bool isAddress =
        inet_pton(AF_INET, host.c_str(), buf) == 1 || inet_pton(AF_INET6, host.c_str(), buf) == 1;
    return (isAddress ? "IP:" : "DNS:") + host;
}

struct Authority {
    std::mutex mutex;
    Key caKey, leafKey;
    Cert caCert;
    std::string pem;
    std::map<std::string, Cert> leaves;  // by host name, lower case

    // If key generation or CA creation fails, caCert stays null and pem stays empty, which
    // WriteTestAuthority reports as false.
    Authority() {
        caKey.reset(EVP_EC_gen("P-256"));
        leafKey.reset(EVP_EC_gen("P-256"));
        if (caKey && leafKey) caCert = MakeCertificate("Quillmar fake web test authority", caKey.get(), nullptr, nullptr, {});
        if (caCert) {
            BIO *bio = BIO_new(BIO_s_mem());
            PEM_write_bio_X509(bio, caCert.get());
            char *data = nullptr;
            long n = BIO_get_mem_data(bio, &data);
            // Copies the PEM text out of the memory BIO before the BIO is freed.
            pem.assign(data, size_t(n));
            BIO_free(bio);
        }
    }

    // Lower-cases the host; an empty host, one longer than 253 bytes (the DNS name limit), or one
    // holding a comma, colon, blank or tab becomes "localhost".
    X509 *leafFor(std::string host) {
        for (char &c : host) c = char(std::tolower((unsigned char)c));
        if (host.empty() || host.size() > 253 || host.find_first_of(",: \t") != std::string::npos) host = "localhost";
        // Lookup and creation both happen under the lock, so two handshakes for one new name
        // produce a single leaf.
        std::lock_guard lock(mutex);
        auto it = leaves.find(host);
        if (it != leaves.end()) return it->second.get();
        std::string alt = AltNameFor(host);
        // The localhost leaf also names both loopback addresses, so it matches a client that
        // connected by address.
        if (host == "localhost") alt += ",IP:127.0.0.1,IP:::1";
        Cert leaf = MakeCertificate(host, leafKey.get(), caCert.get(), caKey.get(), alt);
        if (!leaf) return nullptr;
        // The map owns the certificate; entries are never erased, so the raw pointer returned here
        // stays valid.
        return leaves.emplace(host, std::move(leaf)).first->second.get();
    }
};

Authority &TheAuthority() {
    static Authority authority;
    return authority;
}

int OnServerName(SSL *ssl, int *, void *) {
    const char *name = SSL_get_servername(ssl, TLSEXT_NAMETYPE_host_name);
    // A client that sends no SNI keeps the context's default localhost leaf.
    if (!name) return SSL_TLSEXT_ERR_OK;  // the default certificate
    Authority &a = TheAuthority();
    X509 *leaf = a.leafFor(name);
    // Any failure ends the handshake with a fatal alert instead of presenting the certificate for
    // another name.
    if (!leaf || SSL_use_certificate(ssl, leaf) != 1 || SSL_use_PrivateKey(ssl, a.leafKey.get()) != 1)
        return SSL_TLSEXT_ERR_ALERT_FATAL;
    return SSL_TLSEXT_ERR_OK;
}

}  // namespace

const std::string &TestAuthorityPem() { return TheAuthority().pem; }

bool WriteTestAuthority(const std::string &path) {
    const std::string &pem = TestAuthorityPem();
    if (pem.empty()) return false;
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // Success needs both a complete write and a successful close.
    const bool ok = std::fwrite(pem.data(), 1, pem.size(), f) == pem.size();
    return std::fclose(f) == 0 && ok;
}

bool SetUpTestAuthorityContext(SSL_CTX &context) {
    Authority &a = TheAuthority();
    // Making the localhost leaf here ensures the default exists before any handshake.
    X509 *fallback = a.leafFor("localhost");
    if (!fallback) return false;
    SSL_CTX_set_min_proto_version(&context, TLS1_2_VERSION);
    if (SSL_CTX_use_certificate(&context, fallback) != 1 || SSL_CTX_use_PrivateKey(&context, a.leafKey.get()) != 1)
        return false;
    SSL_CTX_set_tlsext_servername_callback(&context, OnServerName);
    return true;
}

}  // namespace qm::fakeweb
