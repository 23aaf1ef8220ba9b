#include "model/message_table.h"

namespace zk {

namespace {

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
    {kTextBadLanguage, u"--lang の値 '%1' が不正です (ja, en)",
     u"invalid value '%1' for --lang (ja or en)"},

    // The result files.
    {kTextLabelOptionExplicit, u"Option宣言", u"OptExplicit"},
    {kTextLabelImplicitPublic, u"暗黙Public", u"ImplPublic"},
    {kTextLabelImplicitVariant, u"暗黙Variant", u"ImplVariant"},
    {kTextLabelUnusedLocal, u"未使用変数", u"UnusedLocal"},
    {kTextLabelImplicitByRef, u"暗黙ByRef", u"ImplByRef"},
    {kTextLabelStringFunction, u"$付き関数", u"StringFunc$"},
    {kTextLabelDefaultProperty, u"既定ﾌﾟﾛﾊﾟﾃｨ", u"DefaultProp"},
    {kTextLabelEmptyProcedure, u"中身無関数", u"EmptyProc"},
    {kTextLabelClipControls, u"ClipControl", u"ClipControl"},
    {kTextLabelPublicInForm, u"Publicｽｺｰﾌﾟ", u"PublicScope"},
    {kTextLabelUserWord, u"ﾕｰｻﾞｰ定義", u"UserWord"},
    {kTextLabelMissingOnError, u"OnError処理", u"NoOnError"},
    {kTextLabelUnusedProcedure, u"未使用関数", u"UnusedProc"},
    {kTextLabelUnusedEvent, u"未使用ｲﾍﾞﾝﾄ", u"UnusedEvent"},
    {kTextLabelModuleVariable, u"ﾓｼﾞｭｰﾙ変数", u"ModuleVar"},
    {kTextLabelUndefined, u"UnDefined", u"UnDefined"},

    {kTextDetailOptionExplicit, u"Option Explicitが宣言されていないﾌｧｲﾙです.",
     u"Option Explicit is not declared in this file."},
    {kTextDetailImplicitPublic,
     u"関数ｽｺｰﾌﾟ(Private/Public等)が明記されていません(Publicです).",
     u"The procedure's scope (Private/Public...) is not written (it is "
     u"Public)."},
    {kTextDetailImplicitVariant, u"引数の型が明記されていません(Variantです).",
     u"The argument's type is not written (it is Variant)."},
    {kTextDetailUnusedLocalPrefix, u"関数のﾛｰｶﾙ変数 ", u"Local variable "},
    {kTextDetailUnusedLocalSuffix, u" は未使用です.", u" is never used."},
    {kTextDetailImplicitByRef,
     u"引数がByRef宣言です.ByVal(値渡し)が可能か検討してください.",
     u"The argument is ByRef. Consider ByVal (passing by value)."},
    {kTextDetailStringFunctionPrefix, u"String型関数 ",
     u"Consider using the String function "},
    {kTextDetailStringFunctionSuffix, u"$ の利用を検討してください.", u"$."},
    {kTextDetailDefaultPropertyPrefix, u"既定ﾌﾟﾛﾊﾟﾃｨ ",
     u"Consider leaving out the default property "},
    {kTextDetailDefaultPropertySuffix, u" の省略を検討してください.", u"."},
    {kTextDetailEmptyProcedurePrefix, u"関数 ", u"Procedure "},
    {kTextDetailEmptyProcedureSuffix, u" は 中身がありません.", u" is empty."},
    {kTextDetailClipControls,
     u"ﾌﾟﾛﾊﾟﾃｨ ClipControls にFalse設定が可能か検討してください.",
     u"Consider setting the ClipControls property to False."},
    {kTextDetailPublicInForm,
     u"ﾌｫｰﾑ内にPublicがあります.ｽｺｰﾌﾟを検討してください.",
     u"A Public member in a form. Consider its scope."},
    {kTextDetailMissingOnErrorPrefix, u"関数 ", u"Procedure "},
    {kTextDetailMissingOnErrorSuffix, u" は OnError処理がありません.",
     u" has no On Error handling."},
    {kTextDetailUnusedProcedurePrefix, u"関数 ", u"Procedure "},
    {kTextDetailUnusedProcedureSuffix, u" は未使用ﾌﾟﾛｼｰｼﾞｬの可能性があります.",
     u" may be unused."},
    {kTextDetailUnusedEventPrefix, u"関数 ", u"Procedure "},
    {kTextDetailUnusedEventSuffix, u" は未使用ｲﾍﾞﾝﾄﾌﾟﾛｼｰｼﾞｬの可能性があります.",
     u" may be an unused event procedure."},
    {kTextDetailModuleVariablePrefix, u"ﾓｼﾞｭｰﾙﾚﾍﾞﾙ変数 ",
     u"Module-level variable "},
    {kTextDetailModuleVariableUnused, u" は未使用変数です.",
     u" is never used."},
    {kTextDetailModuleVariablePrivate, u" はPublicですがPrivate使用です.",
     u" is Public but used only in its own file."},
    {kTextDetailUndefined, u"(OutputCheckError未定義)",
     u"(OutputCheckError: no text for this kind)"},

