#include "run/finding.h"

#include <charconv>
#include <cstring>
#include <memory>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "model/messages.h"
#include "platform/ansi_codec.h"

namespace zk {

namespace {

constexpr int kLabelWidth = kLabelBytes;  // ANSI bytes of the padded label
constexpr int kWrapLimit = 80;   // longest unwrapped source line, bytes
constexpr int kWrapPrefix = 77;  // most bytes before the wrap mark of a part
constexpr char16_t kSourceIndent[] = u"            > ";  // 12 spaces + "> "
// The most room NotifyFinding's record keeps for a source line.
constexpr size_t kKeptSourceRoom = size_t{64} * 1024;

// The texts of a kind (ids of model/message_table.h): the label and the
// detail, a whole text or prefix + name + suffix.
struct KindText {
  int kind;
  int label;
  int prefix;
  int suffix;         // 0: the prefix is the whole detail
  bool name_is_word;  // the framed name is Word, else ProcedureName
};

constexpr KindText kKinds[] = {
    {kOptionExplicit, kTextLabelOptionExplicit, kTextDetailOptionExplicit, 0,
     false},
    {kImplicitPublic, kTextLabelImplicitPublic, kTextDetailImplicitPublic, 0,
     false},
    {kImplicitVariant, kTextLabelImplicitVariant, kTextDetailImplicitVariant, 0,
     false},
    {kUnusedLocal, kTextLabelUnusedLocal, kTextDetailUnusedLocalPrefix,
     kTextDetailUnusedLocalSuffix, true},
    {kImplicitByRef, kTextLabelImplicitByRef, kTextDetailImplicitByRef, 0,
     false},
    {kStringFunction, kTextLabelStringFunction, kTextDetailStringFunctionPrefix,
     kTextDetailStringFunctionSuffix, true},
    {kImplicitDefaultProperty, kTextLabelDefaultProperty,
     kTextDetailDefaultPropertyPrefix, kTextDetailDefaultPropertySuffix, true},
    {kEmptyProcedure, kTextLabelEmptyProcedure, kTextDetailEmptyProcedurePrefix,
     kTextDetailEmptyProcedureSuffix, false},
    {kClipControlsOn, kTextLabelClipControls, kTextDetailClipControls, 0,
     false},
    {kPublicInForm, kTextLabelPublicInForm, kTextDetailPublicInForm, 0, false},
    // The user's own message is the whole detail.
    {kUserWordMatch, kTextLabelUserWord, 0, 0, true},
    {kMissingOnError, kTextLabelMissingOnError, kTextDetailMissingOnErrorPrefix,
     kTextDetailMissingOnErrorSuffix, false},
};

// kKinds holds the kinds 0 to kMissingOnError in order (PartsOf indexes it).
constexpr bool KindsInOrder() {
  int i = 0;
  for (const KindText& k : kKinds) {
    if (k.kind != i++) return false;
  }
  return i == kMissingOnError + 1;
}
static_assert(KindsInOrder(), "kKinds is indexed by kind");

// The texts of a finding by id, and the names they frame or show: what
// DescribeFinding puts together and FormatFinding encodes piece by piece.
struct FindingParts {
  int label = kTextLabelUndefined;
  int prefix = kTextDetailUndefined;  // 0: the detail is `whole`
  int suffix = 0;                     // 0: nothing after the prefix
  StrView name;       // between prefix and suffix (when there is a suffix)
  StrView whole;      // the detail when prefix is 0 (the user's message)
  StrView procedure;  // shown as " 関数[ ... ]"; empty for kind 16
  StrView object;  // shown as " ｵﾌﾞｼﾞｪｸﾄ[ ... ]"; kind 8 only
};

[[gnu::always_inline]] inline FindingParts PartsOf(const Finding& f) {
  if (f.kind >= 0 && f.kind <= kMissingOnError) {
    // The kinds of the table (most findings), filled in at once.
    const KindText& k = kKinds[f.kind];
    return FindingParts{k.label,
                        k.prefix,
                        k.suffix,
                        k.name_is_word ? f.word : f.procedure_name,
                        k.prefix == 0 ? f.word : StrView(),
                        f.procedure_name,
                        f.kind == kClipControlsOn ? f.word : StrView()};
  }
  FindingParts p;
  if (f.kind == kUnusedProcedure) {
    // With a Word (the event word of procedure_head.cc) the event form.
    const bool event = !f.word.empty();
    p.label = event ? kTextLabelUnusedEvent : kTextLabelUnusedProcedure;
    p.prefix =
        event ? kTextDetailUnusedEventPrefix : kTextDetailUnusedProcedurePrefix;
    p.suffix =
        event ? kTextDetailUnusedEventSuffix : kTextDetailUnusedProcedureSuffix;
    p.name = f.procedure_name;
    p.procedure = f.procedure_name;
    return p;
  }
  if (f.kind == kModuleVariable) {
    // The procedure name carries the variable into the detail text and is
    // not shown as a procedure.
    p.label = kTextLabelModuleVariable;
    p.prefix = kTextDetailModuleVariablePrefix;
    p.suffix = f.word == u"use" ? kTextDetailModuleVariableUnused
                                : kTextDetailModuleVariablePrivate;
    p.name = f.procedure_name;
    return p;
  }
  p.procedure = f.procedure_name;  // undefined texts
  return p;
}

// The fixed texts of the result files (kTextLabelFirst to kTextWrapMark).
constexpr int kFixedFirst = kTextLabelFirst;
constexpr int kFixedEnd = kTextWrapMark + 1;

// The fixed texts in one language, looked up once per process instead of
// once per finding.
class FixedTexts {
 public:
  static const FixedTexts& Of(Language lang) {
    static const FixedTexts japanese(Language::kJapanese);
    static const FixedTexts english(Language::kEnglish);
    return lang == Language::kJapanese ? japanese : english;
  }
  StrView operator[](int id) const { return texts_[id - kFixedFirst]; }

