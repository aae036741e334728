// The dict converter on records that no class of the module can hand it yet or whose shape
// only shows in a nested walk: pairs, optional records, lists of records, the map.
#include <gtest/gtest.h>

#include <string>

#include "binding/binding.hpp"
#include "ltm/dict_writer.hpp"

namespace qarn::test {
namespace {

namespace b = binding;

// Only the interpreter is needed; record_to_dict is called straight from C++.
class DictWriter : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!Py_IsInitialized()) Py_InitializeEx(0);
  }

  // PyObject_Repr gives a new reference, which `steal` takes over so that it is released.
  static std::string repr(const b::Ref& object) {
    b::Ref text = b::Ref::steal(PyObject_Repr(object.get()));
    if (!text) {
      PyErr_Print();
      return "<repr failed>";
    }
    return PyUnicode_AsUTF8(text.get());
  }
};

// Blank texts, empty lists, false flags and the blank pool are left out. The snat record keeps
// only its type because its pool is blank. persist keeps default '' because the optional is
// present, and the profile with no context writes only its name.
TEST_F(DictWriter, NestedRecordsPairsAndFlagsTakeTheirPythonKinds) {
  Virtual vs;
  vs.name = new_ltm_path("/Common/vs");
  vs.destination = new_ltm_path("/Common/10.0.0.1:80");
  vs.ip_protocol = "tcp";
  vs.profiles = {Profile{"http", std::nullopt}, Profile{"tcp", "clientside"}};
  vs.persist = Persistence{"cookie", ""};
  vs.mask = "255.255.255.255";
  vs.snat = Snat{"automap", ""};
  vs.vlans_enabled = true;
  vs.policies = {{"p1", {"a", "b"}}, {"p2", {}}};
  EXPECT_EQ(repr(record_to_dict(vs)),
            "{'name': '/Common/vs', 'destination': '/Common/10.0.0.1:80', 'ip-protocol': 'tcp', "
            "'profiles': [{'name': 'http'}, {'name': 'tcp', 'context': 'clientside'}], "
            "'persist': {'name': 'cookie', 'default': ''}, 'mask': '255.255.255.255', "
            "'source-address-translation': {'type': 'automap'}, 'translate_address': '', "
            "'translate_port': '', 'vlans_enabled': True, 'source': '', "
            "'policies': [('p1', ['a', 'b']), ('p2', [])]}");
}

// Partition keeps default-route-domain 0 but drops a blank description. The map keeps
// first-insertion order: rewriting "b" replaces its value in place, so 'b': '3' comes before 'a'.
// The name " dg " is written trimmed.
TEST_F(DictWriter, ListsOfRecordsAndTheMapKeepTheirOrder) {
  Ltm ltm;
  ltm.partitions = {Partition{"Common", 0, ""}, Partition{"T1", 7, "d"}};
  DataGroup group = make_data_group(" dg ", "string");
  group.records.insert_or_assign("b", "2");
  group.records.insert_or_assign("a", "1");
  group.records.insert_or_assign("b", "3");
  ltm.data_groups = {group};
  EXPECT_EQ(repr(record_to_dict(ltm)),
            "{'partitions': [{'name': 'Common', 'default-route-domain': 0}, "
            "{'name': 'T1', 'default-route-domain': 7, 'description': 'd'}], "
            "'virtual_servers': [], 'pools': [], 'snat_pools': [], "
            "'data_groups': [{'name': 'dg', 'records': {'b': '3', 'a': '1'}, 'type': 'string'}]}");
}

}  // namespace
}  // namespace qarn::test
