// Self-signed certificate making with the OpenSSL library: no shell, no command-line tool.
#include "server/http/Certificate.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

#include <fcntl.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace torva::server {
namespace {

// Makes an EC key, builds a certificate around it that the same key signs, turns both into PEM
// text in memory and only then writes the two files. MakeSelfSignedCertificate checks its
// arguments first, so the steps it calls can rely on a non-empty name list and a day count in
// range. A step that fails returns false or null with error set, and the smart pointers made from
// this deleter free the OpenSSL objects they hold on early returns.
template <auto Free>
struct Deleter {
    template <class T>
    void operator()(T* p) const {
        Free(p);
    }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO_free>>;
using BignumPtr = std::unique_ptr<BIGNUM, Deleter<BN_free>>;
using NamesPtr = std::unique_ptr<GENERAL_NAMES, Deleter<GENERAL_NAMES_free>>;
using OctetsPtr = std::unique_ptr<ASN1_OCTET_STRING, Deleter<ASN1_OCTET_STRING_free>>;
using ExtensionPtr = std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION_free>>;

constexpr int kMaxDays = 36500;
constexpr std::size_t kMaxDnsName = 253;

// Reports the oldest error in this thread's OpenSSL queue, the one nearest the cause, then empties
// the queue so that no later step reports a leftover.
std::string OpenSslError(std::string_view step) {
    std::string text(step);
    const unsigned long code = ERR_get_error();
    if (code != 0) {
        char buffer[256];
        ERR_error_string_n(code, buffer, sizeof buffer);
        text += ": ";
        text += buffer;
    }
    ERR_clear_error();
    return text;
}

// Letters, digits, '-', '.', and a leading "*." wildcard; nothing that could change the meaning of
// the certificate's text forms.
bool IsDnsName(std::string_view name) {
    if (name.empty() || name.size() > kMaxDnsName) return false;
    // "*.example.org" is checked on as "example.org"; a '*' anywhere else fails the character
    // loop.
    if (name.starts_with("*.")) name.remove_prefix(2);
    if (name.empty() || name.front() == '.' || name.back() == '.') return false;
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (!ok) return false;
    }
    return name.find("..") == std::string_view::npos;
}

// The entry belongs to this function until the push succeeds and to the list afterwards, so each
// failure after the allocation frees it here.
bool AddName(GENERAL_NAMES* list, const std::string& name, std::string& error) {
    GENERAL_NAME* entry = GENERAL_NAME_new();
    if (entry == nullptr) return error = OpenSslError("allocating a name"), false;
    if (OctetsPtr ip{a2i_IPADDRESS(name.c_str())}) {
        GENERAL_NAME_set0_value(entry, GEN_IPADD, ip.release());
    } else {
        // For a host name a failed address parse is the normal case, so whatever it queued must
        // not show up in a later message.
        ERR_clear_error();
        if (!IsDnsName(name)) {
            GENERAL_NAME_free(entry);
            error = "not a host name or IP address: \"" + name + "\"";
            return false;
        }
        ASN1_IA5STRING* text = ASN1_IA5STRING_new();
        if (text == nullptr ||
            ASN1_STRING_set(text, name.data(), static_cast<int>(name.size())) != 1) {
            ASN1_IA5STRING_free(text);
            GENERAL_NAME_free(entry);
            return error = OpenSslError("storing a name"), false;
        }
        GENERAL_NAME_set0_value(entry, GEN_DNS, text);
    }
    if (sk_GENERAL_NAME_push(list, entry) <= 0) {
        GENERAL_NAME_free(entry);
        return error = OpenSslError("listing a name"), false;
    }
    return true;
}

bool AddAltNames(X509* cert, const std::vector<std::string>& names, std::string& error) {
    NamesPtr list{sk_GENERAL_NAME_new_null()};
    if (!list) return error = OpenSslError("allocating the names"), false;
    for (const std::string& name : names) {
        if (!AddName(list.get(), name, error)) return false;
    }
    // add1 encodes the list into the certificate instead of taking it over, so list still frees
    // it.
    if (X509_add1_ext_i2d(cert, NID_subject_alt_name, list.get(), 0, X509V3_ADD_DEFAULT) != 1) {
        return error = OpenSslError("adding the names"), false;
    }
    return true;
}

// `value` is always one of this file's constant texts, never outside input.
bool AddExtension(X509* cert, X509V3_CTX& context, int nid, const char* value, std::string& error) {
    ExtensionPtr extension{X509V3_EXT_conf_nid(nullptr, &context, nid, value)};
    if (!extension || X509_add_ext(cert, extension.get(), -1) != 1) {
        return error = OpenSslError(std::string("adding ") + OBJ_nid2sn(nid)), false;
    }
    return true;
}

bool AddExtensions(X509* cert, std::string& error) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    // The order matters at the end: "keyid:always" copies the subject key identifier of the
    // issuer, here this same certificate, so "hash" must have added it before. That hash is taken
    // from the public key, which BuildCertificate sets earlier.
    return AddExtension(cert, context, NID_basic_constraints, "critical,CA:TRUE", error) &&
           AddExtension(cert, context, NID_key_usage, "critical,digitalSignature,keyCertSign",
                        error) &&
           AddExtension(cert, context, NID_ext_key_usage, "serverAuth", error) &&
           AddExtension(cert, context, NID_subject_key_identifier, "hash", error) &&
           AddExtension(cert, context, NID_authority_key_identifier, "keyid:always", error);
}

