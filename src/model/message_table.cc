/*
 * Keeps the program's texts in one constant table and looks them up by id and language. A lookup
 * walks the table from the top, copies the matching literal into a new string and gives an empty
 * string when no row has the id. Texts with marks go through the same lookup first and then have
 * "%1" and "%2" filled in on that copy, so the table itself never changes. Nothing is kept between
 * calls, and they may come in any order.
 */
#include "model/message_table.h"

namespace zk {

namespace {

// One row of the table. Both texts of a row carry the same marks, since the caller passes the same
// values whichever language is chosen. A further language would need a field here and a branch in
// LocalText.
struct TextEntry {
  int id;
  const char16_t* japanese;
  const char16_t* english;
};

// 104 and 106 are not used; 103 is kept for the numbering but shown nowhere.
constexpr TextEntry kTexts[] = {
    {100, u"VBﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(VBP/VBG)を絶対ﾊﾟｽ名で指定してください.",
     u"Give the VB project file (VBP/VBG) as an absolute path."},
    {101, u"指定されたVBﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(VBP)の内容が不正です",
     u"The contents of the VB project file (VBP) are not valid."},
    {102, u"ﾌﾟﾛｼﾞｪｸﾄのﾌｫﾙﾀﾞへｶﾚﾝﾄﾌｫﾙﾀﾞを移せません.",
     u"Cannot change the current folder to the project's folder."},
    {103, u"VBﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(VBP/VBG)ｵｰﾌﾟﾝｴﾗｰ",
     u"Cannot open the VB project file (VBP/VBG)."},
    {105, u"ERRﾌｧｲﾙｵｰﾌﾟﾝｴﾗｰ(ﾁｪｯｸ結果ﾌｧｲﾙをﾌﾟﾛｼﾞｪｸﾄﾌｫﾙﾀﾞへ生成できません)",
     u"Cannot open the result file (it cannot be created in the project "
     u"folder)."},
    {107, u"ｿｰｽﾌｧｲﾙｵｰﾌﾟﾝｴﾗｰ. ﾌｧｲﾙ名 = %1",
     u"Cannot open a source file. File name = %1"},
    {108,
     u"ｿｰｽﾌｧｲﾙ解析中,致命的なｴﾗｰが発生しました."
     u"\n出力ﾌｧｲﾙ最終行に異常発生箇所を\n"
     u"出力します.直接の原因は次の理由です.\n%1",
     u"A fatal error occurred while analysing a source file.\n"
     u"The last lines of the result file show where it happened.\n"
     u"The direct cause:\n%1"},
    {109, u"ZENKARO.INIが見つかりません。または内容が不正です.",
     u"ZENKARO.INI was not found, or its contents are not valid."},
    {110, u"予期せぬエラーが発生しました.", u"An unexpected error occurred."},

    {kTextUnknownOption, u"不明なオプション '%1'", u"unknown option '%1'"},
    {kTextTryHelp, u"'zenkaro --help' で使い方を表示します.",
     u"Try 'zenkaro --help'."},
    {kTextInvalidWord, u"不正なオプション語 '%1'", u"invalid option word '%1'"},
    {kTextAllowedWords,
     u"使えるのは /O /P /A /U /B /M /D /F /C /I /W /E /N /G /S /H /L に 0, 1 "
     u"または 2 を付けたもの, /K0, /K1 フォルダ, /!, /~CSV, /~PLUS, "
     u"/~SILENT, /~INI です.",
     u"allowed are /O /P /A /U /B /M /D /F /C /I /W /E /N /G /S /H /L "
     u"followed by 0, 1 or 2, /K0, /K1 FOLDER, /!, /~CSV, /~PLUS, /~SILENT "
     u"and /~INI."},
    {kTextFixedLogNeedsFolder,
     u"'%1' の後には固定ログのフォルダ (存在するフォルダ) が必要です.",
     u"'%1' needs the fixed log's folder (an existing folder) after it."},
    {kTextProjectNotFound, u"%1: プロジェクトファイルが見つかりません",
     u"%1: project file not found"},
    {kTextNotAProject,
     u"%1: プロジェクトファイル (.vbp) でもグループファイル (.vbg) "
     u"でもありません",
     u"%1: not a project file (.vbp) or group file (.vbg)"},
    {kTextNoProjectInFolder,
     u"%1: フォルダ内にプロジェクトファイル (.vbp) がありません",
     u"%1: no project file (.vbp) in the folder"},
    {kTextNoProject, u"プロジェクトが指定されていません", u"no project given"},
    {kTextMissingValue, u"オプション '%1' には値が必要です",
     u"option '%1' needs a value"},
    {kTextBadJobs, u"--jobs の値 '%1' が不正です (1 以上の整数)",
     u"invalid value '%1' for --jobs (a whole number from 1)"},
    {kTextBadFormat, u"--format の値 '%1' が不正です (gnu, github, sarif)",
     u"invalid value '%1' for --format (gnu, github or sarif)"},
    {kTextFormatWithList,
     u"関数リスト (/L1) には --format / --output は使えません",
     u"--format and --output do not apply to the function list (/L1)"},
    {kTextConfigNotFound, u"%1: 設定ファイルが見つかりません",
     u"%1: settings file not found"},
    {kTextIncompleteFile, u"%1: 結果ファイルは途中までです",
     u"%1: the result file is incomplete"},
    {kTextStopped, u"中断しました", u"stopped"},
    {kTextOutputNotWritten, u"%1: 書き込めません", u"%1: cannot be written"},
    {kTextSettingsNotSaved, u"%1: 設定ファイルを保存できません",
     u"%1: the settings file could not be saved"},
    {kTextAnalysisFailed, u"ソース解析中に異常終了しました: %1",
     u"the analysis broke off: %1"},
    {kTextSourceNotOpened, u"ソースファイルを開けません",
     u"cannot open the source file"},
    {kTextProjectNotOpened, u"プロジェクトファイルを開けません",
     u"cannot open the project file"},
    {kTextBaselineOptions,
     u"--baseline, --write-baseline, --update-baseline "
     u"は一つだけ指定できます",
     u"--baseline, --write-baseline and --update-baseline exclude one "
     u"another"},
    {kTextBaselineWithList, u"関数リスト (/L1) にはベースラインは使えません",
     u"a baseline does not apply to the function list (/L1)"},
    {kTextBaselineNotRead, u"%1: ベースラインを読めません: %2",
     u"%1: cannot read the baseline: %2"},
    {kTextBaselineNotJson,
     u"%1: ベースラインが JSON として読めません (%2 行 %3 桁: %4)",
     u"%1: the baseline is not a JSON text (line %2, column %3: %4)"},
    {kTextBaselineForeign, u"%1: zenkaro のベースラインではありません (%2)",
     u"%1: not a zenkaro baseline (%2)"},
    {kTextBaselineVersion,
     u"%1: ベースラインの形式の版 %2 は読めません (読めるのは版 %3)",
     u"%1: a baseline of format version %2; this program reads version %3"},
    {kTextBaselineBadEntry, u"%1: ベースラインの項目 %2 が不正です: %3",
     u"%1: baseline entry %2 is not valid: %3"},
    {kTextBaselineNotWritten, u"%1: ベースラインを書き込めません: %2",
     u"%1: cannot write the baseline: %2"},
    {kTextBaselineKeptAsIs,
     u"%1: 検査にエラーがあったか中断されたため, ベースラインは書いていません",
     u"%1: the run had errors or was stopped, so the baseline was not "
     u"written"},
    {kTextBaselineSummary,
     u"指摘: 全 %1 件, ベースラインにあるもの %2 件, 新しいもの %3 件; "
     u"解消されたベースラインの項目: %4 件",
     u"findings: %1 in all, %2 held by the baseline, %3 new; baseline "
     u"entries fixed (no longer found): %4"},
    {kTextBaselineWritten,
     u"%1: ベースラインを書きました (指摘 %2 件, 項目 %3 件)",
     u"%1: baseline written (findings: %2, entries: %3)"},
    {kTextBaselineUpdated,
     u"%1: 解消された項目をベースラインから除きました: %2 件",
     u"%1: fixed entries dropped from the baseline: %2"},
    {kTextBadCodePage,
     u"--codepage の値 '%1' が不正です (932, 874, 936, 949, 950, 1250, 1251, "
     u"1252, 1253, 1254, 1256, 1257)",
     u"invalid value '%1' for --codepage (932, 874, 936, 949, 950, 1250, "
     u"1251, 1252, 1253, 1254, 1256 or 1257)"},
};

// Changes text in place and touches one occurrence at most: a mark that stands twice in a text
// keeps its second copy.
void ReplaceFirst(Str* text, StrView mark, const Str& value) {
  // A view need not end in a null character, so the mark's length is passed along with its
  // pointer.
  size_t at = text->find(mark.data(), 0, mark.size());
  // A text without the mark is left alone; npos is no position that replace could work at.
  if (at != Str::npos) text->replace(at, mark.size(), value);
}

}  // namespace

Str LocalText(int id, Language language) {
  // The search is linear, so rows may stand in any order, but of two rows with the same id only
  // the upper one would ever be found.
  for (const TextEntry& t : kTexts) {
    if (t.id == id) {
      // Every language other than Japanese gets the English text.
      return language == Language::kJapanese ? t.japanese : t.english;
    }
  }
  // An id such as 104, which has no row, ends here. A new TextId without a row compiles and gives
  // an empty text too.
  return Str();
}

// With second left out, a "%2" in the text is replaced by nothing. "%3" and "%4" are not handled
// here and stay in the result.
Str LocalTextWith(int id, Language language, const Str& first,
                  const Str& second) {
  // For an unknown id this is empty, both replacements find nothing, and the result is empty
  // whatever the values are.
  Str text = LocalText(id, language);
  // The second first, so that a "%2" inside the first value stays as it is.
  ReplaceFirst(&text, u"%2", second);
  // For kTextBaselineNotRead in English with "a%2" and "denied", the text is now "%1: cannot read
  // the baseline: denied" and becomes "a%2: cannot read the baseline: denied". A "%1" inside the
  // second value survives as well, because in each text with both marks "%1" stands before "%2"
  // and is found first; a new text must keep that order.
  ReplaceFirst(&text, u"%1", first);
  return text;
}

}  // namespace zk
