/*
 * Parses TOML text into a Document's flat array of nodes, and renders a parse error as a source
 * excerpt with a caret under the fault. `parse` builds a Parser over a Document, and `run` reads
 * the text one line at a time, handing each to the comment, header or key/value reader. Those
 * readers descend into value readers for strings, numbers, date-times, arrays and inline tables.
 * Every node is appended to the document's node vector and tied to its container by parent, next
 * and first/last child links; `current_` names the table that key/value lines go into, and each
 * header changes it. Keys are found by scanning small tables or through one hash index shared by
 * the large ones, and the first failure is recorded while each reader returns false or kNoNode
 * back up to `parse`.
 */
#include "formats/toml_parser.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <system_error>

#include "formats/toml_scan.hpp"
#include "formats/utf8.hpp"
#include "hashing/keyed_hash.hpp"
#include "records/record_text.hpp"

namespace qarn::toml {

namespace {

// How a table came to be; it decides what may later add to it.
enum Origin : std::uint8_t {
  // Given only to node 0, the document root, which `run` makes before reading anything.
  kRoot,
  kHeader,    // opened by [k], or one element of [[k]]
  kImplicit,  // named as a parent in a header; a later [k] may still open it
  kDotted,    // made by a dotted key; only dotted keys of the same section add to it
  // Set on tables read by parse_inline_table; those have Kind::inline_table, so the origin checks
  // made on Kind::table tables never reach them.
  kInline,
};

// The kind of a value as the dotted-key message names it.
std::string_view kind_name(Kind kind) {
  // Each enumerator has a case, so the "value" fallback after the switch is reached only for a
  // value outside them.
  switch (kind) {
    case Kind::table:
      return "table";
    case Kind::inline_table:
      return "inline table";
    case Kind::array:
      return "array";
    case Kind::array_of_tables:
      return "array of tables";
    case Kind::string:
      return "string";
    case Kind::integer:
      return "integer";
    case Kind::floating_point:
      return "float";
    case Kind::boolean:
      return "boolean";
    case Kind::date_time:
      return "datetime";
  }
  return "value";
}

// Writes the last two decimal digits of `value`, with a leading zero: 7 gives "07" and 123 gives
// "23". The `% 10` on the tens keeps the first character a digit for values of 100 or more.
void append_two_digits(std::string& out, unsigned value) {
  out += static_cast<char>('0' + value / 10 % 10);
  out += static_cast<char>('0' + value % 10);
}

}  // namespace

// Writes a DateTime in TOML's text form, each part only when its flag is set: the date, a "T" when
// both date and time are there, the time with an optional fraction, then the offset. The year is
// written as two two-digit halves, so 1979 gives "19" then "79" and any year below 10000 keeps
// four digits.
void append_date_time(std::string& out, const DateTime& value) {
  if (value.has_date) {
    append_two_digits(out, value.year / 100);
    append_two_digits(out, value.year % 100);
    out += '-';
    append_two_digits(out, value.month);
    out += '-';
    append_two_digits(out, value.day);
  }
  if (value.has_date && value.has_time) {
    out += 'T';
  }
  if (value.has_time) {
    append_two_digits(out, value.hour);
    out += ':';
    append_two_digits(out, value.minute);
    out += ':';
    append_two_digits(out, value.second);
    if (value.nanosecond != 0) {
      // Fills all nine digits from the right, then drops trailing zeros, so 500000000 gives ".5"
      // and 123000 gives ".000123". The trimming loop stops because a nonzero nanosecond has at
      // least one nonzero digit.
      char digits[9];
      std::uint32_t rest = value.nanosecond;
      for (int i = 8; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + rest % 10);
        rest /= 10;
      }
      int length = 9;
      while (digits[length - 1] == '0') {
        --length;
      }
      out += '.';
      out.append(digits, static_cast<std::size_t>(length));
    }
  }
  if (value.has_offset) {
    if (value.offset_is_z) {
      out += 'Z';
    } else {
      // The sign is written apart from the hours and minutes, so -330 gives "-05:30" and 60 gives
      // "+01:00".
      const int minutes = value.offset_minutes;
      const unsigned magnitude = static_cast<unsigned>(minutes < 0 ? -minutes : minutes);
      out += minutes < 0 ? '-' : '+';
      append_two_digits(out, magnitude / 60);
      out += ':';
      append_two_digits(out, magnitude % 60);
    }
  }
}

// Reads TOML text straight into the Document it is given, using the cursor `pos_`, the text
// `text_` and the scanning steps it inherits from Scanner. `document_` and `nodes_` refer to that
// Document, so the nodes made here are its nodes. A failed run leaves them there, and `parse` then
// returns only the error.
class Parser : Scanner {
 public:
  Parser(std::string_view text, Document& document)
      : Scanner(text), document_(document), nodes_(document.nodes_) {
    // Node keys and string values that need no copy stay views into `text`.
    document.text_ = text;
  }

  bool run();
  // Meant for after a failed run; it moves the message out, so a second call gets whatever the
  // move left behind.
  ParseError take_error() { return std::move(error_); }

 private:
  // One dotted part of a key: its text, unquoted when it was written as a string, and the place it
  // stood in the source.
  struct KeyPart {
    std::string_view text;
    Span span;
  };
  // Where a key is read, which decides how a character that cannot start one is reported.
  enum class KeyContext { line, header, inline_first, inline_next };

  // A failure ends the parse, so its message is made off the paths that read good text.
  [[gnu::cold]] bool fail(std::size_t where, std::string message);
  // A scanning step's fault, at the byte where the step left the cursor.
  [[gnu::cold]] bool fail(Fault fault) { return fail(pos_, scan_message(fault)); }
  [[gnu::cold]] bool fail_syntax(std::size_t where, std::string_view label,
                                 std::initializer_list<std::string_view> expected,
                                 std::string_view reason = {}) {
    return fail(where, syntax_message(label, expected, reason));
  }

