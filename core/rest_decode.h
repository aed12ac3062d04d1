// How the backend frame reads an answer, apart from the network: the body's text by the charset
// of its Content-Type, the envelope's verdict, and the unwrapping of object and list payloads.
#pragma once

#include "http_answer.h"
#include "json_text.h"

#include <QString>

// The body as text by the charset of its Content-Type; `ok` is false when it does not decode.
QString restBodyText(const HttpAnswer &answer, bool *ok);
// The decoded object of a successful answer; ApiException otherwise, DecodeError for a body nested
// deeper than kMaxJsonDepth (not the backend's refusal: shown after the operation's prefix).
Json restDecode(const HttpAnswer &answer);
// The payload object (its "data" when present); DecodeError when it is not an object.
Json restObjectPayload(const Json &decoded);
// The payload list ("data", or its `member`), empty when absent; DecodeError when it is not a list
// of objects. Taken out of `decoded`, not copied: a long list is many small allocations.
Json restListPayload(Json &&decoded, const char *member = nullptr);
