// formats/: the readers and writers of JSON, YAML, TOML and CSV over the plain records of
// records/, and nothing above them: no Python, no class unit. The readers share the frame
// below; the writers share the output walk of records/.
//
// The reading frame shared by every record and every text format.
//
// A record reader knows nothing of text formats. A format adapter looks at the value that
// stands where a record is wanted and hands the reader a key source (a JSON object, a YAML
// mapping, a TOML table) or a value source (a JSON or TOML array). The reader asks the source
// for keys and for values of a given kind and returns a new record or a `ReaderError`.
//
// Sources are template parameters, not virtual interfaces: a record reader is instantiated
// once per adapter, so the per-value calls of a large read inline into the adapter's code.
//
// Values are read into their place in the record being built (`slot`), which holds the
// struct's default for the field. A record of twenty texts is so never moved from a result
// into its list, nor each text into its record. The fields, their keys and kinds and which
// keys are required come from the record's table (records/record_table.hpp).
//
// Calling contract of a `KeySource`:
//   next_key()                the next key's text (valid until the next call on the source),
//                             or nullopt at the end of the structure;
//   read_value<Kind>(slot)    reads the value that belongs to the key just returned as Kind;
//   skip_value()              consumes that value whatever its shape, still failing on a value
//                             that is malformed in the format;
//   next_key, then exactly one of read_value and skip_value, until next_key reports the end.
// A `ValueSource` has the same read_value after next_element(): whether another value
// follows; once it has reported the end it reports it on every later call.
// On a failure the slot holds whatever was read; the caller throws the whole record away.
//
// What each kind accepts in terms of the format's values, and how an offending value is
// described, is the adapter's rule; the frame only composes the messages of its own failures
// ("missing field", "duplicate field", "invalid length") and passes every other failure on.
// A source of a streaming way gives `Declined` for every failure, and the frame then gives
// `Declined` for its own, making no message.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "records/data_group_record.hpp"
#include "records/ltm_path_record.hpp"
#include "records/record_keys.hpp"
#include "records/record_table.hpp"
#include "records/vs_record.hpp"

