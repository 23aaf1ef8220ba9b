// The designer section: ClipControls of containers (kind 8), the object
// names, the controls with a default property and the end of the header.
#include "analysis/designer_scan.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "analysis/text_scan.h"
#include "check_test_support.h"

namespace zk {
namespace {

// The header lines are used one at a time by index as well as all together. kHeader[0] matters
// most: it is the first Attribute line, the one at which the tests expect an object still waiting
// to be judged.
const Lines kHeader = {
    "Attribute VB_Name = \"Form1\"", "Attribute VB_GlobalNameSpace = False",
    "Attribute VB_Creatable = False", "Attribute VB_PredeclaredId = True",
    "Attribute VB_Exposed = False"};

// Takes the designer lines by value, so the list a test passes in is not changed by the lines
// added around it.
Lines WithHeader(Lines designer) {
  designer.insert(designer.begin(), "VERSION 5.00");
  designer.insert(designer.end(), kHeader.begin(), kHeader.end());
  designer.push_back("Option Explicit");
  return designer;
}

class DesignerScanTest : public CheckTest {
 protected:
  // The order of this table matters to the tests: default_index in a control record is a position
  // in it, so TextBox gives 0 and Label gives 1.
  DesignerScanTest() {
    OnlySwitches({kClipControlsOn});
    state_.tables.control_defaults = {{u"TextBox", u"Text"},
                                      {u"Label", u"Caption"}};
  }

  // Goes through the whole scan of a file, while Feed calls ScanDesignerLine directly; a test that
  // uses both shows that the two ways report the same rows.
  Rows ScanForm(const Lines& designer) {
    return Scan(WithHeader(designer), kForm, u"Form1.frm");
  }

