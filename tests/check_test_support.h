// A fixture for the per-procedure and designer checks: scans one member held
// in a memory platform and returns its findings as comma-separated rows
// (label,detail,path,line,関数|ｵﾌﾞｼﾞｪｸﾄ,name,,,,source), one per finding, as
// UTF-8. Also gives a bare FileScan for calling a check routine directly.
#ifndef ZENKARO_TESTS_CHECK_TEST_SUPPORT_H_
#define ZENKARO_TESTS_CHECK_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis/file_scan.h"
#include "analysis/module_scanner.h"
#include "model/tables.h"
#include "run/finding.h"
#include "run/project_reader.h"
#include "support/fake_host.h"
#include "support/memory_platform.h"

namespace zk {

using Lines = std::vector<std::string>;
using Rows = std::vector<std::string>;

class CheckTest : public ::testing::Test {
 protected:
  CheckTest() : host_(state_), ctx_{platform_, host_, state_} {
    FillBuiltInTables(&state_.tables);
    state_.settings.switches.fill(true);
    state_.settings.compare_mode = 1;
    state_.csv_output = true;
    state_.session.project_folder = u"C:\\p\\";
    platform_.AddFolder(u"C:\\p");
    platform_.SetCurrentFolder(u"C:\\p");
  }

  // Scans `lines` as a member of the given kind and returns the rows written.
  Rows Scan(const Lines& lines, int kind = kModule,
            const Str& name = u"Module1.bas") {
    platform_.AddFile(name, lines);
    state_.session.current_source_file = name;
    {
      ResultFile out(
          platform_.OpenTextWrite(u"C:\\p\\App.CSV", WriteMode::kReplace),
          u"C:\\p\\App.CSV");
      ResultFileSink sink(ctx_, out);
      count_ = CheckSourceFile(ctx_, kind, sink);
    }
    return platform_.Utf8Lines(u"C:\\p\\App.CSV");
  }

  // Scans a module made of "Option Explicit" and the given lines, so that
  // line n of `body` is reported as line n + 1.
  Rows ScanBody(const Lines& body, int kind = kModule,
                const Str& name = u"Module1.bas") {
    Lines lines = {"Option Explicit"};
    lines.insert(lines.end(), body.begin(), body.end());
    return Scan(lines, kind, name);
  }

  void OnlySwitches(std::initializer_list<int> kinds) {
    state_.settings.switches.fill(false);
    for (int k : kinds) state_.settings.switches[k] = true;
  }

  // A FileScan writing to C:\p\Direct.CSV, for calling a check directly;
  // Rows of what it wrote once DirectRows() is called.
  FileScan& Direct(int kind) {
    direct_.reset();
    direct_out_ = std::make_unique<ResultFile>(
        platform_.OpenTextWrite(u"C:\\p\\Direct.CSV", WriteMode::kReplace),
        u"C:\\p\\Direct.CSV");
    direct_sink_ = std::make_unique<ResultFileSink>(ctx_, *direct_out_);
    direct_ = std::make_unique<FileScan>(ctx_, *direct_sink_, kind);
    state_.session.current_source_file = u"Form1.frm";
    return *direct_;
  }
  Rows DirectRows() {
    direct_out_->Close();
    return platform_.Utf8Lines(u"C:\\p\\Direct.CSV");
  }

  // The member `file` scanned by calls of the checks themselves, its rows
  // written to C:\p\x.CSV and not read; the scan ends (with what a
  // member's scan does at its end) where it goes out of scope.
  struct MemberScan {
    MemberScan(CheckTest& test, const Str& file, int kind = kModule)
        : out(test.OpenScratch(file)),
          sink(test.ctx_, out),
          s(test.ctx_, sink, kind) {}
    ResultFile out;
    ResultFileSink sink;
    FileScan s;
  };
  ResultFile OpenScratch(const Str& file) {
    state_.session.current_source_file = file;
    return ResultFile(
        platform_.OpenTextWrite(u"C:\\p\\x.CSV", WriteMode::kReplace),
        u"C:\\p\\x.CSV");
  }

