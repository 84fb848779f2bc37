// Small machine and calendar services that the whole program takes for granted: the
// program version stamped in at build time, the host name, the node number and the
// device id that identify this back-office machine in the store's logs, unique
// temporary files, the program-files folder, and the week and month arithmetic the
// reports use. Everything here fails softly: a missing file or variable gives empty
// text or 0, because callers use these values for labels and log rows, never to decide.
//
// Week functions count inside the date's own calendar year: a week that straddles New
// Year is cut at the year boundary, and week numbers run from 0 to 53.
#pragma once

#include "DateTime.h"

#include <string>

namespace sirko {

// The shell folder id of the program-files folder.
inline constexpr int CSIDL_PROGRAM_FILES = 38;

// The device id file when ZURIDIRAD_DEVICE_ID_FILE does not name another one.
inline constexpr const char* kDefaultDeviceIdFile = "/etc/zrbdevice.id";

// major.minor.release.build as stamped in by the build.
void GetVersionNumbers(int& major, int& minor, int& release, int& build);
std::string GetVersionString();
// The host name; "Unknown" when the system will not tell.
std::string GetComputerNameText();
// NODENR as a decimal integer; 0 when unset, longer than 10 characters or not a number.
int GetNodeNr();
// The first line of the device id file; empty when there is no such file.
std::string GetDeviceId();
// Creates an empty file named "~..." in the temporary folder (TMPDIR or /tmp) and
// returns its full path; empty when no file could be created.
std::string GetTempFileNameText();
// "/opt/" for the program-files folder; empty for every other id.
std::string GetSpecialFolder(int folderId);
// Empty stays empty; a path ending in "/" comes back unchanged; otherwise "/" is added.
std::string IncludeBackslash(const std::string& path);

// Monday 1 to Sunday 7.
int IsoDayOfWeek(TDateTime date);
int MonthOf(TDateTime date);
int YearOf(TDateTime date);
// "januar" to "desember"; empty outside 1 to 12.
std::string MonthName(int month);
std::string MonthNameOf(TDateTime date);
TDateTime FirstDayOfMonth(TDateTime date);
// The last day of the month plus 0.999999 day.
TDateTime LastDayOfMonth(TDateTime date);
// The Monday of the date's week, or 1 January when that Monday lies in the year before.
TDateTime StartOfIsoWeek(TDateTime date);
// The Sunday of the date's week plus 0.999999 day, or 31 December plus 0.999999 day
// when that Sunday lies in the year after.
TDateTime EndOfIsoWeek(TDateTime date);
// The ISO 8601 week number, except that a January date in week 52 or 53 gives 0 and a
// December date in week 1 gives 53.
int WeekNumber(TDateTime date);

} // namespace sirko
