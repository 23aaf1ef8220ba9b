// The designer section: ClipControls of containers (kind 8), the object
// names, the controls with a default property and the end of the header.
#include "analysis/designer_scan.h"

#include "analysis/text_scan.h"
#include "check_test_support.h"

namespace zk {
namespace {

const Lines kHeader = {
    "Attribute VB_Name = \"Form1\"", "Attribute VB_GlobalNameSpace = False",
    "Attribute VB_Creatable = False", "Attribute VB_PredeclaredId = True",
    "Attribute VB_Exposed = False"};

Lines WithHeader(Lines designer) {
  designer.insert(designer.begin(), "VERSION 5.00");
  designer.insert(designer.end(), kHeader.begin(), kHeader.end());
  designer.push_back("Option Explicit");
  return designer;
}

class DesignerScanTest : public CheckTest {
 protected:
  DesignerScanTest() {
    OnlySwitches({kClipControlsOn});
    state_.tables.control_defaults = {{u"TextBox", u"Text"},
                                      {u"Label", u"Caption"}};
  }

  Rows ScanForm(const Lines& designer) {
    return Scan(WithHeader(designer), kForm, u"Form1.frm");
  }

  // A form's scan state as the scanner starts it.
  FileScan& Form() {
    FileScan& s = Direct(kForm);
    s.object_names = {u"Form"};
    s.current_object_name = u"Form";
    return s;
  }

  // Hands the lines over as the scanner does (trimmed, comment cut), one
  // line counter each; returns the findings of each line.
  std::vector<int> Feed(FileScan& s, const Lines& lines) {
    std::vector<int> written;
    for (const std::string& line : lines) {
      ++s.line_counter;
      written.push_back(
          ScanDesignerLine(s, StripComment(Trim(FromUtf8(line)))));
    }
    return written;
  }

  static std::string Clip(const std::string& object) {
    return Row(8, -1, "", "", object, "Form1.frm");
  }
};

TEST_F(DesignerScanTest, FormWithoutClipControlsIsReportedAtTheHeader) {
  FileScan& s = Form();
  std::vector<int> written =
      Feed(s, {"VERSION 5.00", "Begin VB.Form Form1", "   Caption = \"Form1\"",
               "End", kHeader[0], kHeader[1]});
  EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 1, 0}), written);
  EXPECT_EQ(6, s.header_end);
  EXPECT_EQ(Rows{Clip("Form1")}, DirectRows());
  EXPECT_EQ(Rows{Clip("Form1")}, ScanForm({"Begin VB.Form Form1", "End"}));
}

TEST_F(DesignerScanTest, ContainersAreJudgedByTheLinesBeforeTheirFirstChild) {
  FileScan& s = Form();
  std::vector<int> written =
      Feed(s, {"Begin VB.Form Form1", "   ClipControls    =   0   'False",
               "   Begin VB.Frame Frame1", "      Caption = \"ソ表能ｱｲｳ\"",
               "      Begin VB.CommandButton Command1", "      End", "   End",
               "   Begin VB.PictureBox Picture1", "      BeginProperty Font",
               "         Name = \"ＭＳ ゴシック\"", "      EndProperty",
               "      ClipControls = 0   'False", "      Begin VB.Label Label1",
               "      End", "   End", "End", kHeader[0]});
  EXPECT_EQ(
      (std::vector<int>{0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
      written);
  EXPECT_EQ(Rows{Clip("Frame1")}, DirectRows());
}

TEST_F(DesignerScanTest, ContainerClassesAreComparedExactly) {
  EXPECT_EQ(
      (Rows{Clip("Frame2"), Clip("UC1")}),
      ScanForm({"Begin VB.Form Form1", "   ClipControls = 0 'False",
                "   Begin VB.frame Frame1", "   End", "   Begin Frame Frame2",
                "   End", "   Begin VB.PictureBoxEx Pic", "   End",
                "   Begin My.Lib.PictureBox P1", "   End",
                "   Begin VB.UserControl UC1", "   End", "End"}));
}

TEST_F(DesignerScanTest, OddBeginLinesChangeNothing) {
  // A doubled space makes four fields: the form stays the current object.
  FileScan& s = Form();
  Feed(s, {"Begin VB.Form Form1", "   Begin VB.Frame  Frame2", "      Begin",
           "   BeginProperty Font {0BE35203-8F91-11CE-9DE3-00AA004BB851}",
           "   Begin VB.Frame Frame3 x", kHeader[0]});
  EXPECT_EQ(u"Form1", s.current_object_name);
  EXPECT_EQ(Rows{Clip("Form1")}, DirectRows());
}

TEST_F(DesignerScanTest, OnlyTheFirstAttributeLineCanReport) {
  FileScan& s = Form();
  EXPECT_EQ((std::vector<int>{0, 0, 1, 0, 0}),
            Feed(s, {"Begin VB.Form Form1", "End", kHeader[0], kHeader[1],
                     kHeader[2]}));
  EXPECT_EQ(5, s.header_end);
  EXPECT_TRUE(s.current_object_class.empty());
}

TEST_F(DesignerScanTest, NamesAndControlsAreGatheredBySwitches12And6) {
  OnlySwitches({kUnusedProcedure, kImplicitDefaultProperty});
  FileScan& s = Form();
  Lines lines = {"Begin VB.Form Form1",
                 "   Begin VB.TextBox Text1",
                 "      Index = 0",
                 "   End",
                 "   Begin VB.TextBox Text1",
                 "      Index = 1",
                 "   End",
                 "   Begin VB.Label 見出しﾗﾍﾞﾙ",
                 "   End",
                 "   Begin VB.Frame Frame1",
                 "   End",
                 "   Begin MSComctlLib.TextBox Text9",
                 "   End",
                 "End",
                 kHeader[0]};
  Feed(s, lines);
  EXPECT_EQ((std::vector<Str>{u"Form", u"Form1", u"Text1", u"見出しﾗﾍﾞﾙ",
                              u"Frame1", u"Text9"}),
            s.object_names);
  ASSERT_EQ(3u, s.controls.size());
  EXPECT_EQ(u"Text1", s.controls[0].name);
  EXPECT_EQ(0, s.controls[0].default_index);
  EXPECT_TRUE(s.controls[0].is_array);
  EXPECT_EQ(u"見出しﾗﾍﾞﾙ", s.controls[1].name);
  EXPECT_EQ(1, s.controls[1].default_index);
  EXPECT_FALSE(s.controls[1].is_array);
  EXPECT_EQ(u"Text9",
            s.controls[2].name);    // the class is the text after the dot
  EXPECT_EQ(Rows{}, DirectRows());  // switch 8 is off

  OnlySwitches({kClipControlsOn});
  FileScan& off = Form();
  Feed(off, lines);
  EXPECT_EQ(std::vector<Str>{u"Form"}, off.object_names);
  EXPECT_TRUE(off.controls.empty());
  EXPECT_EQ((Rows{Clip("Form1"), Clip("Frame1")}), DirectRows());
}

}  // namespace
}  // namespace zk