 private:
  explicit FixedTexts(Language lang) {
    for (int id = kFixedFirst; id < kFixedEnd; ++id) {
      texts_[id - kFixedFirst] = LocalText(id, lang);
    }
  }
  Str texts_[kFixedEnd - kFixedFirst];
};

constexpr size_t kWhereIndent = 13;  // spaces before the path in the list

// a == b, compared as bytes (char_traits<char16_t> compares unit by unit).
bool SameText(StrView a, StrView b) {
  return a.size() == b.size() &&
         std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0;
}

// The fixed texts of one language encoded through one conversion of the
// platform (Platform::AnsiConversionKey), so that a finding copies their
// bytes, and the shown path of the last member written and the list form's
// procedure part of the last procedure, encoded. Each thread keeps the last
// set it used: a run has one language and one code page, and the findings
// of a member (most of them of one procedure) come one after the other.
class EncodedTexts {
 public:
  // A text of the list's first lines that is not all ASCII (a user's
  // message, a name of other letters) and its bytes, kept for the next
  // finding, which most often shows the same: one for the detail, one for
  // the procedure or object part.
  struct KeptText {
    bool known = false;
    Str text;
    std::string bytes;
  };
  enum KeptSlot { kKeptDetail, kKeptFramed, kKeptSlots };

  // Null when the platform has no conversion key.
  [[gnu::always_inline]] static EncodedTexts* For(Platform& platform,
                                                  Language lang) {
    const void* key = platform.AnsiConversionKey();
    if (key == nullptr) return nullptr;
    EncodedTexts* last = Last().get();
    if (last != nullptr && last->key_ == key && last->language_ == lang) {
      return last;
    }
    return Make(platform, key, lang);
  }
  const std::string& operator[](int id) const {
    return bytes_[id - kFixedFirst];
  }
  KeptText& Kept(KeptSlot slot) { return kept_[slot]; }
  // True when codec encodes each character below 0x80 as the byte of its
  // value (every ANSI code page of the sources does), asked once per codec.
  bool AsciiIsItself(const AnsiCodec& codec) {
    return &codec == ascii_codec_ ? ascii_itself_ : LearnAscii(codec);
  }
  // The start of a finding's first line in the list: the label `label`
  // padded with spaces to kLabelWidth bytes, the ":" after it and the
  // fixed text `prefix` (none when 0) that begins the detail.
  const std::string& LineHead(int label, int prefix) {
    Head& head = heads_[label - kFixedFirst];
    if (head.bytes.empty() || head.prefix != prefix) {
      head.bytes = bytes_[label - kFixedFirst];
      if (head.bytes.size() < static_cast<size_t>(kLabelWidth)) {
        head.bytes.append(kLabelWidth - head.bytes.size(), ' ');
      }
      head.bytes += ':';
      if (prefix != 0) head.bytes += bytes_[prefix - kFixedFirst];
      head.prefix = prefix;
    }
    return head.bytes;
  }
  // " 関数[ name ]", the list form's procedure part, for `name`; encoded
  // when it is not the last call's.
  const std::string& ListProcedure(Platform& platform, StrView name) {
    if (!procedure_known_ || !SameText(name, procedure_name_)) {
      procedure_known_ = false;  // until the bytes are made
      procedure_bytes_ = bytes_[kTextListProcedure - kFixedFirst];
      platform.AppendAnsi(name, &procedure_bytes_);
      procedure_bytes_ += " ]";
      procedure_name_.assign(name);
      procedure_known_ = true;
    }
    return procedure_bytes_;
  }
  // The bytes of the path shown for source_file (with the fixed log: made
  // absolute against project_folder), made by `shown` when they are not
  // those of the last call.
  template <typename Shown>
  const std::string& Path(Platform& platform, bool fixed_log,
                          const Str& project_folder, StrView source_file,
                          Shown shown) {
    Refresh(platform, fixed_log, project_folder, source_file, shown);
    return path_bytes_;
  }
  // The same path after the list form's kWhereIndent spaces: the start of
  // a finding's second line.
  template <typename Shown>
  const std::string& PathLine(Platform& platform, bool fixed_log,
                              const Str& project_folder, StrView source_file,
                              Shown shown) {
    Refresh(platform, fixed_log, project_folder, source_file, shown);
    return path_line_;
  }

 private:
  template <typename Shown>
  void Refresh(Platform& platform, bool fixed_log, const Str& project_folder,
               StrView source_file, Shown shown) {
    if (path_known_ && fixed_log == path_fixed_log_ &&
        SameText(source_file, path_source_) &&
        (!fixed_log || SameText(project_folder, path_folder_))) {
      return;  // the last call's (most findings of a member)
    }
    Remake(platform, fixed_log, project_folder, source_file, shown);
  }
  template <typename Shown>
  [[gnu::noinline]] void Remake(Platform& platform, bool fixed_log,
                                const Str& project_folder, StrView source_file,
                                Shown shown) {
    {
      path_known_ = false;  // until the bytes are made (encoding may throw)
      path_bytes_.clear();
      platform.AppendAnsi(shown(), &path_bytes_);
      path_known_ = true;
      path_fixed_log_ = fixed_log;
      path_source_ = source_file;
      path_folder_ = fixed_log ? project_folder : Str();
      path_line_.assign(kWhereIndent, ' ');
      path_line_ += path_bytes_;
    }
  }