  // A form's scan state as the scanner starts it.
  FileScan& Form() {
    // The object names start with "Form", so each expected name list begins with it, even when no
    // designer line has been read.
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

  // All ClipControls rows of these tests share -1 and the two empty texts and differ in the object
  // alone, so the expected lists show which objects were reported and in what order.
  static std::string Clip(const std::string& object) {
    return Row(8, -1, "", "", object, "Form1.frm");
  }
};

TEST_F(DesignerScanTest, FormWithoutClipControlsIsReportedAtTheHeader) {
  FileScan& s = Form();
  // The form has no child, and its End line writes nothing. The finding waits for the first
  // Attribute line, the fifth one fed, hence the single 1 at the fifth place.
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
  // Form1 sets ClipControls before its first child, so it writes nothing. Frame1 has only a
  // caption when Command1 begins, so the fifth line reports it. Picture1 sets the property after a
  // Font group but still before Label1: BeginProperty does not count as a child and must not
  // trigger the judgement.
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
  // Only Frame2 and UC1 match a container class. "VB.frame" differs in case, "PictureBoxEx" is
  // longer than the class, and "My.Lib.PictureBox" is cut at its first dot, which leaves
  // "Lib.PictureBox". "Frame" without a library prefix still counts.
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
  // A lone "Begin" has too few fields and the trailing "x" makes one too many. The BeginProperty
  // line has three fields, as a real object line has, but another first word. None of them may
  // replace Form1 or cause it to be judged early.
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
  // With the class empty no object is left to judge, which is why the later Attribute lines add no
  // second finding.
  EXPECT_TRUE(s.current_object_class.empty());
}

TEST_F(DesignerScanTest, NamesAndControlsAreGatheredBySwitches12And6) {
  // kUnusedProcedure turns on the gathering of object names and kImplicitDefaultProperty that of
  // control records; the two lists are filled independently of each other.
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
  // Text1 stands twice in the designer but once in the list. Frame1 is listed too, since a name is
  // kept whether or not its class has a default property.
  EXPECT_EQ((std::vector<Str>{u"Form", u"Form1", u"Text1", u"見出しﾗﾍﾞﾙ",
                              u"Frame1", u"Text9"}),
            s.object_names);
  // Four Begin lines name a class of the table, but the second Text1 only marks the first record
  // as an array. Frame1 gets no record because its class is not in the table.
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

  // The same lines with both gathering switches off: the lists stay as Form() set them, while the
  // containers are now reported.
  OnlySwitches({kClipControlsOn});
  FileScan& off = Form();
  Feed(off, lines);
  EXPECT_EQ(std::vector<Str>{u"Form"}, off.object_names);
  EXPECT_TRUE(off.controls.empty());
  EXPECT_EQ((Rows{Clip("Form1"), Clip("Frame1")}), DirectRows());
}

// Long designer sections of "Begin" lines drawn at random (names repeated,
// differing only in case, the member's kind word among them; classes with
// a default property and without; lines of other shapes), with switches 12
// and 6 on and off: the object names and the control records are those
// that the search of the lists as they stand finds.
TEST_F(DesignerScanTest, NamesAndControlsAsTheSearchOfTheLists) {
  const std::vector<std::string> names = {"Form", "Text1", "text1",   "Label1",
                                          "ﾗﾍﾞﾙ", "a",     "A",       "Frame1",
                                          "b1",   "B1",    "Ｔｅｘｔ"};
  // VB.Frame and VB.Timer have no entry in the defaults table, and neither has "x.y.Label", which
  // becomes "y.Label"; they add a name but no control record.
  const std::vector<std::string> types = {
      "VB.TextBox", "VB.Label", "VB.Frame", "TextBox", "VB.Timer", "x.y.Label"};
  // The fixed seed gives the same lines on each run, so a round number in a failure message can be
  // reproduced.
  std::mt19937 random(6060);
  for (int round = 0; round < 300; ++round) {
    const bool names_on = random() % 4 != 0, controls_on = random() % 4 != 0;
    std::vector<int> switches = {kClipControlsOn};
    if (names_on) switches.push_back(kUnusedProcedure);
    if (controls_on) switches.push_back(kImplicitDefaultProperty);
    state_.settings.switches.fill(false);
    for (int k : switches) state_.settings.switches[k] = true;
    FileScan& s = Form();
    // Copied from the scan state, so the model also starts with "Form" and a drawn object of that
    // name adds nothing.
    std::vector<Str> want_names = s.object_names;
    std::vector<ControlRecord> want_controls;
    Lines lines;
    const size_t count = random() % 120;
    for (size_t i = 0; i < count; ++i) {
      // Names numbered past the pool make the tables grow.
      const std::string name = random() % 3 == 0
                                   ? "n" + std::to_string(random() % 200)
                                   : names[random() % names.size()];
      const std::string type = types[random() % types.size()];
      const int shape = static_cast<int>(random() % 8);
      lines.push_back(shape == 0   ? "Begin " + type + "  " + name
                      : shape == 1 ? "Begin " + type + " " + name + " x"
                                   : "Begin " + type + " " + name);
      // Shapes 0 and 1 have a fourth field, from the doubled space or the trailing "x", so neither
      // the scanner nor this model takes anything from them.
      if (shape <= 1) continue;
      const Str n = FromUtf8(name);
      if (names_on && std::find(want_names.begin(), want_names.end(), n) ==
                          want_names.end()) {
        want_names.push_back(n);
      }
      // For a type without a dot, find gives npos and npos + 1 wraps to 0, so "TextBox" is kept
      // whole.
      const Str cls = FromUtf8(type.substr(type.find('.') + 1));
      int index = -1;
      for (size_t d = 0; d < state_.tables.control_defaults.size(); ++d) {
        if (state_.tables.control_defaults[d].class_name == cls) {
          index = static_cast<int>(d);
          break;
        }
      }
      // Comes after the name has been entered: a class without a default property, or a
      // switched-off control list, must not keep the name out.
      if (!controls_on || index < 0) continue;
      auto same =
          std::find_if(want_controls.begin(), want_controls.end(),
                       [&](const ControlRecord& r) { return r.name == n; });
      // Records are matched by name alone. If "a" comes first as a TextBox and later as a Label,
      // the one record keeps index 0 and becomes an array. No Index lines are fed here, so the
      // repeated name by itself makes the array.
      if (same != want_controls.end()) {
        same->is_array = true;
      } else {
        want_controls.push_back({n, index, false});
      }
    }
    Feed(s, lines);
    ASSERT_EQ(want_names, s.object_names) << "round " << round;
    // The sizes must agree before the loop, which indexes both lists with the same k.
    ASSERT_EQ(want_controls.size(), s.controls.size()) << "round " << round;
    for (size_t k = 0; k < want_controls.size(); ++k) {
      ASSERT_EQ(want_controls[k].name, s.controls[k].name) << k;
      ASSERT_EQ(want_controls[k].default_index, s.controls[k].default_index)
          << k;
      ASSERT_EQ(want_controls[k].is_array, s.controls[k].is_array) << k;
    }
  }
}

}  // namespace
}  // namespace zk
