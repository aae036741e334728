// A TOML 1.0 reader that keeps the byte span of every item and key, so that the record readers
// can point their messages at the text that caused them.
//
// The document holds views into the text it was parsed from: the text must outlive it.
// Strings and keys that need no unescaping are views into the text; the others live in the
// document's own storage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/bulk_allocator.hpp"

namespace qarn::toml {

// Byte offsets into the document text, end exclusive.
struct Span {
  std::size_t start = 0;
  std::size_t end = 0;
  friend bool operator==(const Span&, const Span&) = default;
};

enum class Kind : std::uint8_t {
  table,            // the root, a header section, or a table made by dotted keys
  inline_table,     // { ... }
  array,            // [ ... ]
  array_of_tables,  // the run of [[k]] sections that share one key path
  string,
  integer,
  floating_point,
  boolean,
  date_time,
};

// An offset date-time, local date-time, local date or local time, as the presence of its
// date, time and offset says.
struct DateTime {
  bool has_date = false;
  bool has_time = false;
  bool has_offset = false;
  bool offset_is_z = false;  // "Z" rather than a numeric offset
  std::uint16_t year = 0;
  std::uint8_t month = 0;
  std::uint8_t day = 0;
  std::uint8_t hour = 0;
  std::uint8_t minute = 0;
  std::uint8_t second = 0;
  std::uint32_t nanosecond = 0;     // digits beyond the ninth are dropped
  std::int16_t offset_minutes = 0;  // east of UTC
  friend bool operator==(const DateTime&, const DateTime&) = default;
};

// YYYY-MM-DD, "T" when both parts are present, HH:MM:SS with "." and the fraction without
// trailing zeros when it is not zero, then "Z" or a sign and HH:MM.
void append_date_time(std::string& out, const DateTime& value);

// Arrays and inline tables nested deeper than this fail with "recursion limit exceeded", so
// that hostile input cannot exhaust the stack.
inline constexpr std::size_t kNestingLimit = 128;

using NodeId = std::uint32_t;
inline constexpr NodeId kNoNode = 0xFFFFFFFFu;

class Document;

// One item of a document. The scalar accessors are valid only for their own kind.
class Node {
 public:
  Kind kind() const noexcept { return kind_; }
  bool is_table_like() const noexcept {
    return kind_ == Kind::table || kind_ == Kind::inline_table;
  }
  bool is_array_like() const noexcept {
    return kind_ == Kind::array || kind_ == Kind::array_of_tables;
  }
  // Absent for a table made only implicitly (by a dotted key, or as a parent named in a
  // header); such a table is best pointed at through its key_span().
  std::optional<Span> span() const noexcept {
    return has_span_ ? std::optional<Span>(span_) : std::nullopt;
  }
  // The key under which this item stands in its table; empty for an array element.
  std::string_view key() const noexcept { return key_; }
  // The key's own text (quotes included) where it was first given.
  Span key_span() const noexcept { return key_span_; }

  std::string_view string() const noexcept { return value_.string; }
  std::int64_t integer() const noexcept { return value_.integer; }
  double floating_point() const noexcept { return value_.floating_point; }
  bool boolean() const noexcept { return value_.boolean; }
  const DateTime& date_time() const noexcept { return value_.date_time; }
  // Entries of a table or elements of an array.
  std::uint32_t size() const noexcept { return value_.children.count; }

 private:
  friend class Document;
  friend class Parser;
  friend class ChildRange;

  struct Children {
    NodeId first;
    NodeId last;
    std::uint32_t count;
  };
  union Value {
    Value() : integer(0) {}
    std::int64_t integer;
    double floating_point;
    bool boolean;
    std::string_view string;
    DateTime date_time;
    Children children;
  };

  Kind kind_ = Kind::table;
  bool has_span_ = false;
  std::uint8_t origin_ = 0;  // how a table came to be; see the parser
  Span span_;
  std::string_view key_;
  Span key_span_;
  NodeId parent_ = kNoNode;
  NodeId next_ = kNoNode;
  Value value_;
};

// The children of a table (its entries, in the order the text gives them) or of an array
// (its elements in order).
class ChildRange {
 public:
  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Node;
    using difference_type = std::ptrdiff_t;
    using pointer = const Node*;
    using reference = const Node&;

    iterator() = default;
    iterator(const Node* nodes, NodeId id) : nodes_(nodes), id_(id) {}
    reference operator*() const { return nodes_[id_]; }
    pointer operator->() const { return nodes_ + id_; }
    iterator& operator++() {
      id_ = nodes_[id_].next_;
      return *this;
    }
    iterator operator++(int) {
      iterator old = *this;
      ++*this;
      return old;
    }
    friend bool operator==(const iterator& a, const iterator& b) { return a.id_ == b.id_; }

   private:
    const Node* nodes_ = nullptr;
    NodeId id_ = kNoNode;
  };

  ChildRange(const Node* nodes, NodeId first) : nodes_(nodes), first_(first) {}
  iterator begin() const { return {nodes_, first_}; }
  iterator end() const { return {nodes_, kNoNode}; }

 private:
  const Node* nodes_;
  NodeId first_;
};

class Document {
 public:
  std::string_view text() const noexcept { return text_; }
  // Always a table; its span runs from 0 to the end of the last value before the first
  // header.
  const Node& root() const noexcept { return nodes_[0]; }
  // Children of a table, inline table, array or array of tables of this document.
  ChildRange children(const Node& container) const noexcept {
    return {nodes_.data(), container.value_.children.first};
  }

 private:
  friend class Parser;
  std::string_view text_;
  std::vector<Node, BulkAllocator<Node>> nodes_;
  std::vector<std::unique_ptr<char[]>> storage_;
};

struct ParseError {
  std::string message;
  Span span;  // one byte where reading stopped, empty at the end of the text
};

std::expected<Document, ParseError> parse(std::string_view text);

// The five-line layout of a failure at `span` of `text`, each line ended by a line feed:
// "TOML parse error at line L, column C", the excerpt with its gutter, the carets, the message.
std::string render_error(std::string_view text, Span span, std::string_view message);

}  // namespace qarn::toml