  EncodedTexts(Platform& platform, const void* key, Language lang)
      : key_(key), language_(lang) {
    const FixedTexts& texts = FixedTexts::Of(lang);
    for (int id = kFixedFirst; id < kFixedEnd; ++id) {
      platform.AppendAnsi(texts[id], &bytes_[id - kFixedFirst]);
    }
  }
  const void* key_;
  Language language_;
  // The set this thread used last.
  static std::unique_ptr<EncodedTexts>& Last() {
    thread_local std::unique_ptr<EncodedTexts> last;
    return last;
  }
  [[gnu::noinline]] static EncodedTexts* Make(Platform& platform,
                                              const void* key, Language lang) {
    Last().reset(new EncodedTexts(platform, key, lang));
    return Last().get();
  }
  [[gnu::noinline]] bool LearnAscii(const AnsiCodec& codec) {
    char16_t units[0x80];
    char bytes[2 * 0x80];
    for (int c = 0; c < 0x80; ++c) units[c] = static_cast<char16_t>(c);
    bool itself = codec.EncodeTo(StrView(units, 0x80), bytes) == 0x80;
    for (int c = 0; itself && c < 0x80; ++c) itself = bytes[c] == c;
    ascii_codec_ = &codec;
    ascii_itself_ = itself;
    return itself;
  }

  const AnsiCodec* ascii_codec_ = nullptr;  // the one AsciiIsItself knows
  bool ascii_itself_ = false;
  std::string bytes_[kFixedEnd - kFixedFirst];
  bool path_known_ = false;
  bool path_fixed_log_ = false;
  Str path_source_;
  Str path_folder_;
  std::string path_bytes_;
  std::string path_line_;
  struct Head {
    int prefix = 0;
    std::string bytes;  // empty: not made yet
  };
  Head heads_[kFixedEnd - kFixedFirst];  // by label
  bool procedure_known_ = false;
  Str procedure_name_;
  std::string procedure_bytes_;
  KeptText kept_[kKeptSlots];
};

}  // namespace

FindingText DescribeFinding(const Finding& f, Language lang) {
  const FindingParts p = PartsOf(f);
  FindingText t;
  t.label = LocalText(p.label, lang);
  if (p.prefix == 0) {
    t.detail = Str(p.whole);
  } else {
    t.detail = LocalText(p.prefix, lang);
    if (p.suffix != 0) {
      t.detail += p.name;
      t.detail += LocalText(p.suffix, lang);
    }
  }
  t.procedure = Str(p.procedure);
  t.object = Str(p.object);
  return t;
}

namespace {

// The path shown: with the fixed log the member's path is made absolute
// against the project folder, each "..\" taking off one folder level.
Str FixedLogPath(Context& ctx, StrView source_file) {
  if (source_file.size() >= 2 &&
      (source_file[1] == u'\\' || source_file[1] == u':')) {
    return Str(source_file);
  }
  Str base = ctx.state.session.project_folder;
  Str rest(source_file);
  for (;;) {
    Str joined = base + rest;
    size_t up = joined.find(u"..\\");
    if (up == Str::npos) return joined;
    rest = joined.substr(up + 3);
    // The folder before the "..\" without its own "\", cut back to its
    // parent (the last "\" kept).
    Str folder = joined.substr(0, up == 0 ? 0 : up - 1);
    base = folder.substr(0, LastBackslash(folder));
  }
}

// A finding's lines are put together as bytes: the texts through the
// platform's ANSI code page (the fixed ones encoded once, when the platform
// allows), and the few ASCII marks and digits of the forms as they are
// (ASCII is the same in every ANSI code page). A text's width in ANSI bytes
// is what it adds to the line.
constexpr char kSpaces[] = "             ";
static_assert(sizeof(kSpaces) - 1 == kWhereIndent &&
                  kWhereIndent >= static_cast<size_t>(kLabelWidth),
              "Spaces() gives up to kWhereIndent spaces");

// Copies the n bytes at s to d and returns d + n, as memcpy does: the few
// ten bytes of a kept text in blocks of sixteen, up to 64 bytes as the
// first and the last 16 or 32 (overlapping in the middle), more in a loop
// whose last block overlaps the one before it; shorter ones in two
// overlapping halves; without the call.
[[gnu::always_inline]] inline char* CopyBytes(char* d, const char* s,
                                              size_t n) {
  if (n >= 16) {
    if (n <= 32) {
      std::memcpy(d, s, 16);
    } else if (n <= 64) {
      std::memcpy(d, s, 32);
      std::memcpy(d + n - 32, s + n - 32, 16);
    } else {
      for (size_t i = 0; i + 16 < n; i += 16) std::memcpy(d + i, s + i, 16);
    }
    std::memcpy(d + n - 16, s + n - 16, 16);
  } else if (n >= 8) {
    std::memcpy(d, s, 8);
    std::memcpy(d + n - 8, s + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(d, s, 4);
    std::memcpy(d + n - 4, s + n - 4, 4);
  } else {
    for (size_t i = 0; i < n; ++i) d[i] = s[i];
  }
  return d + n;
}
[[gnu::always_inline]] inline char* CopyBytes(char* d,
                                              const std::string& bytes) {
  return CopyBytes(d, bytes.data(), bytes.size());
}

// A text's leading characters below 0x80 (most names and lines of code are
// all of them) written to out as the bytes of their values, which is what
// a codec whose ASCII is itself gives, without the call: sixteen units at
// a time, the last units of a text of eight or more as one block of eight
// overlapping what came before. Returns how many units were written: all
// of them, or fewer, up to a character of 0x80 or more (the codec encodes
// the rest). out has room for two bytes a character; past the units
// written, nothing is promised of it.
[[gnu::always_inline]] inline size_t NarrowAscii(StrView text, char* out) {
  const size_t n = text.size();
  const char16_t* p = text.data();
  size_t i = 0;
#if defined(__SSE2__)
  if (n >= 8) {
    const __m128i high_bits = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    // True when the units of a and b are all below 0x80.
    const auto all_ascii = [&](__m128i a, __m128i b) {
      const __m128i high = _mm_and_si128(_mm_or_si128(a, b), high_bits);
      return _mm_movemask_epi8(_mm_cmpeq_epi16(high, zero)) == 0xFFFF;
    };
    for (; n - i >= 16; i += 16) {
      const __m128i a =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      const __m128i b =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 8));
      if (!all_ascii(a, b)) return i;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                       _mm_packus_epi16(a, b));
    }
    if (i == n) return n;
    // One to fifteen units left: a block of eight from i when more than
    // eight are, and the last eight.
    const __m128i a = _mm_loadu_si128(
        reinterpret_cast<const __m128i*>(p + (n - i > 8 ? i : n - 8)));
    const __m128i b =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 8));
    if (!all_ascii(a, b)) return i;
    if (n - i > 8) {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i),
                       _mm_packus_epi16(a, a));
    }
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + n - 8),
                     _mm_packus_epi16(b, b));
    return n;
  }
