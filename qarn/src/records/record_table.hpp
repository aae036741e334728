// One table per record: for each field its serialised key, the member it lives in, the kind of
// its value, its write rule, its read rule and its Python attribute name. The key list, the
// output walk, the readers' field rules and the texts that name the record are all derived
// from the table, so a field is described in one row; its default is the struct's own member
// initializer, which the readers give an absent key.
//
// A table is a specialisation beside its record:
//
//   template <>
//   struct RecordTable<Snat> {
//     static constexpr std::string_view kName = "Snat";   // the serialised record name
//     using Fields = FieldList<
//         Field<"type", &Snat::type, kind::Text, write::Always, read::Required, "type_">,
//         Field<"pool", &Snat::pool, kind::Text, write::UnlessBlank>>;
//   };
//   static_assert(table_matches_record<Snat>());
//
// The check holds the rows to the struct: one row per member, in declaration order, so a row
// that is missing, repeated or moved does not compile.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "records/ltm_path_record.hpp"
#include "records/record_keys.hpp"
#include "records/record_walk.hpp"

namespace qarn {

class TextMap;
using PolicyPair = std::pair<std::string, std::vector<std::string>>;

template <class R>
struct RecordTable;

template <class R>
concept TabledRecord = requires { typename RecordTable<R>::Fields; };

// A string literal as a template argument.
template <std::size_t N>
struct FixedText {
  char text[N]{};
  constexpr FixedText(const char (&literal)[N]) { std::copy_n(literal, N, text); }
  constexpr std::string_view view() const { return {text, N - 1}; }
};

// ---------------------------------------------------------------------------------------
// Value kinds. Each names the value it holds and the expected text that a reader's message
// names when the kind is offered something it does not take.

// "struct <name>": what a reader expects where a record is wanted.
template <class R>
constexpr std::string_view record_expected();

namespace kind {

struct Text {
  using value_type = std::string;
  static constexpr std::string_view expected() { return "a string"; }
};

struct U16 {
  using value_type = std::uint16_t;
  static constexpr std::string_view expected() { return "u16"; }
};

struct Flag {
  using value_type = bool;
  static constexpr std::string_view expected() { return "a boolean"; }
};

template <class Element>
struct List {
  using element = Element;
  using value_type = std::vector<typename Element::value_type>;
  static constexpr std::string_view expected() { return "a sequence"; }
};

template <class R>
struct Record {
  using record = R;
  using value_type = R;
  static constexpr std::string_view expected() { return record_expected<R>(); }
};

// A map of text to text: the records of a data group.
struct Map {
  using value_type = TextMap;
  static constexpr std::string_view expected() { return "a map"; }
};

// A policy of a virtual server: a name and a list of texts, read positionally.
struct Pair {
  using value_type = PolicyPair;
  static constexpr std::string_view expected() { return "a tuple of size 2"; }
};

// Null, where the format has one, gives an absent value; anything else is read as `Inner`,
// whose expected text a failure names.
template <class Inner>
struct Optional {
  using inner = Inner;
  using value_type = std::optional<typename Inner::value_type>;
  static constexpr std::string_view expected() { return Inner::expected(); }
};

using OptionalText = Optional<Text>;
using TextList = List<Text>;
template <class R>
using RecordList = List<Record<R>>;
template <class R>
using OptionalRecord = Optional<Record<R>>;
using PairList = List<Pair>;

}  // namespace kind

template <class K>
inline constexpr bool is_optional_kind = false;
template <class Inner>
inline constexpr bool is_optional_kind<kind::Optional<Inner>> = true;
template <class K>
inline constexpr bool is_list_kind = false;
template <class E>
inline constexpr bool is_list_kind<kind::List<E>> = true;
template <class K>
inline constexpr bool is_record_kind = false;
template <class R>
inline constexpr bool is_record_kind<kind::Record<R>> = true;

// ---------------------------------------------------------------------------------------
// Write rules: when a field's key is written. The test sees the value as the walk does (a
// path's stored text).

namespace write {

struct Always {
  static constexpr bool leaves_out(const auto&) { return false; }
};
// Empty once Unicode White_Space is trimmed.
struct UnlessBlank {
  static bool leaves_out(std::string_view text) { return is_blank_text(text); }
};
// A length test: a blank text is written.
struct UnlessEmpty {
  static bool leaves_out(const auto& value) { return value.empty(); }
};
struct WhenPresent {
  static bool leaves_out(const auto& value) { return !value.has_value(); }
};
struct WhenSet {
  static bool leaves_out(bool value) { return !value; }
};
struct UnlessZero {
  static bool leaves_out(std::uint16_t value) { return value == 0; }
};
// Left out when `Test(value)` holds.
template <auto Test>
struct Unless {
  static bool leaves_out(const auto& value) { return Test(value); }
};

}  // namespace write

// Read rules: what an absent key gives.
namespace read {

// The keyed form must be given the key and the positional form must reach it.
struct Required {};
// The struct's own default.
struct Defaulted {};

}  // namespace read

// The record as its struct defaults it, made once.
template <class R>
const R& struct_defaults() {
  static const R defaults{};
  return defaults;
}

// ---------------------------------------------------------------------------------------
// One row of a table.

template <FixedText Key, auto Member, class Kind, class Write, class Read = read::Defaulted,
          FixedText Attribute = Key>
struct Field {
  using kind = Kind;
  using write_rule = Write;
  static constexpr auto member = Member;
  static constexpr bool required = std::is_same_v<Read, read::Required>;
  static constexpr std::string_view key() { return Key.view(); }
  static constexpr std::string_view attribute() { return Attribute.view(); }
  // The attribute name with its terminating NUL, for tables that keep C strings.
  static constexpr const char* attribute_c_str() { return Attribute.text; }

