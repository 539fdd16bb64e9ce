#pragma once
// What the component sets up once for itself before anything shows a message:
// the default title of message boxes that have none of their own; and what it
// clears when it starts: the partial files of exports killed half-way.
namespace tds {

// Installs kComponentTitle as the message-box default title and removes the
// partial files killed exports left (os::removeKilledRunsPartialFiles). Cheap
// and safe to call again; TDSMain's creation and the tests call it.
void initComponent();

}  // namespace tds