#endif
  for (; i < n && p[i] < 0x80; ++i) out[i] = static_cast<char>(p[i]);
  return i;
}

// The lines are put together in a buffer on the stack, the texts encoded
// straight into it through the platform's codec, and appended to the
// lines' bytes in one piece when a line ends (when they take their line
// ends, when the finding ends): a finding's line is a few ten bytes, and
// appending each of its pieces would cost more than encoding them. What
// does not fit (a long name, the source text of a CSV row) is appended as
// it comes, after the bytes held so far. Positions count the bytes
// appended and held alike.
class LineBuilder {
 public:
  [[gnu::always_inline]] LineBuilder(Context& ctx, FindingLines& out)
      : platform_(ctx.platform),
        codec_(ctx.platform.Codec()),
        encoded_(EncodedTexts::For(ctx.platform, ctx.state.language)),
        texts_(encoded_ != nullptr ? nullptr
                                   : &FixedTexts::Of(ctx.state.language)),
        ascii_itself_(codec_ != nullptr && encoded_ != nullptr &&
                      encoded_->AsciiIsItself(*codec_)),
        out_(out),
        bytes_(out.bytes()),
        line_ends_(out.line_ends()),
        line_start_(bytes_.size()),
        lines_start_(bytes_.size()) {}
  void Text(StrView text) {
    // EncodeTo writes at most two bytes a character.
    if (codec_ != nullptr && text.size() <= (kRoom - held_) / 2) {
      size_t done = 0;  // units narrowed (their bytes held)
      if (ascii_itself_) {
        done = NarrowAscii(text, room_ + held_);
        held_ += done;
        if (done == text.size()) return;
      }
      held_ += codec_->EncodeTo(text.substr(done), room_ + held_);
    } else {
      TextSlowly(text);
    }
  }
  // A fixed text of the result files, by id.
  void Fixed(int id) {
    if (encoded_ != nullptr) {
      Bytes((*encoded_)[id]);
    } else {
      Text((*texts_)[id]);
    }
  }
  void Ascii(const char* text, size_t n) {
    if (n <= kRoom - held_) {
      CopyBytes(room_ + held_, text, n);
      held_ += n;
    } else {
      AppendSlowly(text, n);
    }
  }
  void Bytes(const std::string& bytes) { Ascii(bytes.data(), bytes.size()); }
  // Whole lines written straight at a cursor (WriteListLinesAtOnce): true
  // when the fixed texts are kept encoded, the codec encodes into the line
  // and the lines take their line ends.
  bool writes_straight() const {
    return encoded_ != nullptr && codec_ != nullptr && line_ends_;
  }
  // Where `most` bytes can be written straight at the start of a line (the
  // lines held before it go out when the room left is smaller), or null
  // when the room is smaller.
  char* Cursor(size_t most) {
    if (kRoom - held_ < most) {
      Spill();
      if (kRoom < most) return nullptr;
    }
    return room_ + held_;
  }
  // text encoded at d, which has room for two bytes a character (the same
  // bytes Text() gives); returns the end of its bytes. Only when
  // writes_straight(). A text not all ASCII is encoded once while it is the
  // last one of its `slot`.
  char* EncodeAt(StrView text, char* d, EncodedTexts::KeptSlot slot) {
    const size_t k = ascii_itself_ ? NarrowAscii(text, d) : 0;
    if (k == text.size()) return d + k;
    return EncodeKept(text, d, k, encoded_->Kept(slot));
  }
  bool EncodesAsciiAsItself() const { return ascii_itself_; }
  // Takes the whole lines written from Cursor() up to d, each with its
  // CR LF.
  void EndLinesAt(char* d) {
    held_ = static_cast<size_t>(d - room_);
    line_start_ = bytes_.size() + held_;
    // Lines of a long source line are not all kept for the end.
    if (bytes_.size() - lines_start_ >= kLinesAtOnce) TellLineEnd();
  }
  EncodedTexts* encoded() { return encoded_; }
  // Texts are encoded straight into the line.
  bool has_codec() const { return codec_ != nullptr; }
  void Ascii(char c) { Ascii(&c, 1); }
  // n up to kWhereIndent spaces.
  void Spaces(size_t n) { Ascii(kSpaces, n); }
  void Number(int n) { Number(n, 0, 0); }
  // The number between the marks `open` and `close` (none when 0).
  void Number(int n, char open, char close) {
    constexpr size_t kMost = 16;  // a sign, ten digits and the marks
    if (kRoom - held_ < kMost) Spill();
    char* d = room_ + held_;
    if (open != 0) *d++ = open;
    d = std::to_chars(d, room_ + kRoom, n).ptr;
    if (close != 0) *d++ = close;
    held_ = static_cast<size_t>(d - room_);
  }
  // The bytes of the line so far.
  size_t size() const { return bytes_.size() + held_ - line_start_; }
  // Cuts the line back to its first `size` bytes.
  void Truncate(size_t size) {
    const size_t end = line_start_ + size;
    if (end >= bytes_.size()) {
      held_ = end - bytes_.size();
    } else {
      bytes_.resize(end);
      held_ = 0;
    }
  }
  void EndLine() {
    if (line_ends_) {
      Ascii("\r\n", 2);
      line_start_ = bytes_.size() + held_;
      // Lines of a long source line are not all kept for the end.
      if (bytes_.size() - lines_start_ >= kLinesAtOnce) TellLineEnd();
    } else {
      TellLineEnd();
    }
  }
  // Ends the finding: the lines still held go out (told to out_ unless it
  // need not be, FindingLines::QuietEnd).
  void Finish() {
    if (line_ends_ && line_start_ != lines_start_) {
      Spill();
      if (!out_.QuietEnd()) TellLineEnd();
    }
  }
  Platform& platform() { return platform_; }