    {kTextListProcedure, u" 関数[ ", u" Procedure[ "},
    {kTextListObject, u" ｵﾌﾞｼﾞｪｸﾄ[ ", u" Object[ "},
    {kTextCsvProcedure, u",関数,", u",Procedure,"},
    {kTextCsvObject, u",ｵﾌﾞｼﾞｪｸﾄ,", u",Object,"},
    // "⇔" takes two bytes in CP932; "<>" keeps the parts as wide.
    {kTextWrapMark, u"⇔", u"<>"},

    {kTextNoUserWords,
     u"ZENKARO.INIﾌｧｲﾙがない.または[USERWORD]ｾｸｼｮﾝ内に有効な行がありません.",
     u"No ZENKARO.INI file, or no valid line in its [USERWORD] section."},
    {kTextNoControls,
     u"ZENKARO.INIﾌｧｲﾙがない.または[CONTROL]ｾｸｼｮﾝ内に有効な行がありません.",
     u"No ZENKARO.INI file, or no valid line in its [CONTROL] section."},
    {kTextFunctionListHeader,
     u"\"ファイル名\",\"スコープ\",\"タイプ\",\"関数名\",\"ステップ\",\"機能\"",
     u"\"File\",\"Scope\",\"Type\",\"Procedure\",\"Lines\",\"Description\""},
    {kTextProjectNotOpenedRecord, u"○ﾌｧｲﾙ:%1 をオープンできません.",
     u"* File: %1 cannot be opened."},
    {kTextFailureRecord, u"→関数:%1 上記のソース解析中に異常終了しました.",
     u"-> Procedure: %1 The analysis broke off at the source line above."},

    // The run-time errors' own texts.
    {kTextErrorDeviceIO, u"デバイス I/O エラーです。", u"Device I/O error"},
    {kTextErrorFileNotFound, u"ファイルが見つかりません。", u"File not found"},
    {kTextErrorReadPastEnd, u"ファイルの終わりを超えて入力しようとしました。",
     u"Input past end of file"},
    {kTextErrorInvalidCall, u"プロシージャの呼び出し、または引数が不正です。",
     u"Invalid procedure call or argument"},
    {kTextErrorOutOfMemory, u"メモリが不足しています。", u"Out of memory"},
};

void ReplaceFirst(Str* text, StrView mark, const Str& value) {
  size_t at = text->find(mark.data(), 0, mark.size());
  if (at != Str::npos) text->replace(at, mark.size(), value);
}

}  // namespace

Str LocalText(int id, Language language) {
  for (const TextEntry& t : kTexts) {
    if (t.id == id) {
      return language == Language::kJapanese ? t.japanese : t.english;
    }
  }
  return Str();
}

std::vector<int> TextIds() {
  std::vector<int> ids;
  for (const TextEntry& t : kTexts) ids.push_back(t.id);
  return ids;
}

Str LocalTextWith(int id, Language language, const Str& first,
                  const Str& second) {
  Str text = LocalText(id, language);
  // The second first, so that a "%2" inside the first value stays as it is.
  ReplaceFirst(&text, u"%2", second);
  ReplaceFirst(&text, u"%1", first);
  return text;
}

}  // namespace zk