  // `has_span` is false for tables that no header or value wrote out, such as implicit and
  // dotted-key parents; those are made with the span (0, 0).
  NodeId add_node(Kind kind, std::size_t start, std::size_t end, bool has_span = true);
  void link(NodeId container, NodeId child);
  void link_entry(NodeId table, NodeId child, const KeyPart& key);
  NodeId lookup(NodeId table, std::string_view key) const;
  void index_insert(NodeId node, std::uint32_t hash);
  static std::uint32_t key_hash(NodeId table, std::string_view key);
  std::string_view store(std::string_view bytes);
  std::string table_path(NodeId table) const;
  static std::string duplicate_message(std::string_view key, bool root, std::string_view path);
  std::string joined_keys(std::size_t first, std::size_t last) const;

  bool comment();
  bool line_end(std::string_view label);
  bool keyval_line();
  bool header();
  bool parse_key(KeyContext context);
  bool insert_keyval(NodeId table, std::size_t base, NodeId value, std::size_t key_start);
  void extend_section(std::size_t end);

  NodeId parse_value();
  NodeId parse_array();
  NodeId parse_inline_table();
  bool skip_array_space();
  NodeId parse_number_or_date();
  NodeId parse_decimal();
  NodeId parse_radix(int base, std::string_view label, std::string_view digit);
  NodeId parse_date_time(bool has_date);
  bool parse_time(DateTime& value);
  bool two_digits(std::uint8_t& out, std::string_view label);
  NodeId string_value();
  // The content as the document keeps it: a view into the text, or a copy in its storage.
  std::string_view keep(const Content& content) {
    return content.copied ? store(content.text) : content.text;
  }

  Document& document_;
  std::vector<Node, BulkAllocator<Node>>& nodes_;
  // How deeply arrays and inline tables are nested at this point; it is checked against
  // kNestingLimit before each one opens.
  std::size_t depth_ = 0;
  NodeId current_ = 0;                 // the table of the section being read
  NodeId current_array_ = kNoNode;     // its array of tables, when it is one element of one
  std::vector<KeyPart> keys_;          // key parts being read; inline tables stack theirs on top
  // Small tables are scanned; the entries of larger ones go into one open-addressing index
  // keyed by (table, key), so that finding a key stays constant-time in tables of any size.
  // The entries of a section are neighbours in the node array, so scanning a few dozen of them
  // costs less than two probes into an index that spans the whole document.
  static constexpr std::uint32_t kScanLimit = 32;
  // One index entry. The hash is kept so that growing the index reinserts entries without hashing
  // keys again, and so that a probe compares keys only when the hashes match.
  struct Slot {
    NodeId node = kNoNode;
    std::uint32_t hash = 0;
  };
  std::vector<Slot, BulkAllocator<Slot>> slots_;
  // Occupied slots; index_insert keeps this at no more than half of slots_.size().
  std::size_t slots_used_ = 0;
  // The unused tail of the newest storage block, where store copies the next bytes.
  char* storage_next_ = nullptr;
  std::size_t storage_left_ = 0;
  // Set by the first fail; later calls leave the first error in place.
  bool failed_ = false;
  ParseError error_;
};

// Keeps only the first failure and always returns false, so callers can write `return fail(...)`.
// The span covers the byte at `where`, or is empty at the end of the text when `where` is at or
// past it, as for an unexpected end of input.
bool Parser::fail(std::size_t where, std::string message) {
  if (!failed_) {
    failed_ = true;
    error_.message = std::move(message);
    error_.span = where < text_.size() ? Span{where, where + 1} : Span{text_.size(), text_.size()};
  }
  return false;
}

// Appends a node and returns its index; container kinds start with an empty child list. Nodes are
// referred to by index, not pointer, because push_back may move the vector.
NodeId Parser::add_node(Kind kind, std::size_t start, std::size_t end, bool has_span) {
  Node node;
  node.kind_ = kind;
  node.has_span_ = has_span;
  node.span_ = {start, end};
  if (kind == Kind::table || kind == Kind::inline_table || kind == Kind::array ||
      kind == Kind::array_of_tables) {
    node.value_.children = {kNoNode, kNoNode, 0};
  }
  nodes_.push_back(node);
  return static_cast<NodeId>(nodes_.size() - 1);
}

// Appends `child` to the end of `container`'s list in constant time, so children keep source
// order. `child` must not already be in a list, since its next link is overwritten.
void Parser::link(NodeId container, NodeId child) {
  nodes_[child].parent_ = container;
  nodes_[child].next_ = kNoNode;
  Node::Children& children = nodes_[container].value_.children;
  if (children.last == kNoNode) {
    children.first = child;
  } else {
    nodes_[children.last].next_ = child;
  }
  children.last = child;
  ++children.count;
}

// Links a keyed entry and keeps the index in step with `lookup`: a table with at most kScanLimit
// entries has none of them indexed, and a larger one has all of them. At the 33rd entry all 33 are
// inserted, the new one included; each later entry is inserted on its own.
void Parser::link_entry(NodeId table, NodeId child, const KeyPart& key) {
  nodes_[child].key_ = key.text;
  nodes_[child].key_span_ = key.span;
  link(table, child);
  const Node::Children& children = nodes_[table].value_.children;
  if (children.count == kScanLimit + 1) {
    // The table outgrows scanning: index every entry it has so far.
    for (NodeId id = children.first; id != kNoNode; id = nodes_[id].next_) {
      index_insert(id, key_hash(table, nodes_[id].key_));
    }
  } else if (children.count > kScanLimit + 1) {
    index_insert(child, key_hash(table, key.text));
  }
}

// Keys come from the text, so they are hashed with the process's secret key; the table is
// folded in so that one key in many tables does not fill one run of slots.
std::uint32_t Parser::key_hash(NodeId table, std::string_view key) {
  const std::uint64_t h = tolvek::keyed_hash(key) ^ (static_cast<std::uint64_t>(table) * 0x9E3779B97F4A7C15ull);
  // Folds the upper 32 bits into the lower, so both halves of the 64-bit mix affect the slot that
  // masking picks.
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

// Returns the entry of `table` named `key`, or kNoNode. Tables of up to kScanLimit entries are
// walked in order; larger ones are probed linearly in the shared index, starting at the hash's
// slot. A slot with a matching hash may belong to another table, so the parent is checked too. The
// loop ends because the index is never more than half full, so an empty slot is always reached.
NodeId Parser::lookup(NodeId table, std::string_view key) const {
  const Node::Children& children = nodes_[table].value_.children;
  if (children.count <= kScanLimit) {
    for (NodeId id = children.first; id != kNoNode; id = nodes_[id].next_) {
      if (nodes_[id].key_ == key) {
        return id;
      }
    }
    return kNoNode;
  }
  const std::uint32_t hash = key_hash(table, key);
  // The size is a power of two (256, doubled on each growth), so masking with size - 1 gives a
  // valid slot.
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.node == kNoNode) {
      return kNoNode;
    }
    if (slot.hash == hash && nodes_[slot.node].parent_ == table && nodes_[slot.node].key_ == key) {
      return slot.node;
    }
  }
}

