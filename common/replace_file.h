// Writing a file so that it is either wholly old or wholly new: the bytes go
// to a temporary file in the same folder, are flushed, and then replace the
// target in one rename. On any failure the target keeps its old content and
// the temporary file is removed.
//
// A temporary is named <target>.<process id>-<n>.tmp, with the first n
// whose name nothing else holds; a save removes the temporaries of runs that
// have ended (killed in the middle of a save) and leaves every other name
// alone. The rename waits for a passing hold on the target (held_file.h).
// RewriteHeldFile does the same for a file the caller holds open, keeping
// the file itself: its links, attributes, access entries, owner and streams.
#pragma once

#include <string>

bool WriteFileReplacing(const std::wstring& path, const std::string& bytes);

// Gives the file that `file` holds open (read and write access, opened by
// the name `path`) the content `bytes` and closes it, keeping the file what
// it was: where `path` is a link, the file it leads to gets the bytes and the
// link stays; its attributes, access entries, owner and other streams stay
// with it. True when done; otherwise false with the system's error in
// `error`, the temporary removed and the old content kept (RewritePlan).
bool RewriteHeldFile(void* file, const std::wstring& path, const std::string& bytes,
                     unsigned long& error);

// How RewriteHeldFile goes about it, from what the open file says of itself.
struct RewritePlan {
  // A file of one name is replaced whole (ReplaceFileW, which keeps its
  // access entries, streams and short name, with the attributes set on the
  // temporary first and the owner given back after). A file of several names
  // (a hard link) is written in place, as a replacement would split it from
  // its other names: a failure part-way can leave it cut.
  bool inPlace;
  std::wstring target;       // the file itself: the final path where there is one
  unsigned long attributes;  // what the new file takes over
};
RewritePlan PlanRewrite(const std::wstring& path, const std::wstring& finalPath,
                        unsigned long links, unsigned long attributes);

// Removes the temporaries that runs which have ended left beside `path`; a
// running one's temporary is left alone, and so is anything else with a like
// name. Every save does this first.
void RemoveStaleTemporaries(const std::wstring& path);

// Writes all of `bytes` to the open file `file` and flushes them to disk;
// false with the system's error in `error`. A short write that Windows took
// as success is a full disk.
bool WriteAllFlushed(void* file, const std::string& bytes, unsigned long& error);
