#!/usr/bin/env python3
"""Writes large, realistic VB6 projects for the benchmark.

The output is deterministic: the same arguments always give the same bytes.
Every file is CP932 with CR LF, as the editor saves them: forms with a
designer section (frames holding controls, fonts), standard modules with
many module-level variables (private ones and globals used from other
files), declarations, constants and types, classes with properties, and
procedure bodies with locals, loops, Select Case, With blocks, string
functions, Japanese comments and literals (including characters whose
second byte is 0x5C), and statements continued over several lines.

  gen_project.py OUT_DIR --lines 1000000 [--modvar-factor 1]
                 [--private-procs N] [--file-lines N] [--only-modules]
                 [--findings usual|heavy] [--form-controls N]

--lines          physical source lines of the project, at least
--modvar-factor  module-level variables per module, times the usual count
--private-procs  one extra module holding N private procedures, called from
                 one another, in --private-file-lines lines (part of --lines)
--file-lines     every module about this many lines (default: mixed sizes)
--only-modules   no forms and no classes (a project of modules only)
--findings       "usual" (default) or "heavy": short procedures (three to
                 nine lines) in modules and forms whose heads and bodies draw
                 many findings, about 0.38 per line with every check and the
                 module-level variable check on, the result file about twice
                 the size of the sources
--form-controls  a project of forms only, each of --file-lines lines
                 (default 8,000) holding N controls straight on the form
                 (two designer lines each) and code naming them

Prints the number of source files and physical lines written.
"""

import argparse
import os
import random

JAPANESE_WORDS = [
    "顧客", "表示", "能力", "予定", "構成", "ソート", "一覧", "検索", "更新",
    "削除", "登録", "画面", "帳票", "印刷", "設定", "初期化", "終了処理",
    "ｶﾅ氏名", "ｿﾌﾄ", "ﾃﾞｰﾀ", "件数", "金額", "日付", "部署", "担当者",
]
TYPES = ["Long", "Integer", "String", "Boolean", "Double", "Date",
         "Variant", "Currency", "Byte", "Single"]
CONTROLS = [("CommandButton", "cmd"), ("TextBox", "txt"), ("Label", "lbl"),
            ("ListBox", "lst"), ("ComboBox", "cbo"), ("CheckBox", "chk"),
            ("OptionButton", "opt"), ("PictureBox", "pic"), ("Timer", "tmr")]
EVENTS = {"CommandButton": ["Click"], "TextBox": ["Change", "GotFocus"],
          "Label": ["Click"], "ListBox": ["Click", "DblClick"],
          "ComboBox": ["Click"], "CheckBox": ["Click"],
          "OptionButton": ["Click"], "PictureBox": ["Paint"],
          "Timer": ["Timer"]}
NOUNS = ["Customer", "Order", "Item", "Price", "Count", "Name", "Code",
         "Total", "Date", "Rate", "Stock", "Staff", "Dept", "Memo", "Flag",
         "Index", "Path", "Mode", "State", "Level", "Limit", "Size", "Text"]
VERBS = ["Load", "Save", "Calc", "Check", "Update", "Find", "Make", "Show",
         "Clear", "Print", "Sort", "Read", "Write", "Build", "Apply", "Fix"]


class Writer:
    """Collects the lines of one file."""

    def __init__(self):
        self.lines = []

    def add(self, text=""):
        self.lines.append(text)

    def __len__(self):
        return len(self.lines)

    def save(self, path):
        data = "".join(line + "\r\n" for line in self.lines)
        with open(path, "wb") as f:
            f.write(data.encode("cp932"))


class Cycle:
    """Hands out names so that every one is used: each name once in list
    order, then names at random."""

    def __init__(self, names, rnd):
        self.names = names
        self.rnd = rnd
        self.next = 0  # the first name not handed out yet

    def take(self, limit=None):
        """A name among the first `limit` ones (all by default)."""
        n = len(self.names) if limit is None else limit
        if self.next < n:
            self.next += 1
            return self.names[self.next - 1]
        return self.names[self.rnd.randrange(n)]


