// Table-driven conversion between Unicode and a single- or double-byte ANSI
// code page (932 on the target systems; on Linux another one of
// kSourceCodePages when the program is told so). Both platforms build one
// AnsiCodec from their own system converter and then decode and encode
// through the same tables, so a source file gives the same characters on
// Linux and on Windows, and decoding costs a table look-up per byte.
//
// Decoding rules (as Windows decodes a double-byte code page):
// - a single byte that stands for a character gives that character;
// - a lead byte and the byte after it give their character when the pair is
//   defined;
// - any other byte (one that cannot start a character, a lead byte whose next
//   byte cannot complete it, a lead byte at the end) gives U+FFFD, and
//   decoding goes on with the NEXT byte, so no following character is lost.
// Encoding: each UTF-16 unit that decoding can produce gives its bytes (the
// code page's preferred sequence when several decode to it); every other
// unit, lone surrogates included, gives "?".
#ifndef ZENKARO_PLATFORM_ANSI_CODEC_H_
#define ZENKARO_PLATFORM_ANSI_CODEC_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "text/text.h"

namespace zk {

// What a platform's converter answers while the tables are built.
class AnsiCodecSource {
 public:
  virtual ~AnsiCodecSource() = default;
  // True when b starts a two-byte character.
  virtual bool IsLeadByte(unsigned char b) = 0;
  // Decodes exactly one character from the n bytes (1 or 2). Returns false
  // when the bytes are not one defined character.
  virtual bool DecodeOne(const char* bytes, size_t n, char16_t* c) = 0;
  // Decodes the pairs of the lead byte `lead` and each trail byte t:
  // defined[t] and chars[t] are what DecodeOne of the pair answers. This
  // one asks DecodeOne 256 times; a source may answer faster.
  virtual void DecodePairs(unsigned char lead, char16_t chars[256],
                           bool defined[256]);
  // The code page's own bytes for c, without any best-fit substitute.
  // Returns false when it has none. Asked only for characters that more
  // than one byte sequence decodes to.
  virtual bool EncodeOne(char16_t c, std::string* bytes) = 0;
};

class AnsiCodec {
 public:
  // Builds the tables by asking source about every byte and byte pair
  // (a few ten thousand questions; do it once per process).
  explicit AnsiCodec(AnsiCodecSource& source);

  // Replaces *out with the characters of bytes[0..n). Reuses out's storage.
  void Decode(const char* bytes, size_t n, Str* out) const;
  // Writes the characters of bytes[0..n) to out, which has room for n
  // characters (never more come out). Returns how many were written.
  size_t DecodeTo(const char* bytes, size_t n, char16_t* out) const;
  // The same for the start of a longer text: stops before a last byte that
  // starts a two-byte character (the bytes that follow may complete it) and
  // sets *used to the bytes decoded. Decoding the rest after them gives what
  // one DecodeTo of the whole gives.
  size_t DecodeStartTo(const char* bytes, size_t n, char16_t* out,
                       size_t* used) const;
  // Appends the bytes of text to *out.
  void EncodeAppend(StrView text, std::string* out) const;
  // Writes the bytes of text to out, which has room for two bytes a
  // character. Returns how many were written.
  size_t EncodeTo(StrView text, char* out) const;
  // Bytes that c takes when encoded (1 or 2; 1 for "?").
  int Width(char16_t c) const { return encode_[c] > 0xFF ? 2 : 1; }
  // Whether the byte 0x20 always stands for the space U+0020: it is no lead
  // byte and completes no lead byte, so that the 0x20 bytes at the ends of a
  // line are its spaces there and can be left out before it is decoded
  // (where a lead byte precedes them, it gives U+FFFD either way).
  bool spaces_stand_alone() const { return spaces_stand_alone_; }
  // Whether no byte but 0x20 and no pair decodes to U+0020: with
  // spaces_stand_alone(), a line whose 0x20 bytes at the ends were left out
  // decodes to a text with no space at either end.
  bool space_only_from_0x20() const { return space_only_from_0x20_; }
  // Whether the quote U+0022 and the apostrophe U+0027 come from no bytes
  // but 0x22 and 0x27 (no other byte and no pair decodes to them), so that
  // a line without those bytes holds neither character.
  bool quotes_only_from_their_bytes() const { return quotes_alone_; }

 private:
  // single_ entry of a lead byte; never a decoded character.
  static constexpr char16_t kLead = 0xFFFF;
  // pair_ entry of an undefined pair; never a decoded character.
  static constexpr char16_t kNoPair = 0xFFFF;

  // DecodeTo (kStart false) and DecodeStartTo (true).
  template <bool kStart>
  size_t DecodeBytes(const char* bytes, size_t n, char16_t* out,
                     size_t* used) const;
  void BuildDecodeTables(AnsiCodecSource& source);
  void BuildEncodeTable(AnsiCodecSource& source);

  char16_t single_[256];
  // Every byte below 0x80 stands for the character of the same value (as in
  // code page 932): runs of such bytes are widened without the tables.
  bool ascii_identity_ = false;
  bool spaces_stand_alone_ = false;    // see spaces_stand_alone()
  bool space_only_from_0x20_ = false;  // see space_only_from_0x20()
  bool quotes_alone_ = false;          // see quotes_only_from_their_bytes()
  std::vector<char16_t> pair_;         // indexed by lead * 256 + trail
  std::vector<uint16_t> encode_;  // bytes: < 0x100 one byte, else lead/trail
};

// The codec of a code page, built on the first call for that code page by
// make_source (which returns null when the system cannot convert it) and
// kept for the rest of the process. Returns null when make_source did. Safe
// to call from several threads.
const AnsiCodec* CachedCodePageCodec(
    int codepage, std::unique_ptr<AnsiCodecSource> (*make_source)(int));

}  // namespace zk

#endif  // ZENKARO_PLATFORM_ANSI_CODEC_H_
