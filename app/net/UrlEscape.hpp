#pragma once
// Percent-encoding for addresses and forms, and the masking of secrets in logged addresses.
#include "app/net/NetworkTypes.hpp"

#include <string>
#include <string_view>

namespace app {

// Every byte but the unreserved characters of RFC 3986 (letters, digits, "-", ".", "_", "~")
// becomes "%XX" (upper-case hex of its UTF-8 byte). Texts of 256 characters and more are
// encoded in pieces of 256, which gives the same result.
std::string EscapeString(std::string_view originalString);

// Escapes what may not stand in an address at all (blanks, controls, non-ASCII, quotes...)
// and leaves the reserved characters ("/", "?", "&", ":", "=", "#"...) and existing "%XX"
// escapes alone.
std::string EscapeUriString(std::string_view address);

// "?k1=v1&k2=v2" with keys and values escaped, in order; empty for no pairs.
std::string BuildQuery(const NetworkHeaders& pairs);

// `text` with every occurrence of `secret` replaced by "***" (nothing when it is empty).
std::string MaskSecret(std::string_view text, std::string_view secret);

// `address` with the value of every query key that names a secret (token, key, password)
// and every occurrence of `secret` replaced by "***".
std::string MaskAddress(std::string_view address, std::string_view secret = {});

} // namespace app
