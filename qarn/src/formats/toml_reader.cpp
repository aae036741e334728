// The TOML adapter of the record readers.
//
// The whole document is parsed before any field is read, so a record is read from a tree in
// which every item knows its kind and its span; nothing is left to skip. Texts are copied out
// of the document once, into the record that keeps them. A failure is rendered where it
// arises, at the innermost item that failed, and passed outward untouched from there.
#include "formats/toml_reader.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "entities/f5/ltm/error_text.hpp"
#include "formats/record_reader.hpp"
#include "formats/toml_parser.hpp"
#include "records/ltm_record.hpp"

namespace qarn {
namespace {

using toml::Kind;
using toml::Node;
using Failure = std::unexpected<ReaderError>;

constexpr std::size_t kListReserveLimit = 64;

// How a message names an item that a kind does not take.
std::string describe(const Node& item) {
  std::string out;
  switch (item.kind()) {
    case Kind::string:
      out += "string ";
      tolvek::append_quoted_text(out, item.string());
      break;
    case Kind::integer: {
      char digits[24];
      char* end = std::to_chars(digits, digits + sizeof digits, item.integer()).ptr;
      out += "integer `";
      out.append(digits, end);
      out += '`';
      break;
    }
    case Kind::floating_point:
      out += "floating point `";
      append_plain_float(out, item.floating_point());
      out += '`';
      break;
    case Kind::boolean:
      out += item.boolean() ? "boolean `true`" : "boolean `false`";
      break;
    case Kind::date_time:
    case Kind::table:
    case Kind::inline_table:
      out += "map";
      break;
    case Kind::array:
    case Kind::array_of_tables:
      out += "sequence";
      break;
  }
  return out;
}

class TomlReader {
 public:
  explicit TomlReader(const toml::Document& document) : document_(document) {}

  // One record from one item, read into `record`: a table feeds the keyed form, an array the
  // positional form, a date-time the keyed form over its one entry.
  template <class R>
  ReadResult<void> read_record(const Node& item, R& record) const;
  // One item read as kind K into `slot`.
  template <class K>
  ReadResult<void> read_value(const Node& item, typename K::value_type& slot) const;

  toml::ChildRange children(const Node& container) const { return document_.children(container); }

  // Renders a failure that has no place yet at `item`: its own span, or the span of its key
  // when it has none (a table made only implicitly).
  void place(ReaderError& error, const Node& item) const {
    if (error.placed) return;
    const auto span = item.span();
    error.message = toml::render_error(document_.text(), span ? *span : item.key_span(), error.message);
    error.placed = true;
  }

 private:
  template <class K>
  ReadResult<void> read_unplaced(const Node& item, typename K::value_type& slot) const;

  const toml::Document& document_;
};

// A table or inline table: its entries in the order the text gives them. Every value is
// parsed already, so skipping one costs nothing and cannot fail.
class TableSource {
 public:

  TableSource(const TomlReader& reader, const Node& table)
      : reader_(reader), next_(reader.children(table).begin()) {}

  ReadResult<std::optional<std::string_view>> next_key() {
    if (next_ == toml::ChildRange::iterator{}) return std::nullopt;
    current_ = &*next_;
    ++next_;
    return std::optional<std::string_view>(current_->key());
  }
  template <class K>
  ReadResult<void> read_value(typename K::value_type& slot) {
    return reader_.read_value<K>(*current_, slot);
  }
  ReadResult<void> skip_value() { return {}; }

 private:
  const TomlReader& reader_;
  toml::ChildRange::iterator next_;
  const Node* current_ = nullptr;
};

// An array or array of tables: its elements in order.
class ArraySource {
 public:
  ArraySource(const TomlReader& reader, const Node& array)
      : reader_(reader), next_(reader.children(array).begin()) {}

  ReadResult<bool> next_element() {
    if (next_ == toml::ChildRange::iterator{}) return false;
    current_ = &*next_;
    ++next_;
    return true;
  }
  template <class K>
  ReadResult<void> read_value(typename K::value_type& slot) {
    return reader_.read_value<K>(*current_, slot);
  }

 private:
  const TomlReader& reader_;
  toml::ChildRange::iterator next_;
  const Node* current_ = nullptr;
};

// A date-time where a record or a map is wanted: a table of one entry whose value is the
// date-time written as text. Its key is no record's key, so a record skips it.
class DateTimeSource {
 public:

  DateTimeSource(const TomlReader& reader, const Node& item) : reader_(reader), item_(item) {}