// Linear-probing insert. Before the load would pass one half, the index doubles (starting at 256)
// and every entry is reinserted with its stored hash; with 256 slots and 128 used, the next insert
// first grows the index to 512. The recursive calls never grow it again, since the new size holds
// all the old entries at under half load.
void Parser::index_insert(NodeId node, std::uint32_t hash) {
  if ((slots_used_ + 1) * 2 > slots_.size()) {
    auto old = std::move(slots_);
    slots_.assign(old.empty() ? 256 : old.size() * 2, Slot{});
    slots_used_ = 0;
    for (const Slot& slot : old) {
      if (slot.node != kNoNode) {
        index_insert(slot.node, slot.hash);
      }
    }
  }
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  while (slots_[i].node != kNoNode) {
    i = (i + 1) & mask;
  }
  slots_[i] = Slot{node, hash};
  ++slots_used_;
}

// Copies bytes into the document's storage and returns a view of the copy. Blocks are separate
// allocations, so adding one does not move earlier copies. Blocks are at least 16 KiB; bytes that
// exceed what is left start a new block sized for them, and the rest of the old block goes unused.
// Empty input gets an empty view and does not touch storage.
std::string_view Parser::store(std::string_view bytes) {
  if (bytes.empty()) {
    return {};
  }
  if (bytes.size() > storage_left_) {
    const std::size_t size = std::max<std::size_t>(bytes.size(), 16 * 1024);
    document_.storage_.emplace_back(new char[size]);
    storage_next_ = document_.storage_.back().get();
    storage_left_ = size;
  }
  char* out = storage_next_;
  std::memcpy(out, bytes.data(), bytes.size());
  storage_next_ += bytes.size();
  storage_left_ -= bytes.size();
  return {out, bytes.size()};
}

// The key path of a table from the root, joined by "."; array elements add nothing of their
// own, they stand under their array's key.
std::string Parser::table_path(NodeId table) const {
  // Walks from the table up to the root collecting keys, then joins them in reverse so the key
  // nearest the root comes first. The root has no parent and adds nothing, so the table opened by
  // [a.b] gives "a.b".
  std::vector<std::string_view> parts;
  for (NodeId id = table; id != kNoNode; id = nodes_[id].parent_) {
    const NodeId parent = nodes_[id].parent_;
    if (parent != kNoNode && nodes_[parent].is_table_like()) {
      parts.push_back(nodes_[id].key_);
    }
  }
  std::string path;
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    if (!path.empty()) {
      path += '.';
    }
    path += *it;
  }
  return path;
}

// Example: key "k" in table "a.b" gives "duplicate key `k` in table `a.b`".
std::string Parser::duplicate_message(std::string_view key, bool root, std::string_view path) {
  std::string message = "duplicate key `";
  message += key;
  if (root) {
    message += "` in document root";
  } else {
    message += "` in table `";
    message += path;
    message += '`';
  }
  return message;
}

// Joins keys_[first..last], both ends included, with dots; used to name the dotted prefix that ran
// into a non-table.
std::string Parser::joined_keys(std::size_t first, std::size_t last) const {
  std::string path;
  for (std::size_t i = first; i <= last; ++i) {
    if (i != first) {
      path += '.';
    }
    path += keys_[i].text;
  }
  return path;
}

bool Parser::run() {
  // A rough guess at the node count from the text's size, made to cut reallocation of the node
  // vector; it is not a limit.
  nodes_.reserve(text_.size() / 16 + 8);
  // Node 0 is the root table, and current_ starts at 0, so lines before any header go into it.
  add_node(Kind::table, 0, 0);
  nodes_[0].origin_ = kRoot;
  // A leading three-byte prefix with exactly this value is stepped over, so it is read neither as
  // a key nor as an error.
  if (text_.starts_with("\xEF\xBB\xBF")) {
    pos_ = 3;
  }
  // Each pass reads one line after any blank lines: a comment line, a header or a key/value pair.
  // The end of the text is the only exit that succeeds.
  for (;;) {
    skip_blank_lines();
    const int c = cur();
    if (c < 0) {
      return true;
    }
    bool ok = true;
    if (c == '#') {
      // The empty label means a fault here names no kind.
      ok = comment() && line_end("");
    } else if (c == '[') {
      ok = header();
    } else {
      ok = keyval_line();
    }
    if (!ok) {
      return false;
    }
  }
}

// Reads a comment up to (not including) its line end.
bool Parser::comment() {
  // Steps over the '#'. The loop stops before "\n" or "\r\n", so line_end or the blank-line
  // skipping consumes them; a "\r" not followed by "\n" is not a line end here and is checked like
  // any other byte. Non-ASCII bytes must form whole UTF-8 sequences, and control characters are
  // refused.
  ++pos_;
  for (;;) {
    const int c = cur();
    if (c < 0 || c == '\n' || (c == '\r' && at(pos_ + 1) == '\n')) {
      return true;
    }
    if (c >= 0x80) {
      const std::size_t length = utf8_sequence(text_, pos_);
      if (length == 0) {
        return fail_syntax(pos_, "comment", {"newline"});
      }
      pos_ += length;
    } else if (is_control(c)) {
      return fail_syntax(pos_, "comment", {"newline"});
    } else {
      ++pos_;
    }
  }
}

// After a key/value pair or a header: blanks, an optional comment, then the line end.
bool Parser::line_end(std::string_view label) {
  skip_blanks();
  // The comment is read up to the line end so that take_line_end then finds it.
  if (cur() == '#' && !comment()) {
    return false;
  }
  // The end of the text ends a line just as a newline does.
  if (take_line_end() || cur() < 0) {
    return true;
  }
  return fail_syntax(pos_, label, {"newline", "`#`"});
}