// 16 random bytes with the top bit clear: positive, and unique enough that clients never confuse
// two certificates made on the same machine.
bool SetRandomSerial(X509* cert, std::string& error) {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) return error = OpenSslError("random serial"), false;
    // 0xff becomes 0x7f. With the top bit set, the encoding would need a 17th, zero byte to keep
    // the number positive.
    bytes[0] &= 0x7f;
    BignumPtr number{BN_bin2bn(bytes, sizeof bytes, nullptr)};
    if (!number || BN_to_ASN1_INTEGER(number.get(), X509_get_serialNumber(cert)) == nullptr) {
        return error = OpenSslError("setting the serial"), false;
    }
    return true;
}

// Needs a non-empty list for front(). The same name goes in as issuer, as a self-signed
// certificate requires.
bool SetSubject(X509* cert, const std::vector<std::string>& names, std::string& error) {
    // The common name is informative only (clients match the alt names); keep it within its limit.
    const std::string common = names.front().size() <= 64 ? names.front() : std::string("torva");
    X509_NAME* subject = X509_get_subject_name(cert);
    const auto* text = reinterpret_cast<const unsigned char*>(common.c_str());
    if (X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, text, -1, -1, 0) != 1 ||
        X509_set_issuer_name(cert, subject) != 1) {
        return error = OpenSslError("setting the subject"), false;
    }
    return true;
}

// Both times count from now, so the certificate spans the given days plus that one minute.
bool SetValidity(X509* cert, int days, std::string& error) {
    // A minute back so a client whose clock is slightly behind still accepts a fresh certificate.
    if (X509_gmtime_adj(X509_getm_notBefore(cert), -60) == nullptr ||
        X509_time_adj_ex(X509_getm_notAfter(cert), days, 0, nullptr) == nullptr) {
        return error = OpenSslError("setting the validity"), false;
    }
    return true;
}

CertPtr BuildCertificate(EVP_PKEY* key, const std::vector<std::string>& names, int days,
                         std::string& error) {
    CertPtr cert{X509_new()};
    if (!cert) return error = OpenSslError("allocating the certificate"), nullptr;
    // The version field counts from zero: 2 stands for version 3, the first that allows
    // extensions.
    if (X509_set_version(cert.get(), 2) != 1 || X509_set_pubkey(cert.get(), key) != 1) {
        return error = OpenSslError("setting the key"), nullptr;
    }
    if (!SetRandomSerial(cert.get(), error) || !SetSubject(cert.get(), names, error) ||
        !SetValidity(cert.get(), days, error) || !AddAltNames(cert.get(), names, error) ||
        !AddExtensions(cert.get(), error)) {
        return nullptr;
    }
    // Signing comes last because the signature covers the fields set above; a later change would
    // make it invalid. Success returns the signature's length, so zero is a failure.
    if (X509_sign(cert.get(), key, EVP_sha256()) <= 0)
        return error = OpenSslError("signing"), nullptr;
    return cert;
}

std::string BioText(BIO* bio) {
    char* data = nullptr;
    // data points into the BIO's own buffer, so the text is copied before the BIO is freed.
    const long size = BIO_get_mem_data(bio, &data);
    return size > 0 && data != nullptr ? std::string(data, static_cast<std::size_t>(size))
                                       : std::string();
}

bool KeyPem(EVP_PKEY* key, std::string& pem, std::string& error) {
    BioPtr bio{BIO_new(BIO_s_mem())};
    if (!bio ||
        PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1) {
        return error = OpenSslError("encoding the key"), false;
    }
    pem = BioText(bio.get());
    return true;
}

bool CertPem(X509* cert, std::string& pem, std::string& error) {
    BioPtr bio{BIO_new(BIO_s_mem())};
    if (!bio || PEM_write_bio_X509(bio.get(), cert) != 1) {
        return error = OpenSslError("encoding the certificate"), false;
    }
    pem = BioText(bio.get());
    return true;
}

// write may take only part of the bytes: if 400 of 1000 go out, the loop carries on with the last
// 600. An interrupted call is repeated.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Writes a sibling temporary file (mkstemp creates it 0600, so a key is never readable by others)
// and renames it over `path`.
bool WriteFileWhole(const std::string& path, std::string_view bytes, mode_t mode,
                    std::string& error) {
    // mkstemp fills in the X's in place. The temporary file sits in the same directory, so rename
    // stays within one file system and swaps the file in one step.
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return error = "cannot create " + temp + ": " + std::strerror(errno), false;
    // fchmod sets the exact mode whatever the umask is, and fsync comes before the rename so that
    // after a crash the new name does not stand for unwritten data.
    const bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    const int savedErrno = errno;
    const bool closed = ::close(fd) == 0;
    if (!ok || !closed || ::rename(temp.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(ok && closed ? errno : savedErrno);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool MakeSelfSignedCertificate(const std::string& certPath, const std::string& keyPath,
                               const std::vector<std::string>& names, int days,
                               std::string& error) {
    if (names.empty()) return error = "a certificate needs at least one name", false;
    if (days < 1 || days > kMaxDays) return error = "certificate days out of range", false;
    // With one path for both, the certificate would overwrite the key.
    if (certPath.empty() || keyPath.empty() || certPath == keyPath) {
        return error = "the certificate and key need two different paths", false;
    }
    KeyPtr key{EVP_EC_gen("P-256")};
    if (!key) return error = OpenSslError("making the key"), false;
    const CertPtr cert = BuildCertificate(key.get(), names, days, error);
    if (!cert) return false;
    std::string keyText, certText;
    // Both texts are ready before a file is touched, so a failed encoding leaves the old pair in
    // place.
    if (!KeyPem(key.get(), keyText, error) || !CertPem(cert.get(), certText, error)) return false;
    const bool written = WriteFileWhole(keyPath, keyText, 0600, error) &&
                         WriteFileWhole(certPath, certText, 0644, error);
    // A plain memset of a string about to be freed could be optimised away; this call is not.
    OPENSSL_cleanse(keyText.data(), keyText.size());
    return written;
}

}  // namespace torva::server
