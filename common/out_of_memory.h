// A run that runs out of memory (std::bad_alloc) stops as a console event
// would stop it, with nothing left halfway, but says why and keeps its
// closing pause: each program catches it at its top.
#pragma once

// The line that says so.
inline constexpr char kOutOfMemoryLine[] = "内存不足，操作未完成。\n";

// Undoes the step under way as a console event would (the event action of
// console.h), prints kOutOfMemoryLine and returns the exit code, 1.
int StopForLackOfMemory();
