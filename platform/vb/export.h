#pragma once
// What the shared library kestrum shows a host program. Its code is built
// with hidden symbols; KESTRUM_EXPORT marks the host interface and the types
// its methods take (the values, the database handles, the host's label), and
// nothing else is visible from outside the library.
#define KESTRUM_EXPORT __attribute__((visibility("default")))
