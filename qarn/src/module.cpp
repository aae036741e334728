// The module's entry point and its registration table.
#include "binding/binding.hpp"
#include "ltm/ltm_class.hpp"
#include "ltm/ltm_path_class.hpp"
#include "ltm/partition_class.hpp"
#include "ltm/pool_class.hpp"
#include "ltm/snat_class.hpp"
#include "ltm/vs_class.hpp"

namespace qarn {

namespace {

// The module's public classes, in the order of its attributes and of __all__. Each class is
// added here when its unit lands, keeping this order: LTM, partition, PoolMember, MemberFqdn,
// Pool, Virtual, Snat, SnatPool, then LtmPath last. DataGroup, Profile and Persistence are
// never registered: they are made on first use.
constexpr binding::ModuleClass kModuleClasses[] = {
    binding::module_class<Ltm>(),
    binding::module_class<Partition>(),
    binding::module_class<PoolMember>(),
    binding::module_class<MemberFqdn>(),
    binding::module_class<Pool>(),
    binding::module_class<Virtual>(),
    binding::module_class<Snat>(),
    binding::module_class<SnatPool>(),
    binding::module_class<LtmPath>(),
};

PyModuleDef qarn_module = {
    PyModuleDef_HEAD_INIT,
    "qarn",   // m_name
    "",       // m_doc
    0,        // m_size
    nullptr,  // m_methods
    nullptr,  // m_slots: single-phase initialisation
    nullptr,  // m_traverse
    nullptr,  // m_clear
    nullptr,  // m_free
};

binding::Result<void> add_module_classes(PyObject* module) {
  for (const auto& entry : kModuleClasses) {
    auto added = binding::add_class(module, entry);
    if (!added) return added;
  }
  return {};
}

}  // namespace

}  // namespace qarn

PyMODINIT_FUNC PyInit_qarn() { return qarn::binding::init_module(qarn::qarn_module, qarn::add_module_classes); }
