// The output walk: one walk drives every output form (dict, YAML, JSON, TOML, CSV). It applies
// a record's table (record_table.hpp: its keys and write rules) and reports what is written,
// in key order, as events to a sink; the sink alone decides how each event is spelt. The walk
// is a template over the record and the sink (`walk_record(pool, sink)`), so a writer pays no
// virtual call and the walk itself allocates nothing.
//
// The sink interface (checked by the `RecordSink` concept below). Every event returns whether
// the walk goes on: false stops it at once, and the walk returns false. The sink keeps its own
// error, if it has one to report.
//
//   begin_record(name)     a record opens: the top one, an element of a list of records, or
//                          the value of a key whose kind is `record` or `optional_record`.
//                          `name` is the record's serialised name ("Pool", "Partition", ...).
//   end_record()           the record closes. Every record writes at least one key.
//   key(key, kind)         a written key of the current record, with the kind of its value.
//                          The sink answers with a KeyStep: `write` to receive the value
//                          events, `skip` to go on with the next key without them (the CSV
//                          header pass, which needs the keys alone), `stop` to end the walk.
//   text(text)             a text value: a text field, a present optional text (its key says
//                          `optional_text`), a path field's stored text, an element of a list
//                          of texts, or either text of a policy pair's name.
//   number(n)              a 16-bit unsigned value, to be written in decimal.
//   flag(b)                a flag. The write rules write flags only when true, but a sink
//                          should spell false as well.
//   begin_list(n, kind)    a list of n elements of one kind: texts (n text events), records
//                          (n begin_record ... end_record groups) or pairs (n pair groups).
//                          n may be 0; the list is still written when its key is.
//   end_list()
//   begin_pair()           a policy pair: one text event (the policy name), then a list of
//   end_pair()             texts. A dict sink makes a tuple of it, every other form a
//                          two-element sequence.
//   begin_map(n)           the data-group records map: n map_entry events, in the map's own
//   map_entry(key, value)  (insertion) order, then end_map.
//   end_map()
//
// The value kinds that `key` announces, and what each form makes of them:
//
//   text             a text or a path text: one value
//   number, flag     one scalar value
//   optional_text    a present optional text (an absent one is never announced)
//   record           a nested record that is always there once written (`snat`, `fqdn`)
//   optional_record  a present optional nested record (`persist`)
//   list             a list of texts, records or pairs
//   map              a map of text to text
//
// A CSV writer runs the walk twice. Its header pass writes each key as a cell and answers
// `skip` for text, number, flag, optional_text and optional_record (a present optional value
// counts as one column, unlooked-into), and fails for record, list and map, even empty ones.
// Its row pass answers `write` and flattens whatever comes: every text, number and flag is one
// cell, records and lists add no cells of their own, and a map fails. Because nested records
// are walked by their own rules, the row pass gets exactly the cells the format asks for: a
// `persist` gives its name and, when present, its default (a row one cell longer than the
// header, which the line check then refuses); a `Snat` its type and its pool when not blank;
// each profile its name and its context when present; each policy its name and its texts.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qarn {

enum class ValueKind : std::uint8_t {
  text,
  number,
  flag,
  optional_text,
  record,
  optional_record,
  list,
  map,
};

enum class ListKind : std::uint8_t { texts, records, pairs };

enum class KeyStep : std::uint8_t { write, skip, stop };

template <class S>
concept RecordSink = requires(S& sink, std::string_view text, std::uint16_t number, bool flag,
                              std::size_t count, ValueKind kind, ListKind list_kind) {
  { sink.begin_record(text) } -> std::same_as<bool>;
  { sink.end_record() } -> std::same_as<bool>;
  { sink.key(text, kind) } -> std::same_as<KeyStep>;
  { sink.text(text) } -> std::same_as<bool>;
  { sink.number(number) } -> std::same_as<bool>;
  { sink.flag(flag) } -> std::same_as<bool>;
  { sink.begin_list(count, list_kind) } -> std::same_as<bool>;
  { sink.end_list() } -> std::same_as<bool>;
  { sink.begin_pair() } -> std::same_as<bool>;
  { sink.end_pair() } -> std::same_as<bool>;
  { sink.begin_map(count) } -> std::same_as<bool>;
  { sink.map_entry(text, text) } -> std::same_as<bool>;
  { sink.end_map() } -> std::same_as<bool>;
};

// The tests of the write rules that several records share.

// Empty once Unicode White_Space is trimmed from both ends.
bool is_blank_text(std::string_view text);
// `text` trimmed of Unicode White_Space equals `word` when only the ASCII letters A to Z are
// folded to lower case on both sides; every other byte must match exactly.
bool trimmed_equals_folded(std::string_view text, std::string_view word);

// Building blocks of the walks.
namespace walk {

// Announces `key`; on `write`, runs `value` to send the value events.
template <RecordSink S, class F>
bool field(S& sink, std::string_view key, ValueKind kind, F&& value) {
  switch (sink.key(key, kind)) {
    case KeyStep::write:
      return value();
    case KeyStep::skip:
      return true;
    case KeyStep::stop:
      return false;
  }
  return false;
}

template <RecordSink S>
bool text_list(S& sink, const std::vector<std::string>& texts) {
  if (!sink.begin_list(texts.size(), ListKind::texts)) return false;
  for (const std::string& text : texts)
    if (!sink.text(text)) return false;
  return sink.end_list();
}

template <RecordSink S, class Record, class Walk>
bool record_list(S& sink, const std::vector<Record>& records, Walk&& walk_one) {
  if (!sink.begin_list(records.size(), ListKind::records)) return false;
  for (const Record& record : records)
    if (!walk_one(record, sink)) return false;
  return sink.end_list();
}

}  // namespace walk

}  // namespace qarn