bool Parser::parse_key(KeyContext context) {
  for (;;) {
    // Reads one or more dot-separated parts and pushes each onto keys_; the caller records
    // keys_.size() first and trims back to it when done. Blanks may stand around each dot, as in
    // "a . b". A quoted part is kept through keep, and a bare part is a view.
    const std::size_t start = pos_;
    const int c = cur();
    KeyPart part;
    if (c == '"' || c == '\'') {
      Content content;
      if (const Scanned<> read = c == '"' ? basic_string(content) : literal_string(content); !read) {
        return fail(read.error());
      }
      part.text = keep(content);
    } else if (is_bare_key_char(c)) {
      part.text = bare_key();
    } else {
      // The message names what could have come here: nothing more for a key/value line, a key in a
      // header, and a key or `}` only before the first key of an inline table.
      switch (context) {
        case KeyContext::line:
          return fail_syntax(pos_, "key", {});
        case KeyContext::header:
          return fail_syntax(pos_, "table header", {"key"});
        case KeyContext::inline_first:
          return fail_syntax(pos_, "inline table", {"key", "`}`"});
        case KeyContext::inline_next:
          return fail_syntax(pos_, "inline table", {"key"});
      }
    }
    part.span = {start, pos_};
    keys_.push_back(part);
    skip_blanks();
    if (cur() != '.') {
      return true;
    }
    ++pos_;
    skip_blanks();
    // After a dot only a key may follow, even in the first entry of an inline table.
    if (context == KeyContext::inline_first) {
      context = KeyContext::inline_next;
    }
  }
}

// A key/value line goes into the current section's table. The value and the rest of the line are
// read before the key is inserted, so a line with bad syntax is reported as such even when its key
// is also a duplicate.
bool Parser::keyval_line() {
  const std::size_t key_start = pos_;
  const std::size_t base = keys_.size();
  if (!parse_key(KeyContext::line)) {
    return false;
  }
  if (cur() != '=') {
    return fail_syntax(pos_, "", {"`.`", "`=`"});
  }
  ++pos_;
  skip_blanks();
  const NodeId value = parse_value();
  // An inline table in the value pushes its own keys above `base` and trims them back, so
  // keys_[base..] again hold this line's key parts here.
  if (value == kNoNode || !line_end("") || !insert_keyval(current_, base, value, key_start)) {
    return false;
  }
  // Trims this line's parts away, so the next line starts from the same keys_ size.
  keys_.resize(base);
  extend_section(nodes_[value].span_.end);
  return true;
}

// A section's span runs to the end of the last value written in it.
void Parser::extend_section(std::size_t end) {
  // Under [[p]], a line ending at byte 35 sets the element's end to 35 and raises p's end to at
  // least 35.
  nodes_[current_].span_.end = end;
  if (current_array_ != kNoNode) {
    Span& span = nodes_[current_array_].span_;
    span.end = std::max(span.end, end);
  }
}

// Puts `value` under the key parts keys_[base..] of `table`, making the tables that the dotted
// parts name on the way.
bool Parser::insert_keyval(NodeId table, std::size_t base, NodeId value, std::size_t key_start) {
  // keys_ must hold at least one part past `base`; the parts before the last name tables, and the
  // last names the entry.
  const std::size_t last = keys_.size() - 1;
  for (std::size_t i = base; i < last; ++i) {
    const KeyPart part = keys_[i];
    const NodeId child = lookup(table, part.text);
    if (child == kNoNode) {
      // A missing part becomes a new table with no span, marked as dotted so that later dotted
      // keys may add to it.
      const NodeId made = add_node(Kind::table, 0, 0, false);
      nodes_[made].origin_ = kDotted;
      link_entry(table, made, part);
      table = made;
      continue;
    }
    const Node& found = nodes_[child];
    // Only the origin is checked here, so any dotted key that reaches such a table enters it
    // again.
    if (found.kind_ == Kind::table && found.origin_ == kDotted) {
      table = child;
      continue;
    }
    // Tables from headers or implicit parents, and arrays of tables, give a duplicate-key message.
    // Any other kind gives the non-table message: `a = 1` followed by `a.b = 2` gives "dotted key
    // `a` attempted to extend non-table type (integer)".
    if (found.kind_ == Kind::table || found.kind_ == Kind::array_of_tables) {
      // A table that a header made is closed to dotted keys of any other section.
      return fail(key_start, "duplicate key `" + std::string(part.text) + "`");
    }
    return fail(key_start, "dotted key `" + joined_keys(base, i) +
                               "` attempted to extend non-table type (" +
                               std::string(kind_name(found.kind_)) + ")");
  }
  const KeyPart key = keys_[last];
  // The last part must be new in its table; values are never merged.
  if (lookup(table, key.text) != kNoNode) {
    // The table may not be linked into the document yet (an inline table is placed once it is
    // read), so its path is the section's path and the keys that lead to it.
    std::string path = table_path(current_);
    for (std::size_t i = 0; i < last; ++i) {
      // A dot goes before each key except the first one at the root, where the path is still
      // empty.
      if (i != 0 || current_ != 0) {
        path += '.';
      }
      path += keys_[i].text;
    }
    return fail(key_start, duplicate_message(key.text, current_ == 0 && last == 0, path));
  }
  // The value is linked only now, so a failed key leaves it unlinked.
  link_entry(table, value, key);
  return true;
}

