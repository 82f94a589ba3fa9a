// What zelk.exe was built from. After a good rebuild a record beside it names
// the launcher's image and the data source compiled into it, each by its size
// and digest, so that a later run knows whether the launcher knows exactly
// the map's entries without running it, and the data source keeps the form
// it is generated in. The record is written after the launcher: a run ended
// in between leaves a record that names another image, and such a launcher
// counts as unknown, never as in step.
#pragma once

#include <string>

// "<size> <digest>" of a file's bytes.
std::string FileStamp(const std::string& bytes);

// The record's text for a launcher and the data source it was built from.
std::string LauncherRecordText(const std::string& imageStamp, const std::string& tableStamp);

// Replaces the record; false when it could not be written whole.
bool WriteLauncherRecord(const std::string& imageStamp, const std::string& tableStamp);

// Whether the record says that the image was built from the data source.
bool IsRecordedBuild(const std::string& imageStamp, const std::string& tableStamp);

// Whether the record names this image, whatever it was built from.
bool IsRecordedImage(const std::string& imageStamp);