 private:
  // Room for the lines of the list (a source part takes at most 14 + 2 x 81
  // + 2 bytes) and most rows of the CSV.
  static constexpr size_t kRoom = 512;
  // With line ends, the lines' bytes told at once at most (about).
  static constexpr size_t kLinesAtOnce = size_t{64} * 1024;

  // Moves the bytes held to the lines' bytes.
  void Spill() {
    if (held_ != 0) {
      bytes_.append(room_, held_);
      held_ = 0;
    }
  }
  void TellLineEnd() {
    Spill();
    out_.LineEnd();
    line_start_ = bytes_.size();  // LineEnd may have taken the lines out
    lines_start_ = line_start_;
  }
  // EncodeAt for a text whose first k units are at d already.
  [[gnu::noinline]] char* EncodeKept(StrView text, char* d, size_t k,
                                     EncodedTexts::KeptText& kept) {
    if (kept.known && SameText(text, kept.text)) {
      return CopyBytes(d, kept.bytes);
    }
    k += codec_->EncodeTo(text.substr(k), d + k);
    kept.known = false;  // until both are kept
    kept.text.assign(text.data(), text.size());
    kept.bytes.assign(d, k);
    kept.known = true;
    return d + k;
  }
  [[gnu::noinline]] void TextSlowly(StrView text) {
    Spill();
    if (codec_ != nullptr && text.size() <= kRoom / 2) {
      held_ = codec_->EncodeTo(text, room_);
    } else {
      platform_.AppendAnsi(text, &bytes_);
    }
  }
  [[gnu::noinline]] void AppendSlowly(const char* bytes, size_t n) {
    Spill();
    if (n <= kRoom) {
      std::memcpy(room_, bytes, n);
      held_ = n;
    } else {
      bytes_.append(bytes, n);
    }
  }

  Platform& platform_;
  const AnsiCodec* codec_;
  EncodedTexts* encoded_;
  const FixedTexts* texts_;  // when there are no encoded ones
  const bool ascii_itself_;  // the codec's ASCII is the bytes of its values
  FindingLines& out_;
  std::string& bytes_;
  const bool line_ends_;
  size_t line_start_;   // where the line begins
  size_t lines_start_;  // where the lines not told to out_ begin
  size_t held_ = 0;     // bytes in room_, the last ones
  char room_[kRoom];
};

void AppendDetail(LineBuilder& b, const FindingParts& p) {
  if (p.prefix == 0) {
    b.Text(p.whole);
    return;
  }
  b.Fixed(p.prefix);
  if (p.suffix != 0) {
    b.Text(p.name);
    b.Fixed(p.suffix);
  }
}

// The path shown (AppendPath), after kWhereIndent spaces when `indented`.
[[gnu::always_inline]] inline void AppendPath(Context& ctx, LineBuilder& b,
                                              const Finding& f,
                                              bool indented = false) {
  const bool fixed_log = IsOn(ctx.host.ExtOption(kExtFixedLog));
  if (EncodedTexts* encoded = b.encoded()) {
    const auto shown = [&] {
      return fixed_log ? FixedLogPath(ctx, f.source_file) : Str(f.source_file);
    };
    const Str& folder = ctx.state.session.project_folder;
    b.Bytes(indented ? encoded->PathLine(ctx.platform, fixed_log, folder,
                                         f.source_file, shown)
                     : encoded->Path(ctx.platform, fixed_log, folder,
                                     f.source_file, shown));
    return;
  }
  if (indented) b.Spaces(kWhereIndent);
  if (fixed_log) {
    b.Text(FixedLogPath(ctx, f.source_file));
  } else {
    b.Text(f.source_file);
  }
}

