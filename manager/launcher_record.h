// What zelk.exe was built from. After a good rebuild a record beside it names
// the launcher's image and the data source compiled into it, each by its size
// and digest, so that a later run knows whether the launcher knows exactly
// the map's entries without running it, and the data source keeps the form
// it is generated in. A third line names the map file, when the map it holds
// gives exactly that data source: zelk reads it to tell the user that it is
// out of step with the map, which a run ended between the map's save and the
// data source's write leaves while the data source still matches. A record
// of two lines, as earlier releases wrote it, means what it meant.
//
// The record is written after the launcher: a run ended in between leaves a
// record that names another image, and such a launcher counts as unknown,
// never as in step.
#pragma once

#include <string>

// "<size> <digest>" of a file's bytes.
std::string FileStamp(const std::string& bytes);

// The record's text for a launcher and the data source it was built from,
// and the map file's stamp where it gives that data source ("" where not).
std::string LauncherRecordText(const std::string& imageStamp, const std::string& tableStamp,
                               const std::string& mapStamp);

// Replaces the record for the launcher `imageStamp` built from `table`;
// false when it could not be written whole, which RecordFailureLine then
// tells.
bool WriteLauncherRecord(const std::string& imageStamp, const std::string& table);

// The line for a record that this run could not write, once: "" when every
// write went well, or when the failure was told already.
std::string RecordFailureLine();

// What is known of zelk.exe against the map.
enum class LauncherVerdict {
  kInStep,     // it knows exactly the map's entries
  kOutOfStep,  // it knows others, or there is none
  kUnknown,    // nothing says which: no record, or one of another image
  kNotAFile,   // something else has its name
};

// What the record's text says of the launcher `imageStamp` and the data
// source `tableStamp`: in step or out of step only when it names that image.
LauncherVerdict RecordVerdict(const std::string& record, const std::string& imageStamp,
                              const std::string& tableStamp);

// 0 with the record's text, or the system's error.
unsigned long ReadLauncherRecord(std::string& record);

// Whether the record names this image, whatever it was built from.
bool IsRecordedImage(const std::string& imageStamp);
