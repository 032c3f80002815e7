// Makes a self-signed TLS certificate and its private key, so a server can run over HTTPS on a
// machine with no certificate of its own; clients name the certificate itself as their CA file.
#pragma once

#include <string>
#include <vector>

namespace torva::server {

// Writes a PEM certificate (EC P-256 key, SHA-256, CA:TRUE) valid for `days` days whose
// subjectAltName lists `names`: an entry that parses as an IPv4 or IPv6 address becomes an IP
// entry, any other a DNS entry. The key file is created with mode 0600. Both files are replaced
// whole (a reader never sees half a file). False with `error` set when a name is unusable or a step
// fails.
bool MakeSelfSignedCertificate(const std::string& certPath, const std::string& keyPath,
                               const std::vector<std::string>& names, int days, std::string& error);

}  // namespace torva::server