class Project:
    def __init__(self, args):
        self.rnd = random.Random(20240611)
        self.args = args
        self.globals = Cycle([], self.rnd)  # Public variables of all files
        self.public_procs = []   # "Module.Proc" callable from everywhere
        self.members = []        # project file lines
        self.files = 0
        self.lines = 0
        self.serial = 0
        self.globals_before_file = 0

    # --- names and small pieces --------------------------------------------
    def name(self, prefix=""):
        self.serial += 1
        return "%s%s%s%d" % (prefix, self.rnd.choice(NOUNS),
                             self.rnd.choice(NOUNS), self.serial)

    def japanese(self, words=3):
        return "".join(self.rnd.choice(JAPANESE_WORDS) for _ in range(words))

    def literal(self):
        r = self.rnd.random()
        if r < 0.5:
            return '"%s"' % self.japanese(2)
        if r < 0.8:
            return '"%s: "' % self.rnd.choice(NOUNS)
        return '"%s ""%s"""' % (self.rnd.choice(NOUNS), self.japanese(1))

    # --- procedure bodies -----------------------------------------------------
    def body(self, w, locals_, module_vars, procs, lines):
        """About `lines` statement lines using the given names."""
        rnd = self.rnd
        depth = 1
        written = 0

        def ind():
            return "    " * depth

        def var():
            pool = rnd.random()
            if pool < 0.45 and module_vars.names:
                return module_vars.take()
            if pool < 0.6 and self.globals_before_file:
                # globals of the files written before this one
                return self.globals.take(self.globals_before_file)
            return rnd.choice(locals_)

        while written < lines:
            r = rnd.random()
            if r < 0.08:
                w.add(ind() + "' " + self.japanese(rnd.randint(2, 5)))
            elif r < 0.26:
                w.add(ind() + "%s = %s + %d" % (var(), var(), rnd.randint(1, 9)))
            elif r < 0.36:
                w.add(ind() + "s = Trim$(%s) & %s(%s, %d)" %
                      (self.literal(), rnd.choice(["Left", "Left$", "Mid$"]),
                       var(), rnd.randint(1, 5)))
            elif r < 0.44 and procs:
                w.add(ind() + "Call %s(%s, %s)" % (rnd.choice(procs), var(),
                                                   self.literal()))
            elif r < 0.50 and procs:
                w.add(ind() + "%s = %s(%s, _" % (var(), rnd.choice(procs), var()))
                w.add(ind() + "        %s)" % var())
                written += 1
            elif r < 0.56:
                w.add(ind() + "If %s > %d And %s <> %s Then" %
                      (var(), rnd.randint(0, 99), var(), self.literal()))
                w.add(ind() + "    %s = %s" % (var(), var()))
                w.add(ind() + "ElseIf %s = 0 Then" % var())
                w.add(ind() + "    MsgBox %s & %s, vbInformation" %
                      (self.literal(), var()))
                w.add(ind() + "End If")
                written += 4
            elif r < 0.61:
                w.add(ind() + "For i = 1 To %s" % var())
                w.add(ind() + "    %s = %s * i" % (var(), var()))
                w.add(ind() + "Next i")
                written += 2
            elif r < 0.65:
                w.add(ind() + "Select Case %s" % var())
                for k in range(rnd.randint(2, 4)):
                    w.add(ind() + "Case %d" % k)
                    w.add(ind() + "    %s = %s" % (var(), self.literal()))
                w.add(ind() + "Case Else")
                w.add(ind() + "    %s = Mid$(%s, 2)" % (var(), var()))
                w.add(ind() + "End Select")
                written += 2 * k + 5
            elif r < 0.68:
                w.add(ind() + "sql = \"SELECT * FROM %s \" & _" %
                      rnd.choice(NOUNS))
                w.add(ind() + "      \"WHERE %s = '\" & %s & \"' \" & _" %
                      (rnd.choice(NOUNS), var()))
                w.add(ind() + "      \"ORDER BY %s\"" % rnd.choice(NOUNS))
                written += 2
            elif r < 0.70:
                w.add(ind() + "Debug.Print %s" % var())
            else:
                w.add(ind() + "%s = %s & %s" % (var(), var(), self.literal()))
            written += 1

    def procedure(self, w, scope, kind, name, module_vars, procs, lines,
                  error_handler=False):
        rnd = self.rnd
        args = []
        for _ in range(rnd.randint(0, 3)):
            a = self.name("a")
            t = rnd.choice(TYPES)
            prefix = rnd.choice(["", "ByVal ", "ByRef ", "Optional "])
            args.append("%s%s As %s%s" % (prefix, a, t,
                                          " = 0" if prefix == "Optional " and
                                          t in ("Long", "Integer") else ""))
        ret = " As " + rnd.choice(TYPES) if kind == "Function" else ""
        head = "%s%s %s(%s)%s" % (scope, kind, name, ", ".join(args), ret)
        if len(args) >= 2 and rnd.random() < 0.3:
            cut = head.index(", ") + 1
            w.add(head[:cut] + " _")
            w.add("        " + head[cut + 1:])
        else:
            w.add(head)
        w.add("    ' 機能: %s" % self.japanese(3))
        locals_ = [a.split(" As ")[0].split()[-1] for a in args]
        w.add("    Dim i As Long, s As String, sql As String")
        for _ in range(rnd.randint(1, 4)):
            v = self.name("l")
            w.add("    Dim %s As %s" % (v, rnd.choice(TYPES)))
            locals_.append(v)
        locals_ += ["i", "s"]
        if error_handler:
            w.add("    On Error GoTo ErrHandler")
        self.body(w, locals_, module_vars, procs, max(1, lines - 6))
        if kind == "Function":
            w.add("    %s = %s" % (name, rnd.choice(locals_)))
        if error_handler:
            w.add("    Exit %s" % kind)
            w.add("ErrHandler:")
            w.add("    MsgBox \"%s\" & Err.Description" % self.japanese(2))
        w.add("End " + kind)
        w.add("")

    # --- module-level part ----------------------------------------------------
    def declarations(self, w, count, public_share):
        """Declares count variables, one in fifty never used; returns the
        others, to be used in turn."""
        rnd = self.rnd
        names = []
        self.globals_before_file = len(self.globals.names)
        for _ in range(max(1, count // 50)):
            w.add("Private %s As Long" % self.name("m_Spare"))
        for _ in range(count):
            n = self.name("m_")
            t = rnd.choice(TYPES)
            if rnd.random() < public_share:
                n = "g" + n[2:]
                w.add("Public %s As %s" % (n, t))
                self.globals.names.append(n)
            elif rnd.random() < 0.1:
                w.add("Private %s(1 To %d) As %s" % (n, rnd.randint(2, 99), t))
            else:
                w.add("Private %s As %s   ' %s" % (n, t, self.japanese(2)))
            names.append(n)
        return Cycle(names, rnd)

    def module(self, target_lines, private_procs=None):
        rnd = self.rnd
        mod = "mod" + self.name()
        w = Writer()
        w.add('Attribute VB_Name = "%s"' % mod)
        w.add("Option Explicit")
        w.add("' %s モジュール" % self.japanese(2))
        w.add('Private Declare Function GetTickCount Lib "kernel32" () As Long')
        w.add('Private Declare Sub Sleep Lib "kernel32" (ByVal ms As Long)')
        w.add("Public Const %s = %d" % (self.name("C_").upper(),
                                        rnd.randint(1, 999)))
        w.add("Private Type %s" % self.name("T"))
        w.add("    Code As Long")
        w.add("    Label As String * 20")
        w.add("End Type")
        count = int(rnd.randint(20, 40) * self.args.modvar_factor)
        module_vars = self.declarations(w, count, 0.3)
        w.add("")
        n_procs = private_procs or max(2, target_lines // 60)
        per_proc = max(8, (target_lines - len(w)) // n_procs)
        names = [self.name() for _ in range(n_procs)]
        for k, pname in enumerate(names):
            private = private_procs is not None or rnd.random() < 0.6
            callees = names[k + 1:k + 4] + self.public_procs[-6:]
            self.procedure(w, "Private " if private else "Public ",
                           rnd.choice(["Sub", "Function"]), pname,
                           module_vars, callees, per_proc)
            if not private:
                self.public_procs.append(pname)
            if len(w) >= target_lines and private_procs is None:
                break
        self.reset_procedure(w, module_vars)
        self.save(w, mod + ".bas", "Module=%s; %s.bas" % (mod, mod))

    def form(self, target_lines):
        rnd = self.rnd
        frm = "frm" + self.name()
        w = Writer()
        w.add("VERSION 5.00")
        w.add("Begin VB.Form %s " % frm)
        w.add('   Caption         =   "%s"' % self.japanese(2))
        for key, value in [("ClientHeight", 4000), ("ClientLeft", 60),
                           ("ClientTop", 345), ("ClientWidth", 6000)]:
            w.add("   %-16s=   %d" % (key, value))
        w.add("   StartUpPosition =   3  'Windows の既定値")
        controls = []
        for _ in range(self.args.form_controls):
            cls, prefix = rnd.choice(CONTROLS)
            c = prefix + self.name()
            controls.append((cls, c))
            w.add("   Begin VB.%s %s " % (cls, c))
            w.add("   End")
        for f in range(0 if self.args.form_controls else rnd.randint(1, 3)):
            fra = "fra" + self.name()
            w.add("   Begin VB.Frame %s " % fra)
            w.add('      Caption         =   "%s"' % self.japanese(1))
            w.add("      ClipControls    =   0   'False")
            for _ in range(rnd.randint(3, 8)):
                cls, prefix = rnd.choice(CONTROLS)
                c = prefix + self.name()
                controls.append((cls, c))
                w.add("      Begin VB.%s %s " % (cls, c))
                w.add("         BeginProperty Font ")
                w.add('            Name            =   "ＭＳ Ｐゴシック"')
                w.add("            Size            =   9")
                w.add("         EndProperty")
                for key in ("Height", "Left", "TabIndex", "Top", "Width"):
                    w.add("         %-16s=   %d" % (key, rnd.randint(0, 5000)))
                if cls in ("Label", "CommandButton", "CheckBox"):
                    w.add('         Caption         =   "%s(&%s)"' %
                          (self.japanese(1), rnd.choice("ABCDEFG")))
                w.add("      End")
            w.add("   End")
        w.add("End")
        w.add('Attribute VB_Name = "%s"' % frm)
        w.add("Attribute VB_GlobalNameSpace = False")
        w.add("Attribute VB_Creatable = False")
        w.add("Attribute VB_PredeclaredId = True")
        w.add("Attribute VB_Exposed = False")
        w.add("Option Explicit")
        module_vars = self.declarations(
            w, int(rnd.randint(5, 15) * self.args.modvar_factor), 0.0)
        w.add("")
        helpers = [self.name() for _ in range(3)]
        per_event = max(10, (target_lines - len(w)) // (len(controls) + 4))
        self.procedure(w, "Private ", "Sub", "Form_Load", module_vars,
                       helpers, per_event, error_handler=True)
        for cls, c in controls:
            for ev in EVENTS[cls][:1]:
                self.procedure(w, "Private ", "Sub", "%s_%s" % (c, ev),
                               module_vars, helpers, per_event,
                               error_handler=rnd.random() < 0.7)
            if self.args.form_controls:
                # Code that names the form's controls, as forms' code does.
                w.add("Private Sub Enable_%s(ByVal b As Boolean)" % c)
                for _ in range(3):
                    w.add("    %s.Enabled = b And %s.Visible" %
                          (rnd.choice(controls)[1], rnd.choice(controls)[1]))
                w.add("End Sub")
            if len(w) >= target_lines:
                break
        for h in helpers:
            self.procedure(w, "Private ", "Function", h, module_vars, [],
                           per_event)
        self.reset_procedure(w, module_vars)
        self.save(w, frm + ".frm", "Form=%s.frm" % frm)

    def cls(self, target_lines):
        rnd = self.rnd
        name = "cls" + self.name()
        w = Writer()
        for line in ["VERSION 1.0 CLASS", "BEGIN", "  MultiUse = -1  'True",
                     "  Persistable = 0  'NotPersistable", "END"]:
            w.add(line)
        w.add('Attribute VB_Name = "%s"' % name)
        w.add("Attribute VB_GlobalNameSpace = False")
        w.add("Attribute VB_Creatable = True")
        w.add("Attribute VB_PredeclaredId = False")
        w.add("Attribute VB_Exposed = %s" % rnd.choice(["False", "True"]))
        w.add("Option Explicit")
        w.add("Public Event Changed(ByVal %s As Long)" % self.name("n"))
        module_vars = self.declarations(
            w, int(rnd.randint(8, 20) * self.args.modvar_factor), 0.2)
        w.add("")
        for v in module_vars.names[:6]:
            prop = v.split("_", 1)[-1]
            w.add("Public Property Get %s() As Variant" % prop)
            w.add("Attribute %s.VB_Description = \"%s\"" % (prop, self.japanese(1)))
            w.add("    %s = %s" % (prop, v))
            w.add("End Property")
            w.add("")
            w.add("Public Property Let %s(ByVal vNew As Variant)" % prop)
            w.add("    %s = vNew" % v)
            w.add("    RaiseEvent Changed(1)")
            w.add("End Property")
            w.add("")
        methods = [self.name() for _ in range(max(2, (target_lines - len(w)) // 50))]
        per = max(8, (target_lines - len(w)) // len(methods))
        for k, m in enumerate(methods):
            self.procedure(w, rnd.choice(["Public ", "Private ", "Friend "]),
                           rnd.choice(["Sub", "Function"]), m, module_vars,
                           methods[k + 1:k + 3], per)
            if len(w) >= target_lines:
                break
        self.reset_procedure(w, module_vars)
        self.save(w, name + ".cls", "Class=%s; %s.cls" % (name, name))

    def reset_procedure(self, w, module_vars):
        """A procedure that uses every variable the bodies left unused, and
        some globals that no file has used yet."""
        left = module_vars.names[module_vars.next:]
        g = self.globals
        while g.next < self.globals_before_file:
            left.append(g.take())
        if not left:
            return
        w.add("Public Sub ResetState%d()" % self.serial)
        w.add("    ' 状態を初期値に戻す")
        for v in left:
            w.add("    %s = Empty" % v)
        w.add("End Sub")
        self.serial += 1


    # --- the findings-heavy project -------------------------------------------
    def heavy_line(self, ind, locals_, module_vars, clean):
        """One short body statement; unless clean, one that draws findings
        (string functions without "$", user words, default properties)."""
        rnd = self.rnd
        v = lambda: (module_vars.take() if module_vars.names and
                     rnd.random() < 0.4 else rnd.choice(locals_))
        if clean:
            r = rnd.random()
            if r < 0.3:
                return ind + "%s = %s + %d" % (v(), v(), rnd.randint(1, 9))
            if r < 0.5:
                return ind + "s = %s & Mid$(%s, %d)" % (self.literal(), v(),
                                                        rnd.randint(1, 5))
            if r < 0.65:
                return ind + "' " + self.japanese(rnd.randint(2, 4))
            return ind + "%s = %s" % (v(), v())
        r = rnd.random()
        if r < 0.45:
            return ind + "s = %s(%s, %d) & %s" % (
                rnd.choice(["Left", "Right", "Mid", "UCase", "Trim"]), v(),
                rnd.randint(1, 5), self.literal())
        if r < 0.65:
            return ind + "s = Left(%s, 2) & Mid(%s, 1) & Trim(%s)" % (
                v(), v(), v())
        return ind + "Debug.Print %s" % v()

    def heavy_procedure(self, w, name, locals_pool, module_vars, event=False,
                        controls=()):
        """A short procedure, three to nine lines, most of whose heads and
        bodies draw findings: no scope, untyped arguments, implicit ByRef,
        unused locals, string functions without "$", Debug.Print."""
        rnd = self.rnd
        kind = rnd.choice(["Sub", "Function"])
        args = []
        if event:
            head = "Private Sub %s()" % name
            kind = "Sub"
        else:
            scope = rnd.choice(["", "", "Private ", "Public "])
            for _ in range(rnd.randint(0, 3)):
                a = self.name("a")
                args.append(rnd.choice([a, a + " As Long", "ByVal " + a +
                                        " As String", a + " As Integer"]))
            ret = rnd.choice(["", " As String"]) if kind == "Function" else ""
            head = "%s%s %s(%s)%s" % (scope, kind, name, ", ".join(args), ret)
        w.add(head)
        arg_names = [a.split(" As ")[0].split()[-1] for a in args]
        if rnd.random() < 0.04:          # an empty procedure
            w.add("End " + kind)
            return
        locals_ = ["s"]
        if rnd.random() < 0.2:
            w.add("    Dim s As String, %s As Long" % self.name("u"))
        else:
            w.add("    Dim s As String")
        for _ in range(rnd.randint(0, 1)):
            u = self.name("l")
            w.add("    Dim %s As %s" % (u, rnd.choice(TYPES)))
            locals_.append(u)
        for _ in range(rnd.randint(2, 6)):
            if controls and rnd.random() < 0.25:
                c = rnd.choice(controls)
                w.add("    %s.%s = %s" % (c[1], c[2], self.literal()))
            else:
                w.add(self.heavy_line("    ", locals_, module_vars,
                                      rnd.random() < 0.82))
        if arg_names:
            w.add("    s = s & " + " & ".join(arg_names))
        if kind == "Function":
            w.add("    %s = s" % name)
        w.add("End " + kind)

    def heavy_module(self, target_lines):
        rnd = self.rnd
        mod = "modH" + self.name()
        w = Writer()
        w.add('Attribute VB_Name = "%s"' % mod)
        if rnd.random() < 0.8:
            w.add("Option Explicit")
        module_vars = self.declarations(w, rnd.randint(6, 12), 0.3)
        w.add("")
        while len(w) < target_lines:
            self.heavy_procedure(w, self.name(), [], module_vars)
        self.save(w, mod + ".bas", "Module=%s; %s.bas" % (mod, mod))

    def heavy_form(self, target_lines):
        rnd = self.rnd
        frm = "frmH" + self.name()
        w = Writer()
        w.add("VERSION 5.00")
        w.add("Begin VB.Form %s " % frm)
        w.add('   Caption         =   "%s"' % self.japanese(2))
        controls = []
        for _ in range(rnd.randint(3, 8)):
            cls, prefix, prop = rnd.choice([
                ("TextBox", "txt", "Text"), ("Label", "lbl", "Caption"),
                ("CommandButton", "cmd", "Caption"), ("ListBox", "lst", "Text"),
                ("CheckBox", "chk", "Value")])
            c = prefix + self.name()
            controls.append((cls, c, prop))
            w.add("   Begin VB.%s %s " % (cls, c))
            for key in ("Height", "Left", "TabIndex", "Top", "Width"):
                w.add("      %-16s=   %d" % (key, rnd.randint(0, 5000)))
            w.add("   End")
        w.add("End")
        w.add('Attribute VB_Name = "%s"' % frm)
        w.add("Option Explicit")
        module_vars = self.declarations(w, rnd.randint(3, 8), 0.0)
        w.add("Public %s As Long" % self.name("m_"))
        w.add("")
        k = 0
        while len(w) < target_lines:
            cls, c, _ = controls[k % len(controls)]
            ev = EVENTS[cls][0]
            if k < len(controls):
                self.heavy_procedure(w, "%s_%s" % (c, ev), [], module_vars,
                                     event=True, controls=controls)
            else:
                self.heavy_procedure(w, self.name(), [], module_vars,
                                     controls=controls)
            k += 1
        self.save(w, frm + ".frm", "Form=%s.frm" % frm)

    # --- the project --------------------------------------------------------
    def save(self, w, file_name, member_line):
        w.save(os.path.join(self.args.out_dir, file_name))
        self.members.append(member_line)
        self.files += 1
        self.lines += len(w)

    def globals_module(self):
        """The module of globals that every other file uses."""
        w = Writer()
        w.add('Attribute VB_Name = "modGlobals"')
        w.add("Option Explicit")
        w.add("' 共通の変数 (表示・予定・構成)")
        self.declarations(w, int(60 * self.args.modvar_factor), 1.0)
        self.save(w, "modGlobals.bas", "Module=modGlobals; modGlobals.bas")

    def build(self):
        a = self.args
        rnd = self.rnd
        os.makedirs(a.out_dir, exist_ok=True)
        self.globals_module()
        if a.private_procs:
            self.module(a.private_file_lines, private_procs=a.private_procs)
        while self.lines < a.lines and a.form_controls:
            self.form(min(a.file_lines or 8000, max(a.lines - self.lines, 100)))
        while self.lines < a.lines and a.findings == "heavy":
            left = a.lines - self.lines
            if rnd.random() < 0.25:
                self.heavy_form(min(rnd.randint(100, 600), max(left, 50)))
            else:
                self.heavy_module(min(rnd.randint(200, 1500), max(left, 50)))
        while self.lines < a.lines:
            left = a.lines - self.lines
            if a.file_lines:
                self.module(min(a.file_lines, max(left, 50)))
                continue
            r = rnd.random()
            if r < 0.3 and not a.only_modules:
                self.form(min(rnd.randint(300, 1500), max(left, 100)))
            elif r < 0.45 and not a.only_modules:
                self.cls(min(rnd.randint(200, 1000), max(left, 100)))
            else:
                self.module(min(rnd.randint(500, 3000), max(left, 100)))
        vbp = Writer()
        vbp.add("Type=Exe")
        for m in self.members:
            vbp.add(m)
        vbp.add('Startup="Sub Main"')
        vbp.add('Title="%s"' % self.japanese(2))
        vbp.add('Name="Bench"')
        vbp.save(os.path.join(a.out_dir, "Bench.vbp"))


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("out_dir")
    p.add_argument("--lines", type=int, default=1000000)
    p.add_argument("--modvar-factor", type=float, default=1.0)
    p.add_argument("--private-procs", type=int, default=0)
    p.add_argument("--private-file-lines", type=int, default=100000)
    p.add_argument("--file-lines", type=int, default=0)
    p.add_argument("--only-modules", action="store_true")
    p.add_argument("--findings", choices=["usual", "heavy"], default="usual")
    p.add_argument("--form-controls", type=int, default=0)
    args = p.parse_args()
    project = Project(args)
    project.build()
    print("%d files, %d lines" % (project.files, project.lines))


if __name__ == "__main__":
    main()