  AppState state_;
  MemoryPlatform platform_;
  FakeHost host_;
  Context ctx_;
  int count_ = 0;
  std::unique_ptr<ResultFile> direct_out_;
  std::unique_ptr<ResultFileSink> direct_sink_;
  std::unique_ptr<FileScan> direct_;
};

// The start of a form's file: its designer section with the given control
// blocks (each "Begin VB.<type> <name>" ... "End") and its header attributes.
inline Lines FormFile(const Lines& designer, const Lines& code) {
  Lines lines = {"VERSION 5.00", "Begin VB.Form Form1",
                 "   Caption         =   \"Form1\"",
                 "   ClipControls    =   0   'False"};
  lines.insert(lines.end(), designer.begin(), designer.end());
  Lines tail = {"End",
                "Attribute VB_Name = \"Form1\"",
                "Attribute VB_GlobalNameSpace = False",
                "Attribute VB_Creatable = False",
                "Attribute VB_PredeclaredId = True",
                "Attribute VB_Exposed = False",
                "Option Explicit"};
  lines.insert(lines.end(), tail.begin(), tail.end());
  lines.insert(lines.end(), code.begin(), code.end());
  return lines;
}

// The comma-separated row a finding of kinds 1 to 12 is expected to give for
// the member Module1.bas (or `file`); line -1 leaves the line field empty.
inline std::string Row(int kind, int line, const std::string& proc,
                       const std::string& source, const std::string& word = "",
                       const std::string& file = "Module1.bas") {
  std::string label, detail;
  switch (kind) {
    case 1:
      label = "暗黙Public";
      detail = "関数ｽｺｰﾌﾟ(Private/Public等)が明記されていません(Publicです).";
      break;
    case 2:
      label = "暗黙Variant";
      detail = "引数の型が明記されていません(Variantです).";
      break;
    case 3:
      label = "未使用変数";
      detail = "関数のﾛｰｶﾙ変数 " + word + " は未使用です.";
      break;
    case 4:
      label = "暗黙ByRef";
      detail = "引数がByRef宣言です.ByVal(値渡し)が可能か検討してください.";
      break;
    case 5:
      label = "$付き関数";
      detail = "String型関数 " + word + "$ の利用を検討してください.";
      break;
    case 6:
      label = "既定ﾌﾟﾛﾊﾟﾃｨ";
      detail = "既定ﾌﾟﾛﾊﾟﾃｨ " + word + " の省略を検討してください.";
      break;
    case 7:
      label = "中身無関数";
      detail = "関数 " + proc + " は 中身がありません.";
      break;
    case 8:
      label = "ClipControl";
      detail = "ﾌﾟﾛﾊﾟﾃｨ ClipControls にFalse設定が可能か検討してください.";
      break;
    case 9:
      label = "Publicｽｺｰﾌﾟ";
      detail = "ﾌｫｰﾑ内にPublicがあります.ｽｺｰﾌﾟを検討してください.";
      break;
    case 10:
      label = "ﾕｰｻﾞｰ定義";
      detail = word;
      break;
    case 11:
      label = "OnError処理";
      detail = "関数 " + proc + " は OnError処理がありません.";
      break;
    case 12:
      label = "未使用" + word;
      detail =
          "関数 " + proc + " は未使用" + word + "ﾌﾟﾛｼｰｼﾞｬの可能性があります.";
      break;
  }
  std::string who = !proc.empty() ? "関数," + proc
                    : kind == 8   ? "ｵﾌﾞｼﾞｪｸﾄ," + word
                                  : ",";
  return label + "," + detail + "," + file + "," +
         (line < 0 ? "" : std::to_string(line)) + "," + who + ",,,," + source;
}

// Pieces that random lines of the word tests are made of: letters, a
// Japanese and a half-width character, the boundary characters around a
// word, the quote, a tab, "@" (a type suffix next to letters) and, last, the
// placeholder's word that masked literals hold.
inline const std::vector<Str>& WordTestPieces() {
  static const std::vector<Str> pieces = {u"a",    u"b",
                                          u"ab",   u"表",
                                          u"ｿ",    u"_",
                                          u"1",    u" ",
                                          u"(",    u")",
                                          u".",    u"-",
                                          u"#",    u",",
                                          u";",    u"$",
                                          u"&",    u"@",
                                          u"!",    u"%",
                                          u"\"",   u"\t",
                                          u"=",    u"+",
                                          u"\"\"", u"ZENKARO_DUMMY"};
  return pieces;
}

}  // namespace zk

#endif  // ZENKARO_TESTS_CHECK_TEST_SUPPORT_H_
