#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "platform/prefs/preference_store.h"

// `duckhouse prefs list | get KEY | set KEY (--int|--float|--text) VALUE | delete KEY`,
// with its arguments already parsed by the command line.
struct PrefsCommandArgs {
  std::string verb;                              // "list", "get", "set" or "delete"
  std::optional<std::string> key;                // get, set, delete (may be empty text)
  std::optional<platform::PreferenceKind> kind;  // set: --int, --float or --text
  std::optional<std::string> value;              // set
  std::filesystem::path path;                    // --prefs; empty: DefaultPreferencePath()
};

// Runs the command against the store file and returns the exit status: 0 done, 2 bad
// arguments (unknown verb, missing or extra argument, a number that does not parse, a key
// that is not in the store), 1 failure (the store cannot be read, opened or written).
//
// list  prints one line per key, ordered by key: KEY <tab> KIND <tab> VALUE, with KIND
//       "int", "float" or "text"; in keys and texts a backslash, tab, line break or other
//       control character is written as \\, \t, \n, \r or \xHH so every entry stays on
//       its line. Floats are printed in the shortest form that reads back the same.
// get   prints the key's value as it is stored, followed by a line break.
// set   stores the value under the key (replacing a value of another kind) and flushes.
// delete removes the key and flushes.
// set   also says on `err` when the key held a value of another kind.
// A --prefs that names a folder or another non-regular file is a bad argument (2).
// list and get never change anything on disk: a store that does not exist is not created,
// and one that cannot be read is left where it is (exit status 1). The store's own warnings
// and errors (a file moved aside because it could not be read) go to `err`, as do the
// command's messages.
int RunPrefsCommand(const PrefsCommandArgs& args, std::ostream& out, std::ostream& err);

// The escaped form `list` uses for keys and texts.
std::string EscapePrefsText(std::string_view text);