// Reads [k] or [[k]], then walks or builds the parent tables and makes the named table current.
// The whole line, line end included, is read before any table is touched, so trailing text is
// reported ahead of a duplicate.
bool Parser::header() {
  const std::size_t start = pos_;
  // Only two adjacent brackets open an array header; "[ [" is read as a plain header and then
  // fails at the second bracket, which cannot start a key.
  const bool array = at(pos_ + 1) == '[';
  pos_ += array ? 2 : 1;
  skip_blanks();
  const std::size_t base = keys_.size();
  if (!parse_key(KeyContext::header)) {
    return false;
  }
  if (array) {
    if (cur() != ']' || at(pos_ + 1) != ']') {
      return fail_syntax(pos_, "table header", {"`.`", "`]]`"});
    }
    pos_ += 2;
  } else {
    if (cur() != ']') {
      return fail_syntax(pos_, "table header", {"`.`", "`]`"});
    }
    ++pos_;
  }
  // The header's own span runs from its first bracket to just past its last.
  const std::size_t end = pos_;
  if (!line_end("table header")) {
    return false;
  }

  const std::size_t last = keys_.size() - 1;
  NodeId table = 0;
  // Handles the parents along the path. A missing one is made implicit, and an existing table of
  // any origin is entered. An array of tables stands for its newest element, so [fruit.info] after
  // [[fruit]] goes into the last fruit. Any other kind ends the parse.
  for (std::size_t i = base; i < last; ++i) {
    const KeyPart part = keys_[i];
    const NodeId child = lookup(table, part.text);
    if (child == kNoNode) {
      const NodeId made = add_node(Kind::table, 0, 0, false);
      nodes_[made].origin_ = kImplicit;
      link_entry(table, made, part);
      table = made;
    } else if (nodes_[child].kind_ == Kind::table) {
      table = child;
    } else if (nodes_[child].kind_ == Kind::array_of_tables) {
      table = nodes_[child].value_.children.last;
    } else {
      return fail(start, "invalid table header\ndotted key `" + joined_keys(base, i) +
                             "` attempted to extend non-table type (" +
                             std::string(kind_name(nodes_[child].kind_)) + ")");
    }
  }

  const KeyPart key = keys_[last];
  const NodeId existing = lookup(table, key.text);
  // A plain header may open a new name, or claim a table that so far was only an implicit parent;
  // that table then gets the header's span and origin. Any other existing entry, including a table
  // already opened or one made by dotted keys, is a duplicate.
  if (!array) {
    NodeId opened = existing;
    if (existing == kNoNode) {
      opened = add_node(Kind::table, start, end);
      nodes_[opened].origin_ = kHeader;
      link_entry(table, opened, key);
    } else if (nodes_[existing].kind_ == Kind::table && nodes_[existing].origin_ == kImplicit) {
      Node& node = nodes_[existing];
      node.origin_ = kHeader;
      node.has_span_ = true;
      node.span_ = {start, end};
    } else {
      return fail(start, "invalid table header\n" +
                             duplicate_message(key.text, table == 0, table_path(table)));
    }
    current_ = opened;
    current_array_ = kNoNode;
  } else {
    // An array header adds one element table each time it occurs, and the array itself is made on
    // the first one. A name that already holds something else, such as `a = []` or a table, is a
    // duplicate.
    NodeId tables = existing;
    if (existing == kNoNode) {
      tables = add_node(Kind::array_of_tables, start, end);
      link_entry(table, tables, key);
    } else if (nodes_[existing].kind_ != Kind::array_of_tables) {
      return fail(start, "invalid table header\n" +
                             duplicate_message(key.text, table == 0, table_path(table)));
    }
    const NodeId element = add_node(Kind::table, start, end);
    nodes_[element].origin_ = kHeader;
    link(tables, element);
    // The array's span grows to cover its newest header.
    Span& span = nodes_[tables].span_;
    span.end = std::max(span.end, end);
    current_ = element;
    current_array_ = tables;
  }
  keys_.resize(base);
  return true;
}

// Picks the value reader from the first byte; only booleans and unsigned inf and nan are
// recognised as words. Signed numbers, including "+inf" and "-nan", go through
// parse_number_or_date to parse_decimal.
NodeId Parser::parse_value() {
  const std::size_t start = pos_;
  const int c = cur();
  switch (c) {
    case '"':
    case '\'':
      return string_value();
    case '[':
      return parse_array();
    case '{':
      return parse_inline_table();
    case '+':
    case '-':
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
      return parse_number_or_date();
    case '_':
      // Reported here, since a leading '_' or '.' would otherwise fall through to the
      // unquoted-word message.
      fail_syntax(start, "integer", {"leading digit"});
      return kNoNode;
    case '.':
      fail_syntax(start, "floating-point number", {"leading digit"});
      return kNoNode;
    default:
      break;
  }
  if (looking_at("true") || looking_at("false")) {
    // The first byte tells which of the two words matched.
    const bool value = c == 't';
    pos_ += value ? 4 : 5;
    const NodeId node = add_node(Kind::boolean, start, pos_);
    nodes_[node].value_.boolean = value;
    return node;
  }
  if (looking_at("inf") || looking_at("nan")) {
    pos_ += 3;
    const NodeId node = add_node(Kind::floating_point, start, pos_);
    nodes_[node].value_.floating_point = c == 'i' ? std::numeric_limits<double>::infinity()
                                                  : std::numeric_limits<double>::quiet_NaN();
    return node;
  }
  // Most likely an unquoted word: say what would have made it a string.
  fail_syntax(start, "string", {"`\"`", "`'`"});
  return kNoNode;
}

// Any of the four kinds of string, by its opening delimiter.
NodeId Parser::string_value() {
  // Three equal quotes open a multiline string; `""` followed by anything else is an empty basic
  // string.
  const std::size_t start = pos_;
  const int quote = cur();
  const bool multiline = at(pos_ + 1) == quote && at(pos_ + 2) == quote;
  Content content;
  const Scanned<> read = multiline      ? ml_string(quote, content)
                         : quote == '"' ? basic_string(content)
                                        : literal_string(content);
  if (!read) {
    fail(read.error());
    return kNoNode;
  }
  const NodeId node = add_node(Kind::string, start, pos_);
  nodes_[node].value_.string = keep(content);
  return node;
}

// Blanks, line ends and comments, as an array may hold them between its values.
bool Parser::skip_array_space() {
  // Loops because a comment may be followed by more lines, blanks and comments before the next
  // value or delimiter.
  for (;;) {
    skip_array_blanks();
    if (cur() != '#') {
      return true;
    }
    if (!comment()) {
      return false;
    }
  }
}

