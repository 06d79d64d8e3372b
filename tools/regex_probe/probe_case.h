// One conformance case through the engine: a request of the oracle's JSON-lines protocol in,
// the answer the oracle would give out.
#pragma once

#include "json_utf16.h"

namespace tolbrisk::probe {

// Never throws for a well-formed JSON object: a bad field becomes an ok:false answer.
Json answerCase(const Json& request);

}  // namespace tolbrisk::probe
