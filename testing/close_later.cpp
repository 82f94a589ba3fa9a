/*
 * Closes a handle from a second thread after a delay. The values travel in a heap block, which the
 * new thread deletes, or CloseLater itself when no thread starts.
 */
#include "close_later.h"

namespace {

struct Closing {
  HANDLE handle;
  DWORD milliseconds;
};

DWORD WINAPI CloseAfterSleep(void* argument) {
  const Closing* closing = static_cast<const Closing*>(argument);
  Sleep(closing->milliseconds);
  CloseHandle(closing->handle);
  delete closing;
  return 0;
}

}  // namespace

HANDLE CloseLater(HANDLE handle, DWORD milliseconds) {
  Closing* closing = new Closing{handle, milliseconds};
  HANDLE thread = CreateThread(nullptr, 0, CloseAfterSleep, closing, 0, nullptr);
  if (!thread) delete closing;
  return thread;
}
