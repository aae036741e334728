// The YAML form of the records (`to_yaml`): one block-style document through libyaml's
// emitter, without document markers, indented by two, with no line-width limit, non-ASCII
// text unescaped where the emitter deems it printable, ending with a line break. A text is
// quoted whenever it would read back as anything but the same text: the empty text, every
// text that a YAML 1.1 or YAML 1.2 reader resolves to null, a flag, a number, a date or a
// merge key, and every text that a plain scalar cannot hold as it is.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "records/ltm_record.hpp"

namespace qarn {

// Appends the record's document to `out`. The error, the emitter's own description,
// comes only from the emitter itself, which no record of valid UTF-8 text meets. Memory
// exhaustion, libyaml's included, is std::bad_alloc.
template <class Record>
std::expected<void, std::string> write_record_yaml(const Record& record, std::string& out);

// Whether `text` may stand as a plain scalar: it reads back as this same text, and the
// emitter keeps it plain. Otherwise it is written double-quoted.
bool yaml_plain_allowed(std::string_view text);

}  // namespace qarn
