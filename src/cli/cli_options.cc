/*
 * Sorts command-line arguments into options, option words and project paths, and stops at the
 * first one that fits none of them. ParseCliArguments tries dash options first, then asks the
 * probe whether the argument exists, and only then reads it as option words, so an existing path
 * such as "/O1" wins over the switch. Helpers report a failure by filling a CliError and returning
 * false; fields of CliOptions set before the failure keep their values.
 */
#include "cli/cli_options.h"

#include <cstdlib>

#include "model/message_table.h"
#include "platform/platform.h"

namespace zk {

namespace {

// K is left out because IsValidWord accepts only its digits 0 and 1, while these letters also take
// 2.
constexpr char kSwitchLetters[] = "OPAUBMDFCIWENSHLG";

bool Fail(CliError* error, int text, const std::string& value) {
  error->text = text;
  error->value = value;
  return false;
}

bool IsSwitchWord(const std::string& w) {
  if (w.size() != 2) return false;
  char k = w[0];
  if (k >= 'a' && k <= 'z') k = static_cast<char>(k - 'a' + 'A');
  bool letter = false;
  for (const char* p = kSwitchLetters; *p; ++p) letter = letter || *p == k;
  return letter && w[1] >= '0' && w[1] <= '2';
}

bool IsValidWord(const std::string& w) {
  return IsSwitchWord(w) || w == "K0" || w == "k0" || w == "K1" || w == "k1" ||
         w == "!" || w == "~CSV" || w == "~PLUS" || w == "~SILENT" ||
         w == "~INI";
}

bool EndsWithProject(const std::string& arg) {
  if (arg.size() < 4) return false;
  std::string ext = arg.substr(arg.size() - 4);
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return ext == ".vbp" || ext == ".vbg";
}

// At most six digits keep the number at 999999 or less, so atoi cannot overflow. Signs and blanks
// are refused, and "0" passes the digit check but fails the last test.
bool ParseJobs(const std::string& value, int* jobs) {
  if (value.empty() || value.size() > 6) return false;
  for (char c : value) {
    if (c < '0' || c > '9') return false;
  }
  *jobs = std::atoi(value.c_str());
  return *jobs >= 1;
}

// One of the code pages that sources may be written in, as digits.
bool ParseCodePage(const std::string& value, int* codepage) {
  for (int known : kSourceCodePages) {
    if (value == std::to_string(known)) {
      *codepage = known;
      return true;
    }
  }
  return false;
}

// The long options that take a value: "--name=value" or "--name value".
bool TakesValue(const std::string& name) {
  return name == "--config" || name == "--jobs" || name == "--format" ||
         name == "--output" || name == "--codepage" || name == "-j" ||
         name == "-o" || name == "--baseline" || name == "--write-baseline" ||
         name == "--update-baseline";
}

BaselineMode BaselineModeOf(const std::string& name) {
  if (name == "--baseline") return BaselineMode::kCheck;
  if (name == "--write-baseline") return BaselineMode::kWrite;
  if (name == "--update-baseline") return BaselineMode::kUpdate;
  return BaselineMode::kNone;
}

// name must be one that TakesValue accepts: the last branch treats anything else as --output. A
// new value option therefore needs a branch here as well.
bool ApplyValueOption(const std::string& name, const std::string& value,
                      CliOptions* o, CliError* error) {
  if (name == "--config") {
    if (value.empty()) return Fail(error, kTextMissingValue, name);
    o->config = value;
  } else if (name == "--jobs" || name == "-j") {
    if (!ParseJobs(value, &o->jobs)) return Fail(error, kTextBadJobs, value);
  } else if (BaselineModeOf(name) != BaselineMode::kNone) {
    if (value.empty()) return Fail(error, kTextMissingValue, name);
    // Only one of the three baseline options may be given, and the same one may not be repeated.
    if (o->baseline_mode != BaselineMode::kNone) {
      return Fail(error, kTextBaselineOptions, name);
    }
    o->baseline_mode = BaselineModeOf(name);
    o->baseline = value;
  } else if (name == "--codepage") {
    if (!ParseCodePage(value, &o->codepage)) {
      return Fail(error, kTextBadCodePage, value);
    }
  } else if (name == "--format") {
    if (!ParseDiagFormat(value, &o->format)) {
      return Fail(error, kTextBadFormat, value);
    }
    o->format_given = true;
  } else {  // --output, -o
    if (value.empty()) return Fail(error, kTextMissingValue, name);
    o->output = value;
  }
  return true;
}

}  // namespace

bool ParseOptionWords(const std::string& arg, std::vector<std::string>* words,
                      std::string* bad) {
  size_t pos = arg[0] == '/' ? 1 : 0;
  std::vector<std::string> found;
  // "<=" lets an empty word after a final "/" be seen and refused. "/O1/P0" gives "O1" from 1 to 3
  // and "P0" from 4 to 6, then pos is 7 and the loop ends; "/O1/" gives an empty word at 4.
  while (pos <= arg.size()) {
    size_t slash = arg.find('/', pos);
    if (slash == std::string::npos) slash = arg.size();
    const std::string w = arg.substr(pos, slash - pos);
    if (!IsValidWord(w)) {
      *bad = w.empty() ? arg : (arg[0] == '/' ? "/" : "") + w;
      return false;
    }
    found.push_back(w);
    pos = slash + 1;
  }
  // The words are handed over only when all are valid, so a refused argument adds none.
  words->insert(words->end(), found.begin(), found.end());
  return true;
}

bool ParseCliArguments(const std::vector<std::string>& args,
                       const PathProbe& probe, CliOptions* o, CliError* error) {
  bool options_end = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!options_end && arg == "--") {
      options_end = true;
      continue;
    }
    if (!options_end && arg.size() >= 2 && arg[0] == '-') {
      if (arg == "--help" || arg == "-h") {
        o->help = true;
        return true;
      }
      if (arg == "--version") {
        o->version = true;
        return true;
      }
      if (arg == "--quiet" || arg == "-q") {
        o->quiet = true;
        continue;
      }
      if (arg == "--save-settings") {
        o->save_settings = true;
        continue;
      }
      const size_t eq = arg.find('=');
      const std::string name = arg.substr(0, eq);
      if (arg.compare(0, 2, "--") == 0 && eq != std::string::npos &&
          TakesValue(name)) {
        if (!ApplyValueOption(name, arg.substr(eq + 1), o, error)) return false;
        continue;
      }
      // The short forms take their value only this way: "-j 4" works, "-j=4" is an unknown option.
      // The next argument is taken as it stands, even when it begins with "-".
      if (eq == std::string::npos && TakesValue(arg)) {
        if (i + 1 >= args.size()) return Fail(error, kTextMissingValue, arg);
        if (!ApplyValueOption(arg, args[++i], o, error)) return false;
        continue;
      }
      return Fail(error, kTextUnknownOption,
                  arg.compare(0, 2, "--") == 0 ? name : arg);
    }
    const PathKind kind = probe(arg);
    if (kind != PathKind::kNone) {
      if (kind == PathKind::kFile && !EndsWithProject(arg)) {
        return Fail(error, kTextNotAProject, arg);
      }
      o->paths.push_back(arg);
      continue;
    }
    // A missing path such as "/src/a.vbp" also begins with "/"; its ending keeps it out of the
    // words, so it is reported as not found.
    if (!options_end && !arg.empty() &&
        (arg[0] == '/' || arg[0] == '~' || arg[0] == '!') &&
        !EndsWithProject(arg)) {
      std::string bad;
      const size_t before = o->words.size();
      if (!ParseOptionWords(arg, &o->words, &bad)) {
        return Fail(error, kTextInvalidWord, bad);
      }
      // Only the words of this argument are looked at: a K1 from an earlier one is no longer the
      // last word and would fail the test below.
      for (size_t w = before; w < o->words.size(); ++w) {
        const std::string& word = o->words[w];
        if (word == "K1" || word == "k1") {
          // The folder is the next argument: K1 ends its argument.
          if (w + 1 != o->words.size() || i + 1 >= args.size() ||
              probe(args[i + 1]) != PathKind::kFolder) {
            return Fail(error, kTextFixedLogNeedsFolder, "/" + word);
          }
          o->fixed_log_folder = args[++i];
        }
        if ((word[0] == 'L' || word[0] == 'l') && word.size() == 2) {
          // The last L word wins, so a later "L0" turns the list off again.
          o->function_list = word[1] != '0';
        }
      }
      continue;
    }
    return Fail(error, kTextProjectNotFound, arg);
  }
  return true;
}

}  // namespace zk