NodeId Parser::parse_array() {
  // The array node is made before its elements, so it comes before them in the node vector, and
  // its end is set once `]` is read. A comma may follow the last value, since `]` is accepted
  // after one; a lone comma, as in `[,]`, fails in parse_value.
  const std::size_t start = pos_;
  if (depth_ >= kNestingLimit) {
    fail(start, "recursion limit exceeded");
    return kNoNode;
  }
  ++depth_;
  ++pos_;
  const NodeId array = add_node(Kind::array, start, start);
  for (;;) {
    if (!skip_array_space()) {
      return kNoNode;
    }
    if (cur() == ']') {
      ++pos_;
      break;
    }
    if (cur() < 0) {
      fail_syntax(pos_, "array", {"`]`"});
      return kNoNode;
    }
    const NodeId value = parse_value();
    if (value == kNoNode) {
      return kNoNode;
    }
    // Elements have no key; only link is used, not link_entry, so array members never enter the
    // key index.
    link(array, value);
    if (!skip_array_space()) {
      return kNoNode;
    }
    if (cur() == ',') {
      ++pos_;
      continue;
    }
    if (cur() == ']') {
      ++pos_;
      break;
    }
    fail_syntax(pos_, "array", {"`,`", "`]`"});
    return kNoNode;
  }
  --depth_;
  nodes_[array].span_.end = pos_;
  return array;
}

// Entries go through insert_keyval as lines do, but with the new table as the target, so dotted
// keys build tables inside it. After a comma the next token must be a key, so "{a = 1,}" fails
// with "expected key".
NodeId Parser::parse_inline_table() {
  const std::size_t start = pos_;
  if (depth_ >= kNestingLimit) {
    fail(start, "recursion limit exceeded");
    return kNoNode;
  }
  ++depth_;
  ++pos_;
  const NodeId table = add_node(Kind::inline_table, start, start);
  nodes_[table].origin_ = kInline;
  skip_blanks();
  if (cur() == '}') {
    ++pos_;
  } else {
    KeyContext context = KeyContext::inline_first;
    for (;;) {
      const std::size_t key_start = pos_;
      const std::size_t base = keys_.size();
      if (!parse_key(context)) {
        return kNoNode;
      }
      if (cur() != '=') {
        fail_syntax(pos_, "inline table", {"`.`", "`=`"});
        return kNoNode;
      }
      ++pos_;
      skip_blanks();
      const NodeId value = parse_value();
      if (value == kNoNode || !insert_keyval(table, base, value, key_start)) {
        return kNoNode;
      }
      keys_.resize(base);
      skip_blanks();
      if (cur() == ',') {
        ++pos_;
        skip_blanks();
        context = KeyContext::inline_next;
        continue;
      }
      if (cur() == '}') {
        ++pos_;
        break;
      }
      fail_syntax(pos_, "inline table", {"`,`", "`}`"});
      return kNoNode;
    }
  }
  --depth_;
  nodes_[table].span_.end = pos_;
  return table;
}

// Looks ahead without moving: four digits then '-' start a date, two digits then ':' a local time,
// and "0x", "0o" or "0b" a radix integer. Anything else, signed values included, is decimal, so
// "+0x10" never reaches parse_radix.
NodeId Parser::parse_number_or_date() {
  const std::size_t start = pos_;
  if (is_digit(at(start))) {
    if (is_digit(at(start + 1)) && is_digit(at(start + 2)) && is_digit(at(start + 3)) &&
        at(start + 4) == '-') {
      return parse_date_time(true);
    }
    if (is_digit(at(start + 1)) && at(start + 2) == ':') {
      return parse_date_time(false);
    }
    if (at(start) == '0') {
      switch (at(start + 1)) {
        case 'x':
          return parse_radix(16, "hexadecimal integer", "hexadecimal digit");
        case 'o':
          return parse_radix(8, "octal integer", "octal digit");
        case 'b':
          return parse_radix(2, "binary integer", "binary digit");
        default:
          break;
      }
    }
  }
  return parse_decimal();
}

