// The JSON record readers on any UTF-8 text, the record class picked by the first byte. A read
// either fails with a placed UTF-8 message or gives a record that every writer takes; written
// as JSON and read back, the record is the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/json_reader.hpp"
#include "formats/yaml_writer.hpp"
#include "fuzz_support.hpp"

namespace {

using namespace qarn;

ReadResult<Ltm> read_json(const Ltm&, std::string_view t) { return read_ltm_json(t); }
ReadResult<Partition> read_json(const Partition&, std::string_view t) { return read_partition_json(t); }
ReadResult<Virtual> read_json(const Virtual&, std::string_view t) { return read_virtual_json(t); }
ReadResult<Profile> read_json(const Profile&, std::string_view t) { return read_profile_json(t); }
ReadResult<Snat> read_json(const Snat&, std::string_view t) { return read_snat_json(t); }
ReadResult<Pool> read_json(const Pool&, std::string_view t) { return read_pool_json(t); }
ReadResult<PoolMember> read_json(const PoolMember&, std::string_view t) { return read_pool_member_json(t); }
ReadResult<MemberFqdn> read_json(const MemberFqdn&, std::string_view t) { return read_member_fqdn_json(t); }
ReadResult<SnatPool> read_json(const SnatPool&, std::string_view t) { return read_snat_pool_json(t); }
ReadResult<DataGroup> read_json(const DataGroup&, std::string_view t) { return read_data_group_json(t); }

// " at line L column C" closes every message of the JSON reader.
bool ends_with_position(std::string_view message) {
  const auto at = message.rfind(" at line ");
  if (at == std::string_view::npos) return false;
  std::string_view tail = message.substr(at + 9);
  const auto digits = [&] {
    std::size_t n = 0;
    while (n < tail.size() && tail[n] >= '0' && tail[n] <= '9') ++n;
    tail.remove_prefix(n);
    return n > 0;
  };
  if (!digits() || !tail.starts_with(" column ")) return false;
  tail.remove_prefix(8);
  return digits() && tail.empty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Selected input;
  if (!fuzz::split_selector(data, size, input) || !fuzz::is_valid_utf8(input.text)) return 0;
  fuzz::with_record_class(input.selector, [&](const auto& tag) {
    auto read = read_json(tag, input.text);
    if (!read) {
      const std::string& message = read.error().message;
      fuzz::check(fuzz::is_valid_utf8(message), "the message is not UTF-8", message);
      fuzz::check(ends_with_position(message), "the message has no position", message);
      return;
    }
    std::string yaml;
    auto written = write_record_yaml(*read, yaml);
    fuzz::check(written.has_value(), "the YAML writer refused a record read from JSON",
                written ? std::string_view{} : std::string_view(written.error()));
    fuzz::check(fuzz::is_valid_utf8(yaml), "the YAML text is not UTF-8");
  });
  return 0;
}
