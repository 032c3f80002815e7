// The server side TLS settings: TLS 1.2 or newer, forward-secret ciphers, the certificate chain
// and key from PEM files.
#pragma once

#include <string>

#include <boost/asio/ssl/context.hpp>

namespace torva::server {

// False with `error` set when a file cannot be read or the key does not match the certificate.
bool ConfigureTlsContext(boost::asio::ssl::context& context, const std::string& certFile,
                         const std::string& keyFile, std::string& error);

}  // namespace torva::server
