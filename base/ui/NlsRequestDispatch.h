#pragma once
// Language changes of a module with a user interface run on the thread that
// activated its language support: "CHANGE_LANGUAGE" arrives on the language
// thread, and the reload and the listeners are posted into the activating
// thread's event loop.

namespace Quorin {

// Sets the calling module's dispatcher to post into the calling thread. Without
// an event loop (no QCoreApplication) nothing is set: requests wait in the
// manager's queue.
void dispatchLanguageRequestsToThisThread();
// Removes the dispatcher; changes still posted are dropped.
void stopDispatchingLanguageRequests();

} // namespace Quorin