  static_assert(!is_optional_kind<Kind> || std::is_same_v<Write, write::WhenPresent>,
                "an optional value is written exactly when it is present");

  // Where the field's value is read to and written from: a path by its stored text.
  template <class R>
  static auto& slot(R& record) {
    auto& value = record.*Member;
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(value)>, LtmPath>)
      return value.text;
    else
      return value;
  }

  // The struct's default for this field alone.
  template <class R>
  static void set_default(R& record) {
    static_assert(!required);
    record.*Member = struct_defaults<R>().*Member;
  }
};

template <class... F>
struct FieldList {
  static constexpr std::size_t size = sizeof...(F);
};

namespace detail {

template <std::size_t I, class List>
struct FieldAt;
template <std::size_t I, class First, class... Rest>
struct FieldAt<I, FieldList<First, Rest...>> : FieldAt<I - 1, FieldList<Rest...>> {};
template <class First, class... Rest>
struct FieldAt<0, FieldList<First, Rest...>> {
  using type = First;
};

template <class... F>
constexpr auto keys_of(FieldList<F...>) {
  return std::array<std::string_view, sizeof...(F)>{F::key()...};
}

// A text made at compile time, of at most 64 bytes.
struct ShortText {
  char bytes[64]{};
  std::size_t size = 0;
  constexpr void append(std::string_view text) {
    for (char c : text) bytes[size++] = c;
  }
  constexpr void append_number(std::size_t n) {
    char digits[20]{};
    std::size_t count = 0;
    do {
      digits[count++] = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n != 0);
    while (count != 0) bytes[size++] = digits[--count];
  }
  constexpr std::string_view view() const { return {bytes, size}; }
};

template <class R>
inline constexpr ShortText kExpectedText = [] {
  ShortText text;
  text.append("struct ");
  text.append(RecordTable<R>::kName);
  return text;
}();

template <class R>
inline constexpr ShortText kPositionalExpectedText = [] {
  ShortText text = kExpectedText<R>;
  text.append(" with ");
  text.append_number(RecordTable<R>::Fields::size);
  text.append(" elements");
  return text;
}();

// ---- The checks of a table against its struct ----

// Converts to any member type, so that `R{AnyMember...}` compiles exactly up to the member
// count.
struct AnyMember {
  template <class T>
  operator T() const;
};

template <class R, std::size_t... I>
constexpr bool takes_initializers(std::index_sequence<I...>) {
  return requires { R{(static_cast<void>(I), AnyMember{})...}; };
}

template <class R, std::size_t N = 0>
constexpr std::size_t member_count() {
  if constexpr (!takes_initializers<R>(std::make_index_sequence<N + 1>{}))
    return N;
  else
    return member_count<R, N + 1>();
}

// Storage for a record that is never constructed: the check only takes member addresses,
// which needs no constant-evaluable constructor.
template <class R>
union Unbuilt {
  char none;
  R record;
  constexpr Unbuilt() : none() {}
  constexpr ~Unbuilt() {}
};

#define QARN_MEMBER_ADDRESSES(N, ...)                            \
  if constexpr (Count == N) {                                   \
    auto& [__VA_ARGS__] = record;                               \
    return [](const auto&... m) {                               \
      return std::array<const void*, N>{static_cast<const void*>(&m)...}; \
    }(__VA_ARGS__);                                             \
  } else

// The members' addresses in declaration order.
template <std::size_t Count, class R>
constexpr auto member_addresses(R& record) {
  QARN_MEMBER_ADDRESSES(1, a)
  QARN_MEMBER_ADDRESSES(2, a, b)
  QARN_MEMBER_ADDRESSES(3, a, b, c)
  QARN_MEMBER_ADDRESSES(4, a, b, c, d)
  QARN_MEMBER_ADDRESSES(5, a, b, c, d, e)
  QARN_MEMBER_ADDRESSES(6, a, b, c, d, e, f)
  QARN_MEMBER_ADDRESSES(7, a, b, c, d, e, f, g)
  QARN_MEMBER_ADDRESSES(8, a, b, c, d, e, f, g, h)
  QARN_MEMBER_ADDRESSES(23, a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t, u, v, w) {
    static_assert(Count == 0, "member_addresses knows no record of this many members");
    return std::array<const void*, 0>{};
  }
}

#undef QARN_MEMBER_ADDRESSES

template <class R, class... F>
constexpr bool rows_follow_members(FieldList<F...>) {
  Unbuilt<R> unbuilt;
  const auto declared = member_addresses<sizeof...(F)>(unbuilt.record);
  const std::array<const void*, sizeof...(F)> rows{
      static_cast<const void*>(&(unbuilt.record.*F::member))...};
  // Equality one by one: ordering unequal addresses is no constant expression.
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i] != declared[i]) return false;
  return true;
}

}  // namespace detail