// Reads the sign, an integer part, an optional fraction and an optional exponent, then converts.
// Integers go through decimal_magnitude on the integer part; floats go through std::from_chars on
// a copy of the text.
NodeId Parser::parse_decimal() {
  const std::size_t start = pos_;
  const bool negative = cur() == '-';
  if (cur() == '+' || cur() == '-') {
    ++pos_;
    if (looking_at("inf") || looking_at("nan")) {
      const bool inf = cur() == 'i';
      pos_ += 3;
      const double magnitude =
          inf ? std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
      const NodeId node = add_node(Kind::floating_point, start, pos_);
      nodes_[node].value_.floating_point = negative ? -magnitude : magnitude;
      return node;
    }
  }
  if (!is_digit(cur())) {
    fail_syntax(pos_, "integer", {"leading digit"});
    return kNoNode;
  }
  if (const Scanned<> part = integer_part(); !part) {
    fail(part.error());
    return kNoNode;
  }
  const std::size_t integer_end = pos_;
  bool is_float = false;
  if (cur() == '.') {
    is_float = true;
    ++pos_;
    if (!is_digit(cur())) {
      fail_syntax(pos_, "floating-point number", {"digit"});
      return kNoNode;
    }
    if (const Scanned<> digits = digit_run(Fault::float_digit); !digits) {
      fail(digits.error());
      return kNoNode;
    }
  }
  if (cur() == 'e' || cur() == 'E') {
    is_float = true;
    ++pos_;
    if (cur() == '+' || cur() == '-') {
      ++pos_;
    }
    if (!is_digit(cur())) {
      fail_syntax(pos_, "floating-point number", {"digit"});
      return kNoNode;
    }
    if (const Scanned<> digits = digit_run(Fault::float_digit); !digits) {
      fail(digits.error());
      return kNoNode;
    }
  }

  if (!is_float) {
    const Scanned<std::uint64_t> magnitude = decimal_magnitude(start, integer_end, negative);
    if (!magnitude) {
      fail(magnitude.error());
      return kNoNode;
    }
    const NodeId node = add_node(Kind::integer, start, pos_);
    // The negation is done in unsigned arithmetic, so a magnitude of 2^63 would become the lowest
    // int64 without signed overflow.
    nodes_[node].value_.integer = negative ? static_cast<std::int64_t>(0 - *magnitude)
                                           : static_cast<std::int64_t>(*magnitude);
    return node;
  }

  // std::from_chars takes no leading '+' and no '_', so the copy drops them. A '+' past the first
  // byte can only be an exponent sign and is kept: "+1_000.5e+3" becomes "1000.5e+3".
  scratch_.clear();
  for (std::size_t i = start; i < pos_; ++i) {
    if (text_[i] != '_' && text_[i] != '+') {
      scratch_ += text_[i];
    } else if (text_[i] == '+' && i != start) {
      scratch_ += '+';  // the sign of an exponent
    }
  }
  double value = 0;
  const auto result = std::from_chars(scratch_.data(), scratch_.data() + scratch_.size(), value);
  // std::from_chars reports both overflow and underflow with this code.
  if (result.ec == std::errc::result_out_of_range) {
    // Too small rounds to zero as any reader would; too large has no value to give. Which of
    // the two it is shows in the decimal exponent of the first significant digit.
    long integer_digits = 0;
    long first_significant = -1;
    long digit_index = 0;
    bool after_point = false;
    // The leading '-' is skipped; digits are numbered in order, integer part and fraction alike.
    std::size_t i = negative ? 1 : 0;
    for (; i < scratch_.size() && scratch_[i] != 'e' && scratch_[i] != 'E'; ++i) {
      if (scratch_[i] == '.') {
        after_point = true;
        continue;
      }
      if (first_significant < 0 && scratch_[i] != '0') {
        first_significant = digit_index;
      }
      ++digit_index;
      if (!after_point) {
        ++integer_digits;
      }
    }
    long exponent = 0;
    if (i < scratch_.size()) {
      ++i;
      const bool exponent_negative = i < scratch_.size() && scratch_[i] == '-';
      if (i < scratch_.size() && (scratch_[i] == '-' || scratch_[i] == '+')) {
        ++i;
      }
      for (; i < scratch_.size(); ++i) {
        // Capped so that a huge written exponent cannot overflow the long.
        exponent = std::min<long>(exponent * 10 + (scratch_[i] - '0'), 1'000'000'000L);
      }
      if (exponent_negative) {
        exponent = -exponent;
      }
    }
    // integer_digits - 1 - first_significant is the power of ten of the first nonzero digit. For
    // "0.001e-400" that is 1 - 1 - 3 = -3, and with -400 the total is -403, so the value becomes
    // zero. For "1e400" it is 0 + 400, which fails.
    if (integer_digits - 1 - first_significant + exponent >= 0) {
      fail(start, "value is out of range");
      return kNoNode;
    }
    // The zero keeps the sign written in the text.
    value = negative ? -0.0 : 0.0;
  } else if (result.ec != std::errc{} || result.ptr != scratch_.data() + scratch_.size()) {
    fail_syntax(start, "floating-point number", {});
    return kNoNode;
  }
  const NodeId node = add_node(Kind::floating_point, start, pos_);
  nodes_[node].value_.floating_point = value;
  return node;
}

// Reads the digits after the two-character prefix, with an underscore allowed only between two
// digits. The limit is the largest int64 (2^63 - 1), and the check value > (kLimit - d) / b keeps
// value * b + d within it, so the result never wraps or turns negative. In base 16, 0x7 followed
// by fifteen F's is the largest value accepted, and one more digit fails.
NodeId Parser::parse_radix(int base, std::string_view label, std::string_view digit) {
  const std::size_t start = pos_;
  pos_ += 2;
  if (digit_value(cur(), base) < 0) {
    fail_syntax(pos_, label, {digit});
    return kNoNode;
  }
  constexpr std::uint64_t kLimit = (std::uint64_t{1} << 63) - 1;
  std::uint64_t value = 0;
  for (;;) {
    int d = digit_value(cur(), base);
    // An underscore is taken only together with the digit after it, so "1__2" and a trailing "1_"
    // fail, reported at the byte after the underscore.
    if (d < 0 && cur() == '_') {
      d = digit_value(at(pos_ + 1), base);
      if (d < 0) {
        fail_syntax(pos_ + 1, label, {digit});
        return kNoNode;
      }
      ++pos_;
    }
    if (d < 0) {
      break;
    }
    const auto b = static_cast<std::uint64_t>(base);
    if (value > (kLimit - static_cast<std::uint64_t>(d)) / b) {
      fail_syntax(start, label, {}, "number too large to fit in target type");
      return kNoNode;
    }
    value = value * b + static_cast<std::uint64_t>(d);
    ++pos_;
  }
  const NodeId node = add_node(Kind::integer, start, pos_);
  nodes_[node].value_.integer = static_cast<std::int64_t>(value);
  return node;
}

// Reads exactly two ASCII digits at the cursor, so "07" gives 7. Range checks are left to the
// caller, which knows the field.
bool Parser::two_digits(std::uint8_t& out, std::string_view label) {
  for (int i = 0; i < 2; ++i) {
    if (!is_digit(cur())) {
      return fail_syntax(pos_, label, {"digit"});
    }
    ++pos_;
  }
  out = static_cast<std::uint8_t>((text_[pos_ - 2] - '0') * 10 + (text_[pos_ - 1] - '0'));
  return true;
}

NodeId Parser::parse_date_time(bool has_date) {
  const std::size_t start = pos_;
  DateTime value;
  // The four year digits and the '-' were checked by parse_number_or_date, so they are read
  // without checks and pos_ steps over all five.
  if (has_date) {
    value.has_date = true;
    unsigned year = 0;
    for (std::size_t i = start; i < start + 4; ++i) {
      year = year * 10 + static_cast<unsigned>(text_[i] - '0');
    }
    value.year = static_cast<std::uint16_t>(year);
    pos_ += 5;
    const std::size_t month_at = pos_;
    if (!two_digits(value.month, "date-time")) {
      return kNoNode;
    }
    if (cur() != '-') {
      fail_syntax(pos_, "date-time", {"`-`"});
      return kNoNode;
    }
    ++pos_;
    const std::size_t day_at = pos_;
    if (!two_digits(value.day, "date-time")) {
      return kNoNode;
    }
    // The month is checked before it indexes kDays, so month 0 or 13 cannot read outside the
    // table; both checks wait until the day's digits have been read.
    if (value.month < 1 || value.month > 12) {
      fail(month_at, "value is out of range");
      return kNoNode;
    }
    // Gregorian rule: 2000 is a leap year and 1900 is not, so 2000-02-29 is accepted and
    // 1900-02-29 is out of range.
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    static constexpr std::uint8_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const unsigned days = kDays[value.month - 1] + (value.month == 2 && leap ? 1 : 0);
    if (value.day < 1 || value.day > days) {
      fail(day_at, "value is out of range");
      return kNoNode;
    }
    // A blank may stand for the "T" only when a time follows it.
    const int c = cur();
    // A date with no time part ends here, without an offset; an offset is read only after a time.
    if (c == 'T' || c == 't' || (c == ' ' && is_digit(at(pos_ + 1)))) {
      ++pos_;
      if (!parse_time(value)) {
        return kNoNode;
      }
      if (cur() == 'Z' || cur() == 'z') {
        ++pos_;
        value.has_offset = true;
        value.offset_is_z = true;
      } else if (cur() == '+' || cur() == '-') {
        const bool negative = cur() == '-';
        ++pos_;
        std::uint8_t hours = 0;
        std::uint8_t minutes = 0;
        const std::size_t hours_at = pos_;
        if (!two_digits(hours, "time offset")) {
          return kNoNode;
        }
        if (cur() != ':') {
          fail_syntax(pos_, "time offset", {"`:`"});
          return kNoNode;
        }
        ++pos_;
        const std::size_t minutes_at = pos_;
        if (!two_digits(minutes, "time offset")) {
          return kNoNode;
        }
        if (hours > 23 || minutes > 59) {
          fail(hours > 23 ? hours_at : minutes_at, "value is out of range");
          return kNoNode;
        }
        value.has_offset = true;
        // Example: "-05:30" gives -330 minutes. "Z" sets offset_is_z instead and leaves the
        // minutes untouched.
        const int total = hours * 60 + minutes;
        value.offset_minutes = static_cast<std::int16_t>(negative ? -total : total);
      }
    }
  } else if (!parse_time(value)) {
    return kNoNode;
  }
  const NodeId node = add_node(Kind::date_time, start, pos_);
  nodes_[node].value_.date_time = value;
  return node;
}

// Reads HH:MM:SS with an optional fraction, then checks the ranges, so each fault points at its
// own field.
bool Parser::parse_time(DateTime& value) {
  const std::size_t hour_at = pos_;
  if (!two_digits(value.hour, "time")) {
    return false;
  }
  if (cur() != ':') {
    return fail_syntax(pos_, "time", {"`:`"});
  }
  ++pos_;
  const std::size_t minute_at = pos_;
  if (!two_digits(value.minute, "time")) {
    return false;
  }
  if (cur() != ':') {
    return fail_syntax(pos_, "time", {"`:`"});
  }
  ++pos_;
  const std::size_t second_at = pos_;
  if (!two_digits(value.second, "time")) {
    return false;
  }
  if (cur() == '.') {
    ++pos_;
    if (!is_digit(cur())) {
      return fail_syntax(pos_, "time", {"digit"});
    }
    // Keeps the first nine fraction digits and drops the rest, then scales the result to
    // nanoseconds: ".5" gives 500000000 and ".1234567891" gives 123456789.
    std::uint32_t fraction = 0;
    int count = 0;
    while (is_digit(cur())) {
      if (count < 9) {
        fraction = fraction * 10 + static_cast<std::uint32_t>(cur() - '0');
        ++count;
      }
      ++pos_;
    }
    for (; count < 9; ++count) {
      fraction *= 10;
    }
    value.nanosecond = fraction;
  }
  if (value.hour > 23) {
    return fail(hour_at, "value is out of range");
  }
  if (value.minute > 59) {
    return fail(minute_at, "value is out of range");
  }
  if (value.second > 60) {  // 60 for a leap second
    return fail(second_at, "value is out of range");
  }
  value.has_time = true;
  return true;
}

// Runs one Parser over a fresh Document and returns the Document, or the first error when the run
// fails.
std::expected<Document, ParseError> parse(std::string_view text) {
  Document document;
  Parser parser(text, document);
  if (!parser.run()) {
    return std::unexpected(parser.take_error());
  }
  return document;
}

namespace {

// Whether text is whole UTF-8; when it is, `characters` is its count of characters.
bool count_characters(std::string_view text, std::size_t& characters) {
  // Counts sequences as utf8_sequence measures them; a single invalid sequence makes the whole
  // text count as not UTF-8.
  characters = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = utf8_sequence(text, i);
    if (length == 0) {
      return false;
    }
    i += length;
    ++characters;
  }
  return true;
}

}  // namespace

