// qarn's own thin layer over the CPython C API. A class unit includes this header only.
//
// A class binds one plain C++ record (no Python inside) to a Python class. The unit's header
// names the class:
//
//   template <> struct qarn::binding::Class<qarn::SnatPool> {
//     static constexpr std::string_view name = "SnatPool";
//     static PyTypeObject* create();
//   };
//
// and its .cpp writes the bodies as ordinary functions over the record and lists them:
//
//   namespace {
//   namespace b = binding;
//   b::Result<SnatPool> construct(std::string_view input);          // Result<T> or plain T
//   SnatPool new_default();
//   b::Result<SnatPool> from_json(std::string_view json);
//   b::Result<std::string> to_json(const SnatPool& self);
//   std::string get_full_path(const Pool& self, std::optional<std::string_view> default_partition);
//   LtmPath get_name(const SnatPool& self) { return self.name; }     // a new LtmPath object
//   void set_name(SnatPool& self, LtmPath name) { self.name = std::move(name); }  // copied in
//   std::vector<std::string> get_members(const SnatPool& self);
//   void set_members(SnatPool& self, std::vector<std::string> members);
//   std::string str(const SnatPool& self);
//   }  // namespace
//
//   PyTypeObject* binding::Class<SnatPool>::create() {
//     using B = binding::Bind<SnatPool>;
//     static PyMethodDef methods[] = {
//         B::method<"new_default()", new_default>(),        // no "$self": static
//         B::method<"from_json(json)", from_json>(),         // parameters: vector call
//         B::method<"to_json($self)", to_json>(),            // body takes const SnatPool&
//         {},
//     };
//     static PyGetSetDef attributes[] = {
//         B::attribute<"name", get_name, set_name>(),        // nullptr for a missing half
//         B::attribute<"members", get_members, set_members>(),
//         {},
//     };
//     return B::create<"(input)", construct>({
//         B::methods(methods), B::attributes(attributes), B::str<str>(), B::repr<repr>(),
//     });
//   }
//
// The text signature is the single source of a method's name, doc ("sig\n--\n\n"), kind
// (static or not, no-argument or vector call) and parameters; "p=None" marks an optional
// parameter, whose body type must be a std::optional. Mismatches between a signature and its
// body fail to compile. Then the layer does the rest, in this order, for every call:
// argument binding (exact TypeError texts), conversion of each argument by its C++ type
// (convert.hpp; "argument 'p': " before a TypeError), the receiver check, the borrow (shared
// for reads, exclusive for attribute writes), the body, the conversion of its result, and at
// the end the mapping of an error value to its exception and of a panic to qarn's
// PanicException. Class objects are made on first use; the registration table of the module
// is in module.cpp.
//
// Elsewhere: binding::new_object<Rec>(record) and binding::extract<Rec>(object) are the
// object maker and the extractor; binding::Shared<Rec>::take borrows another object's record;
// binding::panic(message) is for what must not happen; Ref owns every reference.
#pragma once

#include "binding/arguments.hpp"
#include "binding/bind.hpp"
#include "binding/boundary.hpp"
#include "binding/convert.hpp"
#include "binding/error.hpp"
#include "binding/instance.hpp"
#include "binding/module.hpp"
#include "binding/ref.hpp"
#include "binding/signature.hpp"