namespace qarn {

// A failed read: one message. Adapters add their position (or path) to the message on the
// way out and then mark it placed, so that outer readers pass it on untouched and the
// innermost failing value is the one that is shown.
struct ReaderError {
  std::string message;
  bool placed = false;
};

template <class T>
using ReadResult = std::expected<T, ReaderError>;

// A streaming way giving a text up to its loading way, which reads the text again. It is no
// failure: the loading way alone decides whether the text fails, and with what message, so
// a streaming way makes no message at all.
struct Declined {};

template <class T>
using Streamed = std::expected<T, Declined>;
// `return kDeclined;` gives a text up from any step of a streaming way.
inline constexpr std::unexpected<Declined> kDeclined{Declined{}};

ReaderError missing_field_error(std::string_view key);
ReaderError duplicate_field_error(std::string_view key);
ReaderError invalid_length_error(std::size_t length, std::string_view expected);
ReaderError invalid_type_error(std::string_view unexpected, std::string_view expected);
ReaderError invalid_value_error(std::string_view unexpected, std::string_view expected);

// A float as the YAML and TOML readers' messages name it: the shortest digits that read back
// as the same number, laid out plainly, never with an exponent, and with ".0" when they show
// no point (1e23 is "100000000000000000000000.0", not the 23 exact digits of the double
// nearest to it); "inf", "-inf" and "NaN" for the others.
void append_plain_float(std::string& out, double value);

// What a message names when a format offers a key that is not text (a YAML mapping or
// sequence used as a key): the same for every record.
inline constexpr std::string_view kExpectedFieldIdentifier = "field identifier";


// What a source's reads fail with, `ReaderError` or `Declined`, taken from its read_value;
// every call of the source and of the frame over it fails with the same.
template <class S>
using failure_of = typename decltype(std::declval<S&>().template read_value<kind::Text>(
    std::declval<std::string&>()))::error_type;
template <class S, class T = void>
using SourceResult = std::expected<T, failure_of<S>>;

template <class E>
concept ReadFailure = std::same_as<E, ReaderError> || std::same_as<E, Declined>;

template <class S>
concept KeySource = ReadFailure<failure_of<S>> && requires(S& source, std::string& slot) {
  { source.next_key() } -> std::same_as<SourceResult<S, std::optional<std::string_view>>>;
  { source.skip_value() } -> std::same_as<SourceResult<S>>;
  { source.template read_value<kind::Text>(slot) } -> std::same_as<SourceResult<S>>;
};

template <class S>
concept ValueSource = ReadFailure<failure_of<S>> && requires(S& source, std::string& slot) {
  { source.next_element() } -> std::same_as<SourceResult<S, bool>>;
  { source.template read_value<kind::Text>(slot) } -> std::same_as<SourceResult<S>>;
};

// Stores a text read for a Text slot. A text that fits the slot's buffer is copied into it;
// a longer one is given an allocation of its own size, where growing the buffer would round
// its capacity up to twice the old one.
inline void store_text(std::string& slot, std::string_view text) {
  slot.clear();
  if (text.size() <= slot.capacity())
    slot.append(text);
  else
    slot = std::string(text);
}

namespace detail {

template <class R, std::size_t I>
using field_t = field_at<R, I>;

// One of the frame's own failures as E: the message that `make` composes, or none where E
// declines.
template <ReadFailure E, class Make>
std::unexpected<E> frame_failure(Make&& make) {
  if constexpr (std::is_same_v<E, Declined>)
    return kDeclined;
  else
    return std::unexpected(make());
}

template <class R, KeySource S, std::size_t I>
SourceResult<S> read_field(S& source, R& record) {
  using F = field_t<R, I>;
  return source.template read_value<typename F::kind>(F::slot(record));
}

// Reads the value of field `p` from a keyed source into the record, through a table of one
// reader per field.
template <class R, KeySource S, std::size_t... I>
SourceResult<S> read_keyed_field(S& source, R& record, std::size_t p, std::index_sequence<I...>) {
  static constexpr SourceResult<S> (*kReaders[])(S&, R&) = {&read_field<R, S, I>...};
  return kReaders[p](source, record);
}

// E is what the failure of a required key that is absent is given as.
template <ReadFailure E, class R, std::size_t... I>
std::expected<void, E> finish_keyed(R& record, std::uint64_t given, std::index_sequence<I...>) {
  std::expected<void, E> result;
  auto finish_at = [&]<std::size_t J>() {
    using F = field_t<R, J>;
    if (given >> J & 1) return true;
    if constexpr (F::required) {
      result = frame_failure<E>([] { return missing_field_error(record_keys<R>[J]); });
      return false;
    } else {
      F::set_default(record);
      return true;
    }
  };
  static_cast<void>((finish_at.template operator()<I>() && ...));
  return result;
}

template <class R, ValueSource S, std::size_t... I>
SourceResult<S> read_positional_fields(S& source, R& record, std::index_sequence<I...>) {
  SourceResult<S> result;
  bool ended = false;
  auto read_at = [&]<std::size_t J>() {
    using F = field_t<R, J>;
    // A source that has ended keeps reporting the end, so it is not asked again.
    if (!ended) {
      auto more = source.next_element();
      if (!more) {
        result = std::unexpected(std::move(more.error()));
        return false;
      }
      if (*more) {
        result = source.template read_value<typename F::kind>(F::slot(record));
        return result.has_value();
      }
      ended = true;
    }
    if constexpr (F::required) {
      result = frame_failure<failure_of<S>>(
          [] { return invalid_length_error(J, record_positional_expected<R>()); });
      return false;
    } else {
      F::set_default(record);
      return true;
    }
  };
  static_cast<void>((read_at.template operator()<I>() && ...));
  return result;
}

}  // namespace detail

// ---------------------------------------------------------------------------------------
// The two forms of every record reader

// Both forms fill a default-constructed record.
//
// Keyed form: keys in the source's order, unknown keys skipped, a repeated key refused before
// its value is looked at; after the whole structure the required keys are checked in key
// order and every other absent key takes its default.
template <class R, KeySource S>
SourceResult<S> read_keyed(S& source, R& record) {
  constexpr std::size_t kCount = RecordTable<R>::Fields::size;
  static_assert(kCount <= 64);
  constexpr auto kIndices = std::make_index_sequence<kCount>{};
  std::uint64_t given = 0;
  for (;;) {
    auto key = source.next_key();
    if (!key) return std::unexpected(std::move(key.error()));
    if (!*key) break;
    const FieldIndex position = identify_field<R>(**key);
    if (!position) {
      if (auto skipped = source.skip_value(); !skipped)
        return std::unexpected(std::move(skipped.error()));
      continue;
    }
    if (given >> *position & 1)
      return detail::frame_failure<failure_of<S>>(
          [&] { return duplicate_field_error(record_keys<R>[*position]); });
    if (auto read = detail::read_keyed_field(source, record, *position, kIndices); !read)
      return std::unexpected(std::move(read.error()));
    given |= std::uint64_t{1} << *position;
  }
  return detail::finish_keyed<failure_of<S>>(record, given, kIndices);
}

// Positional form: at most one value per key, in key order; the end of the source before a
// required position fails with that position, elsewhere the rest take their defaults. Values
// after the last key are the adapter's affair.
template <class R, ValueSource S>
SourceResult<S> read_positional(S& source, R& record) {
  return detail::read_positional_fields(source, record,
                                        std::make_index_sequence<RecordTable<R>::Fields::size>{});
}

// ---------------------------------------------------------------------------------------
// The structured kinds, once the adapter has found the structure they take

// Each element is read where it stays, at the end of the list.
template <class Element, ValueSource S>
SourceResult<S> read_list_elements(S& source, std::vector<typename Element::value_type>& list) {
  for (;;) {
    auto more = source.next_element();
    if (!more) return std::unexpected(std::move(more.error()));
    if (!*more) return {};
    if (auto read = source.template read_value<Element>(list.emplace_back()); !read) return read;
  }
}

// Element 0 as text, element 1 as a list of text; elements after the second are the
// adapter's affair.
template <ValueSource S>
SourceResult<S> read_pair_elements(S& source, PolicyPair& pair) {
  using E = failure_of<S>;
  auto name = source.next_element();
  if (!name) return std::unexpected(std::move(name.error()));
  if (!*name) return detail::frame_failure<E>([] { return invalid_length_error(0, kind::Pair::expected()); });
  if (auto read = source.template read_value<kind::Text>(pair.first); !read) return read;
  auto texts = source.next_element();
  if (!texts) return std::unexpected(std::move(texts.error()));
  if (!*texts) return detail::frame_failure<E>([] { return invalid_length_error(1, kind::Pair::expected()); });
  return source.template read_value<kind::TextList>(pair.second);
}

// Entries in the source's order; a key given again keeps its place and takes the later
// value.
template <KeySource S>
SourceResult<S> read_map_entries(S& source, TextMap& map) {
  for (;;) {
    auto key = source.next_key();
    if (!key) return std::unexpected(std::move(key.error()));
    if (!*key) return {};
    // The key's text may live in a buffer that reading the value reuses.
    std::string owned_key(**key);
    std::string value;
    if (auto read = source.template read_value<kind::Text>(value); !read) return read;
    map.insert_or_assign(std::move(owned_key), std::move(value));
  }
}

}  // namespace qarn
