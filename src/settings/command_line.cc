#include "settings/command_line.h"

#include "text/fields.h"
#include "text/like.h"

namespace zk {

namespace {

// The option letters (the access keys of the check boxes' captions) and the
// box each one sets: chkOption(0..15), then chkExtOption(0) for "G".
constexpr char16_t kOptionLetters[] = u"OPAUBMDFCIWENSHL";
constexpr char16_t kModuleVariableLetter = u'G';

char16_t UpperAt(const Str& w, size_t i) {
  if (i >= w.size()) return 0;
  char16_t c = w[i];
  return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
}

// Index of chkOption for letter k, -1 when k names none of them.
int OptionIndex(char16_t k) {
  for (int i = 0; kOptionLetters[i] != 0; ++i) {
    if (kOptionLetters[i] == k) return i;
  }
  return -1;
}

// The first quoted text is the project. Blanks the quoted part of
// *c (quotes included) so that the option words never see it. Returns false
// for an opening quote without its partner.
bool TakeQuotedProject(Context& ctx, Str* c) {
  size_t open = c->find(u'"');
  if (open == Str::npos) return true;
  size_t close = c->find(u'"', open + 1);
  if (close == Str::npos) return false;
  ctx.host.SetProjectName(Trim(StrView(*c).substr(open + 1, close - open - 1)));
  ctx.state.flags.auto_start = true;
  for (size_t i = open; i <= close; ++i) (*c)[i] = u' ';
  return true;
}

// "K1 folder": the fixed log folder, trimmed, without one pair of quotes,
// ending in "\"; any other second character turns the fixed log off.
void ApplyFixedLogWord(Context& ctx, const Str& w) {
  if (w.size() >= 2 && w[1] == u'1') {
    Str folder = Trim(StrView(w).substr(2));
    if (StartsWith(folder, u"\"")) folder.erase(0, 1);
    if (EndsWith(folder, u"\"")) folder.pop_back();
    if (!EndsWith(folder, u"\\")) folder += u'\\';
    ctx.state.fixed_log_folder = folder;
    ctx.host.SetExtOption(kExtFixedLog, 1);
  } else {
    ctx.state.fixed_log_folder.clear();
    ctx.host.SetExtOption(kExtFixedLog, 0);
  }
}

// The "~" words, compared exactly; any other word names the project.
void ApplyWordOrProject(Context& ctx, const Str& w) {
  const Str t = Trim(w);
  if (t == u"~INI") {
    ctx.state.flags.skip_settings_save = true;
  } else if (t == u"~CSV") {
    ctx.state.csv_output = true;
  } else if (t == u"~PLUS") {
    ctx.state.plus_marker_enabled = true;
  } else if (t == u"~SILENT") {
    ctx.host.SetExtOption(kExtSilent, 1);
  } else {
    ctx.host.SetProjectName(w);  // whole and untrimmed
    ctx.state.flags.auto_start = true;
  }
}

// Applies one option word. Returns false for an option letter whose value is
// not 0, 1 or 2.
bool ApplyWord(Context& ctx, const Str& w) {
  const char16_t k = UpperAt(w, 0);
  const char16_t v = UpperAt(w, 1);
  const int option = OptionIndex(k);
  if (k != 0 && (option >= 0 || k == kModuleVariableLetter)) {
    if (v < u'0' || v > u'2') return false;
    if (option >= 0) {
      ctx.host.SetOption(option, v - u'0');
    } else {
      ctx.host.SetExtOption(kExtModuleVariables, v - u'0');
    }
  } else if (k == u'!') {
    ctx.state.flags.stay_open = true;
    ctx.state.flags.auto_start = true;
  } else if (k == u'K') {
    ApplyFixedLogWord(ctx, w);
  } else {
    ApplyWordOrProject(ctx, w);
  }
  // An option followed by a space and a path ("O1 C:\p\a.vbp") also names
  // the project; "K" words carry a folder and "~" words no path.
  const Str t = Trim(w);
  if (t.size() > 3 && Like(UpperAscii(t), u"[!K~][01] *")) {
    ctx.host.SetProjectName(Trim(StrView(w).substr(3)));
    ctx.state.flags.auto_start = true;
  }
  return true;
}

}  // namespace

bool ParseCommandLine(Context& ctx, const Str& command_line) {
  if (command_line.size() < 2) return true;
  Str c = command_line;
  if (!TakeQuotedProject(ctx, &c)) return false;
  c = Trim(c);
  if (StartsWith(c, u"/")) c.erase(0, 1);
  c = Trim(c);
  for (const Str& w : SplitFields(c, u"/")) {
    if (!ApplyWord(ctx, w)) return false;
  }
  return true;
}

}  // namespace zk