  ReadResult<std::optional<std::string_view>> next_key() {
    if (done_) return std::nullopt;
    done_ = true;
    return std::optional<std::string_view>(kTomlDateTimeKey);
  }
  template <class K>
  ReadResult<void> read_value(typename K::value_type& slot) {
    std::string text;
    toml::append_date_time(text, item_.date_time());
    if constexpr (std::is_same_v<K, kind::Text>) {
      slot = std::move(text);
      return {};
    } else if constexpr (std::is_same_v<K, kind::OptionalText>) {
      slot = std::move(text);
      return {};
    } else {
      std::string description = "string ";
      tolvek::append_quoted_text(description, text);
      ReaderError error = invalid_type_error(description, K::expected());
      reader_.place(error, item_);
      return Failure(std::move(error));
    }
  }
  ReadResult<void> skip_value() { return {}; }

 private:
  const TomlReader& reader_;
  const Node& item_;
  bool done_ = false;
};

static_assert(KeySource<TableSource>);
static_assert(KeySource<DateTimeSource>);
static_assert(ValueSource<ArraySource>);

template <class R>
ReadResult<void> TomlReader::read_record(const Node& item, R& record) const {
  ReadResult<void> read = [&]() -> ReadResult<void> {
    switch (item.kind()) {
      case Kind::table:
      case Kind::inline_table: {
        TableSource source(*this, item);
        return read_keyed(source, record);
      }
      case Kind::array:
      case Kind::array_of_tables: {
        ArraySource source(*this, item);
        return read_positional(source, record);
      }
      case Kind::date_time: {
        DateTimeSource source(*this, item);
        return read_keyed(source, record);
      }
      default:
        return Failure(invalid_type_error(describe(item), record_expected<R>()));
    }
  }();
  if (!read) place(read.error(), item);
  return read;
}

template <class K>
ReadResult<void> TomlReader::read_value(const Node& item, typename K::value_type& slot) const {
  auto read = read_unplaced<K>(item, slot);
  if (!read) place(read.error(), item);
  return read;
}

template <class K>
ReadResult<void> TomlReader::read_unplaced(const Node& item, typename K::value_type& slot) const {
  const Kind found = item.kind();
  if constexpr (is_optional_kind<K>) {
    // TOML has no null: a value that is there is always read as the inner kind.
    return read_value<typename K::inner>(item, slot.emplace());
  } else if constexpr (is_record_kind<K>) {
    return read_record(item, slot);
  } else if constexpr (std::is_same_v<K, kind::Text>) {
    if (found == Kind::string) {
      store_text(slot, item.string());
      return {};
    }
  } else if constexpr (std::is_same_v<K, kind::U16>) {
    if (found == Kind::integer) {
      const std::int64_t number = item.integer();
      if (number < 0 || number > 0xFFFF) return Failure(invalid_value_error(describe(item), K::expected()));
      slot = static_cast<std::uint16_t>(number);
      return {};
    }
  } else if constexpr (std::is_same_v<K, kind::Flag>) {
    if (found == Kind::boolean) {
      slot = item.boolean();
      return {};
    }
  } else if constexpr (std::is_same_v<K, kind::Map>) {
    if (item.is_table_like()) {
      TableSource source(*this, item);
      return read_map_entries(source, slot);
    }
    if (found == Kind::date_time) {
      DateTimeSource source(*this, item);
      return read_map_entries(source, slot);
    }
  } else if constexpr (std::is_same_v<K, kind::Pair>) {
    if (item.is_array_like()) {
      ArraySource source(*this, item);
      return read_pair_elements(source, slot);
    }
  } else {
    static_assert(is_list_kind<K>);
    if (item.is_array_like()) {
      // The document knows how many elements follow, so the short lists of a record (members,
      // profiles, names) are allocated once instead of grown. Capped, so that a long array
      // whose first element fails costs no more than a short one.
      slot.reserve(std::min<std::size_t>(item.size(), kListReserveLimit));
      ArraySource source(*this, item);
      return read_list_elements<typename K::element>(source, slot);
    }
  }
  return Failure(invalid_type_error(describe(item), K::expected()));
}

}  // namespace

template <class R>
ReadResult<R> read_record_toml(std::string_view text) {
  auto document = toml::parse(text);
  if (!document)
    return Failure(ReaderError{toml::render_error(text, document.error().span, document.error().message), true});
  const TomlReader reader(*document);
  ReadResult<R> result(std::in_place);
  if (auto read = reader.read_record(document->root(), *result); !read)
    return Failure(std::move(read.error()));
  return result;
}

#define QARN_INSTANTIATE_TOML_READER(Record) \
  template ReadResult<Record> read_record_toml(std::string_view);
QARN_FOR_EACH_RECORD(QARN_INSTANTIATE_TOML_READER)
#undef QARN_INSTANTIATE_TOML_READER

}  // namespace qarn
