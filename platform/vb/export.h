#pragma once
// Every header a host includes includes this one first of the component's:
// below C++20 they would fail in many places, so they say why here first
// (the CMake targets and the pkg-config flags of kestrum carry the standard).
#if __cplusplus < 202002L
#error "the headers of kestrum need C++20: compile with -std=c++20 or later"
#endif
// What the shared library kestrum shows a host program. Its code is built
// with hidden symbols; KESTRUM_EXPORT marks the host interface and the types
// its methods take (the values, the database handles, the host's label), and
// nothing else is visible from outside the library.
#define KESTRUM_EXPORT __attribute__((visibility("default")))
// A member of an exported class that only the component's own code and its
// tests use (a person's actions of the headless driver, the statement cache's
// probes, schema scripts): hidden in the shared library, and declared only in
// the component's own build (TDS_COMPONENT_BUILD), inside
//     #ifdef TDS_COMPONENT_BUILD ... #endif
// so that a host's compiler never offers a name its linker cannot find.
#define KESTRUM_INTERNAL __attribute__((visibility("hidden")))