constexpr char kSourceIndentBytes[] = "            > ";  // the same in bytes
constexpr size_t kIndentLength = sizeof(kSourceIndentBytes) - 1;

// The character at i of a part: the indent, then `window`.
char16_t PartAt(StrView window, size_t i) {
  return i < kIndentLength ? kSourceIndent[i] : window[i - kIndentLength];
}

// The cut of a part whose longest prefix of at most 77 bytes has `best`
// characters: after the last space in the upper half of that prefix, else
// after the prefix. Counts characters, the indent's included.
size_t CutAfterSpace(StrView window, size_t best) {
  // 1-based positions p with best/2 < p <= best hold index p - 1.
  for (size_t p = best; p > best / 2; --p) {
    if (PartAt(window, p - 1) == u' ') return p;
  }
  return best;
}

// The cut of an over-long part (the indent and then `window`), its widths
// asked character by character.
size_t CutPosition(Platform& platform, StrView window) {
  const size_t n = kIndentLength + window.size();
  size_t best = 0;
  int bytes = 0;
  while (best < n && best < static_cast<size_t>(kWrapPrefix)) {
    int w = platform.AnsiWidth(PartAt(window, best));
    if (bytes + w > kWrapPrefix) break;
    bytes += w;
    ++best;
  }
  return CutAfterSpace(window, best);
}

// CutAfterSpace(window, kWrapPrefix) for a window of at least kHead
// characters (a part cut after its first 63 characters of one byte): the
// last space of window[24, 62] (positions 39 to 77), eight characters at a
// time from the end.
size_t CutAfterSpaceInHead(StrView window) {
  constexpr size_t kFirst = kWrapPrefix / 2 - kIndentLength;  // 24
  constexpr size_t kEnd = kWrapPrefix - kIndentLength;        // 63
  static_assert(kEnd - kFirst >= 8, "a block of eight fits");
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi16(u' ');
  for (size_t end = kEnd;; end -= 8) {
    // The last block overlaps the one after it, which has no space.
    const size_t start = end >= kFirst + 8 ? end - 8 : kFirst;
    const __m128i units = _mm_loadu_si128(
        reinterpret_cast<const __m128i*>(window.data() + start));
    const unsigned bits =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(units, space)));
    if (bits != 0) {
      // Two bits a unit: the highest set bit is in the last space's pair.
      const size_t last =
          start + (31 - static_cast<size_t>(__builtin_clz(bits))) / 2;
      return last + 1 + kIndentLength;
    }
    if (start == kFirst) return kWrapPrefix;
  }
#else
  return CutAfterSpace(window, kWrapPrefix);
#endif
}

constexpr size_t kWindow = kWrapLimit + 1;
constexpr size_t kHead = kWrapPrefix - kIndentLength;  // 63 characters

// The parts from `pos` on, put together piece by piece.
void WriteWrappedSourceFrom(LineBuilder& b, StrView source_text, size_t pos) {
  for (;;) {
    const StrView window = source_text.substr(pos, kWindow);
    const size_t chars = kIndentLength + window.size();
    const size_t start = b.size();
    b.Ascii(kSourceIndentBytes, kIndentLength);
    const size_t text_start = b.size();
    if (chars <= static_cast<size_t>(kWrapLimit)) {
      b.Text(window);
      if (chars * 2 <= static_cast<size_t>(kWrapLimit) ||
          b.size() - start <= static_cast<size_t>(kWrapLimit)) {
        b.EndLine();
        return;
      }
      b.Truncate(text_start);
    }
    // The cut lies past the indent: 77 bytes hold at least 45 characters,
    // and the cut is after the upper half of them. When the window's first
    // 63 characters take one byte each (most lines of code), the longest
    // prefix of at most 77 bytes is the indent and those 63, and their
    // bytes are in the line already.
    size_t k;  // characters of the window kept in this part
    const StrView head = window.substr(0, kHead);
    b.Text(head);
    if (head.size() == kHead && b.size() - text_start == kHead) {
      k = CutAfterSpaceInHead(window) - kIndentLength;
      b.Truncate(text_start + k);
    } else {
      b.Truncate(text_start);
      k = CutPosition(b.platform(), window) - kIndentLength;
      b.Text(window.substr(0, k));
    }
    b.Fixed(kTextWrapMark);
    b.EndLine();
    pos += k;
  }
}

