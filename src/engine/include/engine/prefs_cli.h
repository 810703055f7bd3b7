// `catgame prefs ...`: look at and edit the preference store from a shell.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace eng {

// Runs one prefs command. `args` are the words after `catgame prefs`:
//   dump | get KEY | set KEY string|int|float VALUE | delete KEY
// each optionally with `--prefs PATH` anywhere (default DefaultPrefsPath()).
// Output goes to `out`, messages (including a corrupt-file report) to `err`.
// Returns the process exit code: 0 done, 1 the command failed (missing key,
// store could not be saved), 2 bad command line or value (nothing written).
int RunPrefsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace eng