// Formats `message` under a header "TOML parse error at line L, column C", followed by the
// numbered source line and carets beneath it. Line and column are 1-based. The column counts
// characters when the line up to the position is valid UTF-8, and bytes otherwise.
std::string render_error(std::string_view text, Span span, std::string_view message) {
  const std::size_t start = span.start;
  std::size_t line_start = 0;
  std::size_t line_index = 0;
  std::size_t column = start;
  if (!text.empty()) {
    // A position past the end is shown on the last byte's line, past its end.
    const std::size_t clamped = std::min(start, text.size() - 1);
    const std::size_t newline =
        clamped == 0 ? std::string_view::npos : text.rfind('\n', clamped - 1);
    line_start = newline == std::string_view::npos ? 0 : newline + 1;
    line_index = static_cast<std::size_t>(
        std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(line_start), '\n'));
    std::size_t characters = 0;
    // The count of characters from the line start up to and including the clamped byte, less one,
    // is that byte's zero-based column.
    if (count_characters(text.substr(line_start, clamped - line_start + 1), characters)) {
      column = characters - 1;
    } else {
      column = clamped - line_start;
    }
    column += start - clamped;
  }
  std::string_view line = text.substr(line_start);
  line = line.substr(0, line.find('\n'));

  const std::string number = std::to_string(line_index + 1);
  // The gutter is one character wider than the line number, so its "|" lines up with the one in "N
  // | ", and with column + 1 spaces the caret falls under the reported character.
  const std::string gutter(number.size() + 1, ' ');
  std::string out = "TOML parse error at line ";
  out += number;
  out += ", column ";
  out += std::to_string(column + 1);
  out += '\n';
  out += gutter;
  out += "|\n";
  out += number;
  out += " | ";
  out += line;
  out += '\n';
  out += gutter;
  out += '|';
  out.append(column + 1, ' ');
  out += '^';
  // One more caret is added for each further byte of the span, and the count is bounded by the
  // printed line's length in bytes.
  const std::size_t limit = std::min(span.end, start + line.size());
  for (std::size_t offset = start + 1; offset < limit; ++offset) {
    out += '^';
  }
  out += '\n';
  out += message;
  out += '\n';
  return out;
}

}  // namespace qarn::toml
