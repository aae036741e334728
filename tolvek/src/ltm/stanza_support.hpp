// What the stanza readers share beyond the grammar pieces: the table of a stanza's attributes
// and the reader made from it.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <string_view>
#include <utility>

#include "ltm/grammar.hpp"
#include "ltm/ltm_path.hpp"
#include "ltm/unread_text.hpp"

namespace tolvek {

// Only an error lets the next alternative run; a success or any other outcome is final.
template <class R>
bool settled(const R& r) {
  return r || !r.error().is_error();
}

// One pair key of a key/value block and the member of the block's part that its value fills.
template <class Part>
struct PairField {
  std::string_view key;
  std::string_view Part::*member;
};

// One attribute of a stanza: its key, its form, and the member of the record that it fills.
// A stanza's attributes stand in one table of these, in the order in which its grammar tries
// them; the stanza's reader is made from that table (`read_attributes_in_place`).
//
// Why reading from the table gives the outcome of the grammar written out piece by piece (each
// attribute read as a value, the alternatives tried in turn, the values folded into the record
// in text order, then the closing brace), errors with their kind and place included:
// - An alternative whose key does not begin the line fails with an Error at the line, and an
//   Error only hands the line on to the next alternative and then to the stanza's skippers,
//   which never look at it. Trying only the alternatives whose key begins the line, still in
//   table order, is the same; the first byte of the line chooses them (`KeyDispatch`).
// - An alternative stores its value only when it succeeds, a success is the outcome of its line
//   (no later alternative runs), and the fold of that line's value would make the same
//   assignment at the same point of the text. A stanza that fails drops its record whole,
//   whatever was stored before the failure; a nested record (a member, a profile) that fails
//   is taken out again before its block's outcome is passed on.
// - A one-line form that does not read (no blanks after the key, nothing after them, a number
//   out of range) fails with an Error, as its piece would, so the line goes on to the next
//   alternative exactly as before.
// - A plain line that no key begins (`plain_line_rest`) and a one-line attribute that reads are
//   taken by the loop itself, without building an outcome for them: for the first, every
//   skipper but the line skipper needs a "{" on the line, and the line skipper takes it whole
//   with the white space after it; the second settles, so nothing else would run.
// The tests and the fuzz targets hold every stanza against that plain grammar
// (fuzz/reference_grammar.hpp).
template <class Record>
struct KeyedField {
  enum class Form : std::uint8_t {
    Line,    // the key, blanks and the raw rest of the line
    Number,  // the same, whose value reads as a 16-bit number (blanks after it dropped)
    Block,   // anything longer: a list, a flag, a key/value block, a nested record
  };
  using Reader = SkipResult (*)(std::string_view, std::string_view, Record&, WalkMemo*);

  std::string_view key;
  Form form = Form::Block;
  void (*store_text)(Record&, std::string_view) = nullptr;
  void (*store_number)(Record&, std::uint16_t) = nullptr;
  Reader read = nullptr;

  // A line whose raw value `store` keeps as it likes.
  static constexpr KeyedField line(std::string_view key, void (*store)(Record&, std::string_view)) {
    return {key, Form::Line, store, nullptr, nullptr};
  }
  // A line whose raw value fills `Member` (a path member: the value trimmed and split).
  template <auto Member>
  static constexpr KeyedField line(std::string_view key) {
    return line(key, [](Record& record, std::string_view value) {
      if constexpr (std::is_same_v<std::remove_cvref_t<decltype(record.*Member)>, LtmPathEntity>)
        record.*Member = make_path_entity(value);
      else
        record.*Member = value;
    });
  }
  // A line whose number fills `Member`; any other value leaves the line unread.
  template <auto Member>
  static constexpr KeyedField number(std::string_view key) {
    return {key, Form::Number, nullptr,
            [](Record& record, std::uint16_t value) { record.*Member = value; }, nullptr};
  }
  // The key alone (a prefix) and the white space after it: sets `Member`.
  template <auto Member>
  static constexpr KeyedField flag(std::string_view key) {
    return block(key, [](std::string_view t, std::string_view k, Record& record, WalkMemo*) {
      auto after = parse_literal(t, k);
      if (after) record.*Member = true;
      if (!after) return after;
      return SkipResult(skip_white_space(*after));
    });
  }
  // The key, a brace list (comment lines and blocks among its items skipped), white space: the
  // items replace `Member`.
  template <auto Member>
  static constexpr KeyedField list(std::string_view key) {
    return block(key, [](std::string_view t, std::string_view k, Record& record, WalkMemo* memo) {
      auto after_key = parse_literal(t, k);
      if (!after_key) return after_key;
      auto items = parse_body_list_block(*after_key, memo);
      if (!items) return SkipResult(pass_on(items));
      record.*Member = std::move(items->value);
      return SkipResult(skip_white_space(items->rest));
    });
  }
  // The key, "{", word blocks (`read_entries`), "}": they replace `Member`.
  template <auto Member>
  static constexpr KeyedField word_blocks(std::string_view key) {
    return block(key, [](std::string_view t, std::string_view k, Record& record, WalkMemo* memo) {
      auto after_key = parse_literal(t, k);
      if (!after_key) return after_key;
      auto after_brace = parse_literal(skip_white_space(*after_key), "{");
      if (!after_brace) return after_brace;
      std::vector<WordBlock> entries;
      auto rest = read_entries(*after_brace, memo, [&entries, memo](std::string_view w) -> SkipResult {
        auto entry = parse_body_word_block(w, memo);
        if (!entry) return pass_on(entry);
        entries.push_back(std::move(entry->value));
        return entry->rest;
      });
      if (!rest) return rest;
      auto after_close = parse_literal(skip_white_space(*rest), "}");
      if (after_close) record.*Member = std::move(entries);
      return after_close;
    });
  }
  // The key's key/value block: the pairs that `Pairs` names fill a part that starts from its
  // defaults (the last pair of a key wins, others are passed over), which replaces `Part`.
  template <auto Part, const auto& Pairs>
  static constexpr KeyedField pairs(std::string_view key) {
    return block(key, [](std::string_view t, std::string_view k, Record& record, WalkMemo* memo) {
      std::remove_cvref_t<decltype(record.*Part)> part{};
      auto rest = read_key_value_block(t, k, memo, [&part](const KeyValuePair& pair) {
        for (const auto& field : Pairs) {
          if (pair.first == field.key) {
            part.*(field.member) = pair.second;
            return;
          }
        }
      });
      if (rest) record.*Part = part;
      return rest;
    });
  }
  // Any other form, read by `read` from the key on.
  static constexpr KeyedField block(std::string_view key, Reader read) {
    return {key, Form::Block, nullptr, nullptr, read};
  }

