// Skipping an unknown attribute whose block holds further blocks.
//
// The flat skippers of the grammar (word blocks, bare brace lists) know no nesting: a block two
// levels deep would end at its inner closing brace and hand the outer one to the enclosing
// stanza, which then ends early and loses every later attribute. Virtual servers, pools and
// pool members try this skipper just before their flat block skipper, so a nested block is
// consumed whole while a flat one is still left to the flat rules as before.
#pragma once

#include <string_view>

#include "entities/f5/ltm/grammar.hpp"

namespace tolvek {

// White space; a word of characters other than white space and braces; white space; "{"; the
// text up to the matching "}" (braces counted, nothing else understood). Taken only when a "{"
// stands inside the block; a flat block, a missing "{" or a block that is never closed is an
// error, so the next alternative runs. Nothing after the closing "}" is consumed.
SkipResult skip_nested_block(std::string_view text);

// Whether `skip_nested_block` or `parse_word_block` can match at `text` (whose leading white
// space is already skipped): a word followed by white space and "{". Most unknown attributes
// are plain lines, and this spares them both attempts.
bool may_open_word_block(std::string_view text);

}  // namespace tolvek
