#pragma once
// The hooks of the event pump: work that must run whenever the message loop
// runs (the network layer's socket events, as Winsock delivered them through
// the message loop). The window model's DoEvents runs every hook after the
// driver's own events; the registry lives here, below both the window model
// and the sockets, so the sockets need no window.
#include <functional>

namespace tds::os {

// Adds a hook; returns an id for removal.
int addDoEventsHook(std::function<void()> hook);
void removeDoEventsHook(int id);

// Runs every hook once, in the order they were added. A hook may add or
// remove hooks: one added meanwhile runs in the same pass, one removed before
// its turn does not.
void runDoEventsHooks();

}  // namespace tds::os
