/*
 * Tests the CSV writer and the record-to-CSV functions built on it. A CsvWriter appends to a
 * caller's string, but cells and line ends are staged and reach the string only when a staging
 * buffer fills or at flush, so each test flushes before it reads the output. write_record_csv
 * writes a header line of keys and then a data line, the same work that serialize_csv_header and
 * serialize_csv_row do as separate passes. A field the CSV form cannot hold makes the call fail
 * partway, leaving the text written so far. The helpers csv_of and refused_at run one record into
 * a fresh buffer and expect success or failure.
 */
#include "formats/csv_writer.hpp"

#include <gtest/gtest.h>

#include <string>

namespace qarn {
namespace {

// Uses EXPECT rather than ASSERT so that it still returns whatever text was written when the call
// fails. The error text is streamed only on failure, so result.error() is never reached on
// success.
template <class Record>
std::string csv_of(const Record& record) {
  std::string out;
  const auto result = write_record_csv(record, out);
  EXPECT_TRUE(result.has_value()) << (result ? "" : result.error());
  return out;
}

// What the buffer holds when the call fails: the text up to the refusal, which the caller
// discards.
template <class Record>
std::string refused_at(const Record& record) {
  std::string out;
  // On an unexpected success the buffer is streamed into the failure message, to show what was
  // written.
  EXPECT_FALSE(write_record_csv(record, out).has_value()) << out;
  return out;
}

// Each text is followed by an empty second cell, so every expected line is the written form plus
// ",\n". A cell is quoted when it holds a comma, double quote, LF or CR, and each inner quote is
// doubled: say "hi" becomes "say ""hi""". Tabs, blanks at the ends, backslashes, single quotes and
// non-ASCII bytes stay as they are.
TEST(CsvWriter, Cells) {
  const struct {
    std::string text;
    std::string written;
  } cases[] = {
      {"plain", "plain"},
      {" blanks at the ends ", " blanks at the ends "},
      {"é 日本", "é 日本"},
      {"back\\slash", "back\\slash"},
      {"'single'", "'single'"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"\"", "\"\"\"\""},
      {"a\nb", "\"a\nb\""},
      {"a\rb", "\"a\rb\""},
      {"a\tb", "a\tb"},
  };
  for (const auto& c : cases) {
    std::string out;
    {
      CsvWriter writer(out);
      writer.write_cell(c.text);
      writer.write_cell("");
      ASSERT_TRUE(writer.end_line());
      writer.flush();
    }
    EXPECT_EQ(out, c.written + ",\n") << "text " << c.text;
  }
}

// A line whose only cell is empty is written as "" so that it is not a blank line. After two
// one-cell lines, a two-cell line makes end_line return false and writes no newline, so the output
// ends in a,b.
TEST(CsvWriter, LinesOfOneEmptyCellAndUnequalLines) {
  std::string out;
  CsvWriter writer(out);
  writer.write_cell("");
  ASSERT_TRUE(writer.end_line());
  writer.write_cell("");
  ASSERT_TRUE(writer.end_line());
  writer.write_cell("a");
  writer.write_cell("b");
  EXPECT_FALSE(writer.end_line());
  writer.flush();
  EXPECT_EQ(out, "\"\"\n\"\"\na,b");
}

// The text reaches the buffer in whole staging buffers and at the flush, and is the same as if
// nothing were staged.
TEST(CsvWriter, StagesInBuffersOf8192Bytes) {
  const std::string long_cell(10000, 'x');
  // Starts non-empty to show that the writer appends after what the string already holds.
  std::string out = "#";
  {
    CsvWriter writer(out);
    // 8191 bytes are one short of a full staging buffer, so nothing is appended yet.
    writer.write_cell(std::string(8191, 'y'));
    EXPECT_EQ(out, "#");
    writer.write_cell(long_cell);  // the delimiter fills the buffer
    // Worked: 8191 y's plus the comma fill the first 8192-byte buffer. Adding the 10000 x's makes
    // 18192 staged bytes, of which two whole buffers, 16384 bytes, are appended, and 1808 wait for
    // the flush.
    EXPECT_EQ(out.size(), 1 + 2 * CsvWriter::kStagingSize);
    ASSERT_TRUE(writer.end_line());
    writer.flush();
  }
  EXPECT_EQ(out, "#" + std::string(8191, 'y') + "," + long_cell + "\n");

  std::string quoted;
  {
    CsvWriter writer(quoted);
    // Each of the 9000 quotes is doubled and the cell is wrapped in quotes, giving 18002 bytes
    // before the newline, which is more than two buffers.
    writer.write_cell(std::string(9000, '"'));
    ASSERT_TRUE(writer.end_line());
    writer.flush();
  }
  EXPECT_EQ(quoted, "\"" + std::string(18000, '"') + "\"\n");
}

// Columns appear only for fields the expectations treat as set. These write nothing: a snat pool
// of blanks, a partition description that is only an em space, a pool's ROUND-ROBIN and common in
// another case, and the member's padded monitor and no-break-space Disabled fqdn. Virtual{} still
// has its seven columns. An empty value is quoted only when it is the line's sole cell.
TEST(CsvWriter, RecordsThatHaveACsvForm) {
  PoolMember member;
  member.ratio = 65535;
  member.priority_group = 2;
  member.monitor = " DEFAULT ";
  member.fqdn = {"\u00a0Disabled", "n"};

  Pool pool;
  pool.name = {"/Common/web"};
  pool.min_active_members = 3;
  pool.lb_mode = "ROUND-ROBIN";
  pool.partition = "common";

  Virtual persisted;
  persisted.persist = Persistence{"x", std::nullopt};
  persisted.vlans_enabled = true;
  persisted.description = "a,b";
  persisted.snat = {"\u3000", " "};

  const struct {
    std::string csv;
    std::string expected;
  } cases[] = {
      {csv_of(Snat{"x", " \t"}), "type\nx\n"},
      {csv_of(Snat{"", ""}), "type\n\"\"\n"},
      {csv_of(Snat{"t", "p"}), "type,pool\nt,p\n"},
      {csv_of(MemberFqdn{"", ""}), "autopopulate,name\n,\n"},
      {csv_of(make_member_fqdn("x")), "autopopulate,name\ndisabled,x\n"},
      {csv_of(Partition{"Common", 0, "\u2003"}), "name,default-route-domain\nCommon,0\n"},
      {csv_of(Partition{"T", 7, "d"}), "name,default-route-domain,description\nT,7,d\n"},
      {csv_of(PoolMember{}), "name\n\"\"\n"},
      {csv_of(member), "name,priority-group,ratio\n,2,65535\n"},
      {csv_of(pool), "name,min-active-members\n/Common/web,3\n"},
      {csv_of(Profile{}), "name\n\"\"\n"},
      {csv_of(Profile{"", ""}), "name,context\n,\n"},
      {csv_of(Profile{"a,b", "say \"x\""}), "name,context\n\"a,b\",\"say \"\"x\"\"\"\n"},
      {csv_of(Profile{"a\nb", " c "}), "name,context\n\"a\nb\", c \n"},
      {csv_of(Virtual{}),
       "name,destination,ip-protocol,mask,translate_address,translate_port,source\n,,,,,,\n"},
      {csv_of(persisted),
       "name,destination,description,ip-protocol,persist,mask,translate_address,translate_port,"
       "vlans_enabled,source\n,,\"a,b\",,x,,,,true,\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.csv, c.expected);
}

// Every refusal, with the text written up to it: the header pass fails right after the cell of
// the refused key; a persistence with a default fails at the end of the data line.
TEST(CsvWriter, Refusals) {
  // The header keys every virtual server writes before the list-valued ones, in the order the
  // header pass emits them.
  const std::string before_vlans =
      "name,destination,ip-protocol,mask,translate_address,"
      "translate_port";
  // Builds a default Virtual and applies one change, so each case differs from the default by a
  // single field.
  const auto virtual_with = [](auto change) {
    Virtual vs;
    change(vs);
    return vs;
  };
  Pool pool;
  pool.members = {PoolMember{}};
  PoolMember member;
  member.fqdn = {"enabled", "n"};
  DataGroup group = make_data_group("g", "t");

  const struct {
    std::string partial;
    std::string expected;
  } cases[] = {
      {refused_at(Ltm{}), "partitions"},
      {refused_at(SnatPool{}), "name,members"},
      {refused_at(group), "name,records"},
      {refused_at(pool), "name,members"},
      {refused_at(member), "name,fqdn"},
      {refused_at(virtual_with([](Virtual& vs) {
         // A profile is refused even with no context. Its key comes between ip-protocol and mask,
         // so this refusal comes earlier than those of the later lists.
         vs.profiles = {{"p", std::nullopt}};
       })),
       "name,destination,ip-protocol,profiles"},
      {refused_at(virtual_with([](Virtual& vs) { vs.vlans = {"v"}; })), before_vlans + ",vlans"},
      {refused_at(virtual_with([](Virtual& vs) { vs.rules = {""}; })),
       before_vlans + ",source,rules"},
      {refused_at(virtual_with([](Virtual& vs) {
         vs.policies = {{"p", {}}};
       })),
       before_vlans + ",source,policies"},
      {refused_at(virtual_with([](Virtual& vs) { vs.security_log_profiles = {"l"}; })),
       before_vlans + ",source,security_log_profiles"},
      {refused_at(virtual_with([](Virtual& vs) {
         // This snat is refused at its header key, which sits between mask and translate_address.
         vs.snat = {"x", ""};
       })),
       "name,destination,ip-protocol,mask,source-address-translation"},
      {refused_at(virtual_with([](Virtual& vs) {
         // A default of "" counts as present. Unlike persist with no default, both the header and
         // the data cells are written before the refusal.
         vs.persist = Persistence{"x", ""};
       })),
       "name,destination,ip-protocol,persist,mask,translate_address,translate_port,source\n"
       ",,,x,,,,,"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.partial, c.expected);
}

// Calls the two passes directly on one writer. The header pass's result is checked twice: that it
// succeeded, and that the value it holds is true.
TEST(CsvWriter, PassesOfOneRecord) {
  std::string out;
  CsvWriter writer(out);
  const auto header = serialize_csv_header(Partition{"p", 1, ""}, writer);
  ASSERT_TRUE(header);
  EXPECT_TRUE(*header);
  ASSERT_TRUE(writer.end_line());
  // The row pass writes what the header pass refuses, each scalar a cell.
  Virtual vs;
  vs.profiles = {{"a", "b"}, {"c", std::nullopt}};
  vs.policies = {{"p", {"x", "y"}}};
  vs.snat = {"t", ""};
  // The row pass writes cells without ending the line, so they follow the partition header with no
  // check against its width.
  ASSERT_TRUE(serialize_csv_row(vs, writer));
  writer.flush();
  // The partition's two keys, then fourteen cells of the virtual server: the profiles' names and
  // present contexts, the snat's two values and the policy's name and texts among its scalars.
  EXPECT_EQ(out, "name,default-route-domain\n,,,a,b,c,,t,,,,p,x,y");
  // A data group's row pass reports failure; only the outcome is checked, after the flush.
  EXPECT_FALSE(serialize_csv_row(make_data_group("g", "t"), writer));
}

}  // namespace
}  // namespace qarn