template <class R>
constexpr std::string_view record_expected() {
  return detail::kExpectedText<R>.view();
}

// "struct <name> with <field count> elements": what the positional form expects.
template <class R>
constexpr std::string_view record_positional_expected() {
  return detail::kPositionalExpectedText<R>.view();
}

// The record's keys in table order.
template <class R>
inline constexpr auto record_keys = detail::keys_of(typename RecordTable<R>::Fields{});

// The key's field number in R's key list: the whole key, byte for byte and case-sensitively,
// or none for a key that names no field.
template <class R>
FieldIndex identify_field(std::string_view key) {
  return match_record_key(record_keys<R>, key);
}

template <class R, std::size_t I>
using field_at = typename detail::FieldAt<I, typename RecordTable<R>::Fields>::type;

// One row per member of R, in declaration order.
template <class R>
constexpr bool table_matches_record() {
  using Fields = typename RecordTable<R>::Fields;
  static_assert(detail::member_count<R>() == Fields::size, "one row per member");
  return detail::rows_follow_members<R>(Fields{});
}

// ---------------------------------------------------------------------------------------
// The output walk of every record, from its table.

template <TabledRecord R, RecordSink S>
bool walk_record(const R& record, S& sink);

namespace walk {

template <class Kind>
constexpr ValueKind value_kind() {
  if constexpr (std::is_same_v<Kind, kind::Text>)
    return ValueKind::text;
  else if constexpr (std::is_same_v<Kind, kind::U16>)
    return ValueKind::number;
  else if constexpr (std::is_same_v<Kind, kind::Flag>)
    return ValueKind::flag;
  else if constexpr (std::is_same_v<Kind, kind::OptionalText>)
    return ValueKind::optional_text;
  else if constexpr (is_record_kind<Kind>)
    return ValueKind::record;
  else if constexpr (is_optional_kind<Kind>)
    return ValueKind::optional_record;
  else if constexpr (is_list_kind<Kind>)
    return ValueKind::list;
  else
    return ValueKind::map;
}

template <RecordSink S>
bool policy_list(S& sink, const std::vector<PolicyPair>& policies) {
  if (!sink.begin_list(policies.size(), ListKind::pairs)) return false;
  for (const auto& [name, texts] : policies) {
    if (!sink.begin_pair() || !sink.text(name) || !text_list(sink, texts) || !sink.end_pair())
      return false;
  }
  return sink.end_list();
}

// The value events of one value of `Kind`.
template <class Kind, RecordSink S, class T>
bool value_events(S& sink, const T& value) {
  if constexpr (std::is_same_v<Kind, kind::Text>) {
    return sink.text(value);
  } else if constexpr (std::is_same_v<Kind, kind::U16>) {
    return sink.number(value);
  } else if constexpr (std::is_same_v<Kind, kind::Flag>) {
    return sink.flag(value);
  } else if constexpr (is_optional_kind<Kind>) {
    return value_events<typename Kind::inner>(sink, *value);
  } else if constexpr (is_record_kind<Kind>) {
    return walk_record(value, sink);
  } else if constexpr (std::is_same_v<Kind, kind::TextList>) {
    return text_list(sink, value);
  } else if constexpr (std::is_same_v<Kind, kind::PairList>) {
    return policy_list(sink, value);
  } else if constexpr (is_list_kind<Kind>) {
    return record_list(sink, value, [](const auto& record, S& s) { return walk_record(record, s); });
  } else {
    static_assert(std::is_same_v<Kind, kind::Map>);
    if (!sink.begin_map(value.size())) return false;
    for (const auto& [key, text] : value)
      if (!sink.map_entry(key, text)) return false;
    return sink.end_map();
  }
}

template <class F, class R, RecordSink S>
bool table_field(const R& record, S& sink) {
  const auto& value = F::slot(record);
  if (F::write_rule::leaves_out(value)) return true;
  return field(sink, F::key(), value_kind<typename F::kind>(),
               [&] { return value_events<typename F::kind>(sink, value); });
}

template <class R, RecordSink S, class... F>
bool table_fields(const R& record, S& sink, FieldList<F...>) {
  return (table_field<F>(record, sink) && ...);
}

}  // namespace walk

// The record opens with its name, every field follows in table order by its write rule, and
// the record closes.
template <TabledRecord R, RecordSink S>
bool walk_record(const R& record, S& sink) {
  return sink.begin_record(RecordTable<R>::kName) &&
         walk::table_fields(record, sink, typename RecordTable<R>::Fields{}) &&
         sink.end_record();
}

}  // namespace qarn