  // For the one-line forms: when the line at `t` (which begins with the key) reads, stores the
  // value and gives the rest after the line; otherwise stores nothing and gives nullopt. In an
  // entry (`in_entry`), a line that ends in a "}" that no "{" of the line opens ends the entry
  // there, as the same entry written on one line does: the value ends before the blanks before
  // that "}", which is left in the rest. A value that opens a quoted stretch not closed on its
  // line is left to `parse`, which reads the stretch.
  std::optional<std::string_view> read_line(std::string_view t, Record& record,
                                            bool in_entry = false) const {
    const auto after_key = t.substr(key.size());
    const auto value_start = skip_blanks(after_key);
    if (value_start.size() == after_key.size()) return std::nullopt;
    auto line = take_line(value_start);
    if (line.value.empty()) return std::nullopt;
    if (value_start.front() == '"' && !quote_closes_on_line(line.value)) return std::nullopt;
    if (in_entry) {
      if (const auto brace = unopened_closing_brace(line.value)) {
        line.rest = value_start.substr(*brace);
        line.value = trim_blanks_back(line.value.substr(0, *brace));
        if (line.value.empty()) return std::nullopt;
      }
    }
    if (form == Form::Line) {
      store_text(record, line.value);
      return line.rest;
    }
    const auto number = parse_number_value(line.value);
    if (!number) return std::nullopt;
    store_number(record, *number);
    return line.rest;
  }

  // The outcome at `t`, which begins with the key (white space before it already skipped). A
  // line that `read_line` leaves (a quoted stretch over several lines) is read as
  // `parse_value_line` reads it.
  SkipResult parse(std::string_view t, Record& record, WalkMemo* memo, bool in_entry = false) const {
    if (form == Form::Block) return read(t, key, record, memo);
    if (auto rest = read_line(t, record, in_entry)) return *rest;
    if (form == Form::Line) {
      if (auto line = parse_value_line(t, key, in_entry, memo)) {
        store_text(record, line->value);
        return line->rest;
      }
    }
    return parse_error(t, ParseErrorKind::Tag);
  }
};

// A stanza's table of attributes, tried in table order; the first byte of a line chooses the
// candidates from a table made once at compile time.
template <class Record, std::size_t N>
class KeyedFields {
  using Entry = KeyedField<Record>;
  static_assert(N <= 32, "the candidates of a byte are a 32-bit mask");

 public:
  // `in_entry`: the table of an entry of a block (a member, a profile, a persist entry), whose
  // value lines may end in the entry's "}".
  constexpr explicit KeyedFields(const std::array<Entry, N>& table, bool in_entry = false)
      : table_(table), in_entry_(in_entry) {
    for (std::size_t i = 0; i < N; ++i)
      by_first_byte_[static_cast<unsigned char>(table[i].key[0])] |= std::uint32_t{1} << i;
  }

  // The first attribute in table order whose key begins `t`, or nullptr when none does.
  const Entry* first_beginning(std::string_view t) const {
    for (auto left = candidates(t); left != 0; left &= left - 1) {
      const auto& alternative = table_[static_cast<std::size_t>(std::countr_zero(left))];
      if (has_prefix(t, alternative.key)) return &alternative;
    }
    return nullptr;
  }

