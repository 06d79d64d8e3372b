// JSON lines whose strings are UTF-16 code units, lone surrogates included, read and written
// with nlohmann::json. nlohmann speaks UTF-8 only and rejects an escaped lone surrogate, so
// every escaped surrogate travels through nlohmann as one code point of the last 2,048 of
// plane 16 (U+10F800 + unit - 0xD800) and is turned back at the edges. Requests must therefore
// carry non-ASCII text as \u escapes, as the oracle's own lines do.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace tolbrisk::probe {

using Json = nlohmann::ordered_json;

// Parses one request line; throws nlohmann::json::exception on bad JSON.
Json parseJsonLine(std::string_view line);

// A JSON string value of a parsed request as UTF-16 code units.
std::u16string toUtf16(const std::string& text);

// A JSON string value to write, from UTF-16 code units.
std::string fromUtf16(std::u16string_view text);

// One answer line: pure ASCII, every code unit outside it written as \uXXXX.
std::string dumpJsonLine(const Json& value);

}  // namespace tolbrisk::probe