// Writes the source line "> text", wrapped into parts of at most 80 bytes,
// each cut part ending in the wrap mark ("⇔", "<>" in English). A part is cut
// from at most the next 81 characters (more than 80 bytes either way), so that
// time and memory stay linear in the line's length. A part of at most 80
// characters is encoded at once and kept when its bytes fit (always when it
// has at most 40 characters: a character takes one or two bytes).
void WriteWrappedSource(LineBuilder& b, StrView source_text) {
  size_t pos = 0;
  if (b.writes_straight() && b.EncodesAsciiAsItself()) {
    // The parts whose characters in question all take one byte (most lines
    // of code) written at one cursor each, the indent copied and the window
    // narrowed at once: a part that is the rest of the line when its
    // characters are all ASCII, else a cut part when the window's first
    // kHead characters are (as below). Any other part, and the rest of the
    // line after it, piece by piece.
    const std::string& mark = (*b.encoded())[kTextWrapMark];
    for (;;) {
      const StrView window = source_text.substr(pos, kWindow);
      const size_t chars = kIndentLength + window.size();
      char* const part =
          b.Cursor(kIndentLength + 2 * window.size() + mark.size() + 2);
      if (part == nullptr) break;
      std::memcpy(part, kSourceIndentBytes, kIndentLength);
      char* const text = part + kIndentLength;
      if (chars <= static_cast<size_t>(kWrapLimit)) {
        if (NarrowAscii(window, text) != window.size()) break;
        char* d = text + window.size();
        *d++ = '\r';
        *d++ = '\n';
        b.EndLinesAt(d);
        return;
      }
      // A cut part keeps at most its first kHead characters.
      if (NarrowAscii(window.substr(0, kHead), text) < kHead) break;
      const size_t k = CutAfterSpaceInHead(window) - kIndentLength;
      char* d = text + k;
      d = CopyBytes(d, mark);
      *d++ = '\r';
      *d++ = '\n';
      b.EndLinesAt(d);
      pos += k;
    }
  }
  WriteWrappedSourceFrom(b, source_text, pos);
}

void WriteCsvLine(Context& ctx, LineBuilder& b, const FindingParts& p,
                  const Finding& f) {
  b.Fixed(p.label);
  b.Ascii(',');
  AppendDetail(b, p);
  b.Ascii(',');
  AppendPath(ctx, b, f);
  b.Ascii(',');
  if (f.line != -1) b.Number(f.line);
  if (!p.procedure.empty()) {
    b.Fixed(kTextCsvProcedure);
    b.Text(p.procedure);
  } else if (!p.object.empty()) {
    b.Fixed(kTextCsvObject);
    b.Text(p.object);
  } else {
    b.Ascii(",,", 2);
  }
  b.Ascii(",,,,", 4);
  b.Text(f.source_text);
  b.EndLine();
}

// The list's lines of a finding as the rest of WriteListLines puts them
// together piece by piece, the first two (the label, the detail; the path,
// the line, the procedure or object part) written at one cursor: the kept
// bytes copied, the names encoded straight, each line's CR LF after it.
// A source line that is one part of one byte a character goes the same
// way, any other through WriteWrappedSource. False, with nothing written,
// when the builder does not write straight or the lines could take more
// than its room.
[[gnu::always_inline]] inline bool WriteListLinesAtOnce(Context& ctx,
                                                        LineBuilder& b,
                                                        const FindingParts& p,
                                                        const Finding& f) {
  if (!b.writes_straight()) return false;
  EncodedTexts& encoded = *b.encoded();
  const std::string& head = encoded.LineHead(p.label, p.prefix);
  // The detail after its fixed start: the whole message, or the name and
  // the fixed end.
  StrView name;
  const std::string* suffix = nullptr;
  if (p.prefix == 0) {
    name = p.whole;
  } else if (p.suffix != 0) {
    name = p.name;
    suffix = &encoded[p.suffix];
  }
  const bool fixed_log = IsOn(ctx.host.ExtOption(kExtFixedLog));
  const auto shown = [&] {
    return fixed_log ? FixedLogPath(ctx, f.source_file) : Str(f.source_file);
  };
  const std::string& path_line =
      encoded.PathLine(ctx.platform, fixed_log,
                       ctx.state.session.project_folder, f.source_file, shown);
  // The procedure part, or the object part.
  StrView framed = p.procedure;
  int frame = kTextListProcedure;
  if (framed.empty() && !p.object.empty()) {
    framed = p.object;
    frame = kTextListObject;
  }
  const std::string& opening = encoded[frame];
  constexpr size_t kNumberMost = 13;  // "(", a sign, ten digits and ")"
  // A source line of up to kShortSource characters is one part when they
  // all take one byte (most lines of code): written here too when they do.
  constexpr size_t kShortSource = kWrapLimit - kIndentLength;
  const StrView source = f.source_text;
  const bool short_source = !source.empty() && source.size() <= kShortSource;
  const size_t most =
      head.size() + 2 * name.size() + (suffix != nullptr ? suffix->size() : 0) +
      2 + path_line.size() + kNumberMost + opening.size() + 2 * framed.size() +
      2 + 2 + (short_source ? kIndentLength + 2 * source.size() + 2 : 0);
  char* d = b.Cursor(most);
  if (d == nullptr) return false;
  d = CopyBytes(d, head);
  d = b.EncodeAt(name, d, EncodedTexts::kKeptDetail);
  if (suffix != nullptr) {
    d = CopyBytes(d, *suffix);
  }
  *d++ = '\r';
  *d++ = '\n';
  d = CopyBytes(d, path_line);
  if (f.line != -1) {
    *d++ = '(';
    d = std::to_chars(d, d + kNumberMost - 2, f.line).ptr;
    *d++ = ')';
  }
  if (!framed.empty()) {
    d = CopyBytes(d, opening);
    d = b.EncodeAt(framed, d, EncodedTexts::kKeptFramed);
    *d++ = ' ';
    *d++ = ']';
  }
  *d++ = '\r';
  *d++ = '\n';
  if (short_source) {
    char* const part = d;
    std::memcpy(part, kSourceIndentBytes, kIndentLength);
    char* const text = part + kIndentLength;
    if (b.EncodesAsciiAsItself() &&
        NarrowAscii(source, text) == source.size()) {
      d = text + source.size();
      *d++ = '\r';
      *d++ = '\n';
      b.EndLinesAt(d);
      return true;
    }
  }
  b.EndLinesAt(d);
  if (!source.empty()) WriteWrappedSource(b, source);
  return true;
}

