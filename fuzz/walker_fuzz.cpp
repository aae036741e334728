// The configuration walker on any bytes: it must accept every text (it skips what it cannot
// read), leave a suffix of the text as its rest, read the same in every form of its
// stanza-line scan and as the plain walk without its memo (and each stanza grammar the same as
// its plain grammar), and give records that copy out and, for UTF-8 text, write in every format
// and read back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ltm/stanza_lines.hpp"
#include "ltm/walker.hpp"
#include "format_fuzz.hpp"
#include "records/ltm_record.hpp"
#include "reference_records.hpp"
#include "reference_walk.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qarn;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto walked = tolvek::parse_ltm_config(text);
  fuzz::check(walked.has_value(), "the walker failed on a text");
  const std::string_view rest = walked->rest;
  fuzz::check(rest.data() + rest.size() == text.data() + text.size() && rest.size() <= text.size(),
              "the walker's rest is not a suffix of the text");
  bool has_common = false;
  for (const auto& partition : walked->value.partitions)
    has_common = has_common || partition.name == tolvek::kDefaultPartitionName;
  fuzz::check(has_common, "no partition named Common");

  // Every form of the stanza-line scan that this machine runs reads the same.
  tolvek::with_each_line_scan_form([&](tolvek::LineScanForm) {
    const auto again = tolvek::parse_ltm_config(text);
    fuzz::check(again.has_value() && again->rest.data() == rest.data() &&
                    again->value == walked->value,
                "the walk reads otherwise with another form of the stanza-line scan");
  });

  // Neither the walk's memo of failed attempts nor the stanza readers, which store what they
  // read in place, change a result.
  auto reference = tolvek::reference::walk_without_memo(text);
  // Each stanza grammar on its own, as the text constructors run it: the same record and rest,
  // or a failure on both sides (the plain grammar words its errors its own way).
  const auto same = [](const auto& a, const auto& b) {
    if (a.has_value() != b.has_value()) return false;
    if (!a) return true;
    return a->rest.data() == b->rest.data() && a->value == b->value;
  };
  const Ltm ltm = reference::ltm_from_entity(walked->value);
  fuzz::against_plain_grammar(
      text, {{reference.rest.data() == rest.data(), "the walk ends elsewhere without its memo"},
             {reference.value == walked->value, "the walk reads other entities than the plain walk"},
             {same(tolvek::parse_ltm_virtual(text), tolvek::reference::virtual_server(text)),
              "a virtual server reads otherwise than its plain grammar"},
             {same(tolvek::parse_ltm_pool(text), tolvek::reference::pool(text)),
              "a pool reads otherwise than its plain grammar"},
             {same(tolvek::parse_ltm_snatpool(text), tolvek::reference::snat_pool(text)),
              "a snat pool reads otherwise than its plain grammar"},
             {same(tolvek::parse_ltm_data_group(text), tolvek::reference::data_group(text)),
              "a data group reads otherwise than its plain grammar"},
             {same(tolvek::parse_auth_partition(text), tolvek::reference::partition(text)),
              "a partition reads otherwise than its plain grammar"},
             // The conversion copies every viewed byte, so a view that strays outside the text
             // is an AddressSanitizer report here.
             {ltm == reference::ltm_from_entity(reference.value),
              "the walk reads other records without its memo"}});
  auto direct = ltm_from_text(text);
  fuzz::check(direct.has_value() && *direct == ltm,
              "converting each record as it is read gives other records");
  if (fuzz::is_valid_utf8(text)) {
    fuzz::check_round_trip<fuzz::Json>(ltm);
    fuzz::check_round_trip<fuzz::Yaml>(ltm);
    fuzz::check_round_trip<fuzz::Toml>(ltm);
  }
  return 0;
}
