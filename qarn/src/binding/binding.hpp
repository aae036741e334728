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
// Its .cpp writes the bodies as ordinary functions over the record. Parameter and return types
// pick the conversions (convert.hpp); a body returns T or Result<T>. Give the bodies a prefix:
// inside create(), a bare `name` is Class<Rec>::name.
//
//   namespace {
//   namespace b = binding;
//   b::Result<SnatPool> snat_pool_new(std::string_view input);   // RuntimeError on a bad stanza
//   SnatPool snat_pool_new_default();
//   b::Result<SnatPool> snat_pool_from_json(std::string_view json);
//   b::Result<std::string> snat_pool_to_json(const SnatPool& self);
//   LtmPath snat_pool_name(const SnatPool& self) { return self.name; }   // a new LtmPath object
//   void snat_pool_set_name(SnatPool& self, LtmPath name) { self.name = std::move(name); }
//   std::vector<std::string> snat_pool_members(const SnatPool& self) { return self.members; }
//   void snat_pool_set_members(SnatPool& self, std::vector<std::string> m) { self.members = std::move(m); }
//   std::string snat_pool_str(const SnatPool& self);
//   }  // namespace
//
//   PyTypeObject* binding::Class<SnatPool>::create() {
//     using B = binding::Bind<SnatPool>;
//     static PyMethodDef methods[] = {
//         B::method<"new_default()", snat_pool_new_default>(),   // no "$self": static
//         B::method<"from_json(json)", snat_pool_from_json>(),   // parameters: vector call
//         B::method<"to_json($self)", snat_pool_to_json>(),      // body takes const SnatPool&
//         {},
//     };
//     static PyGetSetDef attributes[] = {
//         B::attribute<snat_pool_name, snat_pool_set_name>("name"),   // nullptr: no getter/setter
//         B::attribute<snat_pool_members, snat_pool_set_members>("members"),
//         {},
//     };
//     return B::create<"(input)", snat_pool_new>({
//         B::methods(methods), B::attributes(attributes),
//         B::str<snat_pool_str>(), B::repr<snat_pool_repr>(),
//     });
//   }
//
// and module.cpp appends `binding::module_class<SnatPool>()` to its registration table when the
// class is public. An optional parameter is written "p=None" and has a std::optional body type:
// B::method<"get_full_path($self, default_partition=None)", pool_get_full_path>() with
// `b::Result<std::string> pool_get_full_path(const Pool&, std::optional<std::string_view>)`.
// A class without a constructor is `B::create({...})`: no doc, and calling it raises
// TypeError "No constructor defined".
//
// The text signature is the single source of a method's name, doc ("sig\n--\n\n"), kind
// (static or instance; no-argument or vector call) and parameter names; a signature that does
// not fit its body fails to compile. Every call then runs, in this order: argument binding (the
// exact TypeError texts, arguments.hpp), conversion of each argument by its C++ type ("argument
// 'p': " before a TypeError), the receiver check, the borrow (shared for reads, exclusive for
// attribute writes; a written value is converted before the borrow), the body, the release of
// the borrow, the conversion of its result (a view or a reference the body returns is copied
// under the borrow, so that no Python object is made and no Python code runs while it is
// held), and at the boundary the mapping of an error value to its exception, of a panic
// (binding::panic, for what must not happen) to qarn's PanicException, and of memory
// exhaustion to the PanicException "out of memory".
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