  // Whether a key of the table begins `t` as a whole word: followed by a blank, "{", a line
  // end or the end of the text.
  bool key_begins(std::string_view t) const {
    for (auto left = candidates(t); left != 0; left &= left - 1) {
      const auto key = table_[static_cast<std::size_t>(std::countr_zero(left))].key;
      if (!has_prefix(t, key)) continue;
      if (t.size() == key.size()) return true;
      const char next = t[key.size()];
      if (next == ' ' || next == '\t' || next == '{' || next == '\r' || next == '\n') return true;
    }
    return false;
  }

  // The outcome of the first attribute that begins `t` (white space already skipped) and
  // settles; an Error at `t` when none does. The outcome is returned as it is, not wrapped:
  // results are copied on their way out, and each copy of a value just written stalls.
  SkipResult run(std::string_view t, Record& record, WalkMemo* memo) const {
    for (auto left = candidates(t); left != 0; left &= left - 1) {
      const auto& alternative = table_[static_cast<std::size_t>(std::countr_zero(left))];
      if (!has_prefix(t, alternative.key)) continue;
      auto r = alternative.parse(t, record, memo, in_entry_);
      if (settled(r)) return r;
    }
    return parse_error(t, ParseErrorKind::Tag);
  }

 private:
  // The attributes whose key begins with the first byte of `t`, as bits in table order.
  std::uint32_t candidates(std::string_view t) const {
    return t.empty() ? 0 : by_first_byte_[static_cast<unsigned char>(t[0])];
  }

  std::array<Entry, N> table_;
  bool in_entry_ = false;
  std::array<std::uint32_t, 256> by_first_byte_{};

 public:
  bool in_entry() const { return in_entry_; }
};

// What the table `fields` of a stanza or an entry does not read at `text` (white space before it
// skipped), passed over: a line that begins with one of its keys as such lines always were, so
// that a key's rule keeps its outcome; anything else as what no rule reads (unread_text.hpp).
template <class Record, std::size_t N>
SkipResult skip_unread_text(std::string_view text, const KeyedFields<Record, N>& fields,
                            WalkMemo* memo) {
  if (fields.key_begins(text)) return skip_unread_attribute(text, memo);
  return skip_unread_line(text, memo);
}

// The rest after a plain line at `t` (white space before it skipped) that no key of the stanza
// begins: one or more characters other than "{", "}", a double quote, CR and LF, whose first
// word is followed by blanks and more of the line; nullopt for any other line.
inline std::optional<std::string_view> plain_line_rest(std::string_view t) {
  static constexpr CharSet kWordEnd{" \t\r\n{}\""};
  static constexpr CharSet kLineStop{"\r\n{}\""};
  std::size_t i = 0;
  while (i < t.size() && !kWordEnd.contains(t[i])) ++i;
  if (i == 0 || i == t.size() || !kBlanks.contains(t[i])) return std::nullopt;
  while (i < t.size() && kBlanks.contains(t[i])) ++i;
  if (i == t.size() || kLineStop.contains(t[i])) return std::nullopt;
  while (i < t.size() && !kLineStop.contains(t[i])) ++i;
  if (i < t.size() && !kLineEnds.contains(t[i])) return std::nullopt;
  return skip_white_space(t.substr(i));
}

// The attributes of a stanza body read in place one after another, with the outcome of
// `skip_many0` of `attribute` (or, when `one_or_more`, of the same repetition that needs a first
// attribute, as `repeat1`); `attribute` reads one attribute (white space before it skipped): the
// table `fields`, then the stanza's skippers. Plain lines and one-line attributes are taken here
// without `attribute` (KeyedField says why that is the same outcome), and so is the
// closing brace, which every `attribute` refuses with an Error.
template <class Record, std::size_t N, class Attribute>
SkipResult read_attributes_in_place(std::string_view text,
                                    const KeyedFields<Record, N>& fields,
                                    Record& record, bool one_or_more, Attribute&& attribute) {
  for (bool first = true;; first = false) {
    const auto t = skip_white_space(text);
    // The body's "}": no key begins with it and every skipper refuses it, so the repetition ends
    // there; only a first attribute that must exist still asks `attribute` for its error.
    if (!t.empty() && t.front() == '}' && !(first && one_or_more)) return text;
    const KeyedField<Record>* keyed = fields.first_beginning(t);
    const auto rest = keyed == nullptr ? plain_line_rest(t)
                      : keyed->form != KeyedField<Record>::Form::Block
                          ? keyed->read_line(t, record, fields.in_entry())
                                                                        : std::nullopt;
    if (rest) {
      text = *rest;
      continue;
    }
    auto r = attribute(t);
    if (!r) {
      if (r.error().is_error() && !(first && one_or_more)) return text;
      return r;
    }
    if (r->size() == text.size())
      return parse_error(text, one_or_more ? ParseErrorKind::Many1 : ParseErrorKind::Many0);
    text = *r;
  }
}

}  // namespace tolvek