// WriteListLines when the lines are not written at once: piece by piece.
[[gnu::noinline]] void WriteListLinesByPieces(Context& ctx, LineBuilder& b,
                                              const FindingParts& p,
                                              const Finding& f) {
  // The label padded with spaces to kLabelWidth bytes.
  if (EncodedTexts* encoded = b.encoded()) {
    // The label, the colon and the detail's fixed start in one piece.
    b.Bytes(encoded->LineHead(p.label, p.prefix));
    if (p.prefix == 0) {
      b.Text(p.whole);
    } else if (p.suffix != 0) {
      b.Text(p.name);
      b.Fixed(p.suffix);
    }
  } else {
    const size_t label_start = b.size();
    b.Fixed(p.label);
    const size_t width = b.size() - label_start;
    if (width < static_cast<size_t>(kLabelWidth)) {
      b.Spaces(kLabelWidth - width);
    }
    b.Ascii(':');
    AppendDetail(b, p);
  }
  b.EndLine();

  AppendPath(ctx, b, f, /*indented=*/true);
  if (f.line != -1) b.Number(f.line, '(', ')');
  if (!p.procedure.empty()) {
    // Through the codec a name is encoded as fast as the kept bytes of the
    // last one are compared with it.
    EncodedTexts* encoded = b.encoded();
    if (encoded != nullptr && !b.has_codec()) {
      b.Bytes(encoded->ListProcedure(b.platform(), p.procedure));
    } else {
      b.Fixed(kTextListProcedure);
      b.Text(p.procedure);
      b.Ascii(" ]", 2);
    }
  } else if (!p.object.empty()) {
    b.Fixed(kTextListObject);
    b.Text(p.object);
    b.Ascii(" ]", 2);
  }
  b.EndLine();
  if (!f.source_text.empty()) {
    WriteWrappedSource(b, f.source_text);
  }
}

}  // namespace

namespace {

// NotifyFinding for a run with a listener. Kept out of line, so that a run
// without one (the window, the plain command line) pays only the test.
[[gnu::noinline]] void TellListener(Context& ctx, const Finding& f,
                                    FindingListener* listener) {
  // One record per thread, filled in again for each finding, so that its
  // texts keep their room; the label and the detail as DescribeFinding
  // gives them, from the fixed texts looked up once.
  thread_local FindingRecord r;
  const CheckSession& session = ctx.state.session;
  const FindingParts p = PartsOf(f);
  const FixedTexts& texts = FixedTexts::Of(ctx.state.language);
  r.type = FindingRecord::Type::kFinding;
  r.project.assign(session.project_path);
  r.project_folder.assign(session.project_folder);
  r.member.assign(f.source_file);
  r.kind = f.kind;
  r.line = f.line;
  r.physical_line = f.physical_line;
  r.procedure.assign(f.procedure_name);
  r.source_text.assign(f.source_text.data(), f.source_text.size());
  r.word.assign(f.word);
  r.label.assign(texts[p.label]);
  if (p.prefix == 0) {
    r.detail.assign(p.whole);
  } else {
    r.detail.assign(texts[p.prefix]);
    if (p.suffix != 0) {
      r.detail.append(p.name);
      r.detail.append(texts[p.suffix]);
    }
  }
  r.message = 0;
  r.baseline_state = FindingRecord::BaselineState::kNone;
  listener->OnRecord(r);
  // A line of megabytes is not kept for the findings after it.
  if (r.source_text.capacity() > kKeptSourceRoom) r.source_text = Str();
}

[[gnu::always_inline]] inline void WriteListLines(Context& ctx, LineBuilder& b,
                                                  const FindingParts& p,
                                                  const Finding& f) {
  if (!WriteListLinesAtOnce(ctx, b, p, f)) WriteListLinesByPieces(ctx, b, p, f);
}

}  // namespace

void NotifyFinding(Context& ctx, const Finding& f) {
  FindingListener* listener = ctx.state.finding_listener;
  if (listener != nullptr) TellListener(ctx, f, listener);
}

void FormatFinding(Context& ctx, const Finding& finding, FindingLines& out) {
  const FindingParts parts = PartsOf(finding);
  LineBuilder b(ctx, out);
  if (ctx.state.csv_output) {
    WriteCsvLine(ctx, b, parts, finding);
  } else {
    WriteListLines(ctx, b, parts, finding);
  }
  b.Finish();
}

void OutputCheckError(Context& ctx, ResultFile& out, const Finding& finding) {
  // The lines are put together in the file's buffer: in the writer's own
  // with their CR LF, told to it at the finding's end (or after 64 KB of a
  // long source line's parts) unless it would only take them in, else one
  // by one.
  struct ToFile : FindingLines {
    // The buffer is asked for first: the rest is known after it.
    explicit ToFile(ResultFile& f) : ToFile(f, f.LineBuffer()) {}
    ToFile(ResultFile& f, std::string& buffer)
        : FindingLines(buffer, f.TakesLineEnds(), f.QuietLinesBelow()),
          file(f) {}
    void LineEnd() override {
      if (line_ends()) {
        file.EndLines();
      } else {
        file.EndLine();
      }
    }
    ResultFile& file;
  } to_file(out);
  try {
    FormatFinding(ctx, finding, to_file);
  } catch (...) {
    out.AbandonLine();  // no part of a line before a failure record
    throw;
  }
  NotifyFinding(ctx, finding);
}

}  // namespace zk
