#include "ltm/dict_writer.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "binding/error.hpp"
#include "records/record_walk.hpp"

namespace qarn {

namespace {

using binding::Ref;

// Builds the objects as the walk reports them. Every container under construction is a frame
// on a stack of owned references; a finished value is placed into the frame below it, so a
// walk that stops half-way leaves nothing behind but what the stack releases.
class DictSink {
 public:
  bool begin_record(std::string_view) { return open(PyDict_New(), Frame::record); }
  bool end_record() { return close(); }

  KeyStep key(std::string_view key, ValueKind) {
    Ref name = Ref::steal(new_text(key));
    if (!name) return KeyStep::stop;
    frames_.back().key = std::move(name);
    return KeyStep::write;
  }

  bool text(std::string_view text) { return put(Ref::steal(new_text(text))); }
  bool number(std::uint16_t n) { return put(Ref::steal(PyLong_FromLong(n))); }
  bool flag(bool b) { return put(Ref::borrow(b ? Py_True : Py_False)); }

  bool begin_list(std::size_t, ListKind) { return open(PyList_New(0), Frame::list); }
  bool end_list() { return close(); }

  // A pair has exactly two items, the name and its list of texts.
  bool begin_pair() { return open(PyTuple_New(2), Frame::pair); }
  bool end_pair() { return close(); }

  bool begin_map(std::size_t) { return open(PyDict_New(), Frame::map); }
  bool map_entry(std::string_view key, std::string_view value) {
    Ref k = Ref::steal(new_text(key));
    if (!k) return false;
    Ref v = Ref::steal(new_text(value));
    if (!v) return false;
    return PyDict_SetItem(frames_.back().object.get(), k.get(), v.get()) == 0;
  }
  bool end_map() { return close(); }

  // The finished top-level dict; null until the walk has closed it.
  Ref take_result() { return std::move(result_); }

 private:
  struct Frame {
    enum Kind : std::uint8_t { record, list, pair, map };
    Ref object;
    Kind kind;
    Ref key;                 // record: the key whose value comes next
    Py_ssize_t filled = 0;   // pair: items placed so far
  };

  static PyObject* new_text(std::string_view text) {
    return PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size()));
  }

  bool open(PyObject* object, Frame::Kind kind) {
    if (object == nullptr) return false;
    frames_.push_back(Frame{Ref::steal(object), kind, {}, 0});
    return true;
  }

  bool close() {
    Ref done = std::move(frames_.back().object);
    frames_.pop_back();
    if (frames_.empty()) {
      result_ = std::move(done);
      return true;
    }
    return put(std::move(done));
  }

  // Places a finished value into the innermost open container.
  bool put(Ref value) {
    if (!value) return false;
    Frame& frame = frames_.back();
    switch (frame.kind) {
      case Frame::record:
        return PyDict_SetItem(frame.object.get(), frame.key.get(), value.get()) == 0;
      case Frame::list:
        return PyList_Append(frame.object.get(), value.get()) == 0;
      case Frame::pair:
        if (frame.filled >= 2) return false;
        PyTuple_SET_ITEM(frame.object.get(), frame.filled++, value.release());
        return true;
      case Frame::map:
        break;
    }
    return false;  // a map holds entries only
  }

  std::vector<Frame> frames_;
  Ref result_;
};
static_assert(RecordSink<DictSink>);

template <class Record>
Ref to_dict(const Record& record) {
  DictSink sink;
  Ref result;
  if (walk_record(record, sink)) result = sink.take_result();
  if (!result) binding::owned_or_panic(nullptr, "a dict could not be made of the record");
  return result;
}

}  // namespace

Ref record_to_dict(const Ltm& r) { return to_dict(r); }
Ref record_to_dict(const Partition& r) { return to_dict(r); }
Ref record_to_dict(const Virtual& r) { return to_dict(r); }
Ref record_to_dict(const Profile& r) { return to_dict(r); }
Ref record_to_dict(const Snat& r) { return to_dict(r); }
Ref record_to_dict(const Pool& r) { return to_dict(r); }
Ref record_to_dict(const PoolMember& r) { return to_dict(r); }
Ref record_to_dict(const MemberFqdn& r) { return to_dict(r); }
Ref record_to_dict(const SnatPool& r) { return to_dict(r); }
Ref record_to_dict(const DataGroup& r) { return to_dict(r); }

}  // namespace qarn
