/*
 * Turns the words of the command line into Options, or into the first usage error met, and
 * composes the help text. One pass from left to right stores the options and sorts the remaining
 * words into projects and tasks. Rules that involve several options are checked after that pass,
 * because options may stand in any order, even behind the tasks. The parser and the help share one
 * table of tasks, so a name added there is both accepted and listed. File names are kept as given;
 * no file is opened here.
 */
#include "batch/BatchOptions.h"

#include <algorithm>
#include <charconv>

namespace mxb::batch {

const std::vector<TaskName>& TaskNames() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. The order here is the order of the help text.
  static const std::vector<TaskName> names{
      {"sum", "A + B"},
      {"difference", "A - B"},
      {"product", "A * B"},
      {"determinant", "Determinant(A)"},
      {"trace", "Trace(A)"},
      {"inverse", "Inverse(A)"},
      {"adjoint", "Adjoint(A), by cofactors"},
      {"adjoint-by-inverse", "Adjoint(A) (by inverse)"},
      {"lu", "LU factors of A (pivoting as OptPivot says)"},
      {"qr", "QR factors of A"},
      {"definiteness", "Definiteness of A"},
      {"eigen", "Eigen(A), steered by txtError, txtMaxcy, txtErs and txtPert"},
      {"transpose", "Transpose(A)"},
      {"scale", "Multiply A by scalar (txtScalar)"},
      {"shift", "Shift A by scalar (txtShift)"},
      {"special", "Create special matrix (OptCreate, txtRowsCreated, ...)"},
      {"symmetry", "Symmetry of A"},
      {"exchange", "A <==> B"},
      {"solve", "Solve the system panel's system in its mode (--mode)"},
      {"exact-determinant", "the Exact window's Determinant, in fractions"},
      {"exact-inverse", "the Exact window's Inverse"},
      {"exact-adjoint", "the Exact window's Adjoint"},
      {"exact-product", "the Exact window's A * B"},
      {"exact-sum", "the Exact window's A + B"},
      {"exact-difference", "the Exact window's A - B"},
      {"exact-transpose", "the Exact window's Transpose"},
      {"exact-lu", "the Exact window's LU factors"},
      {"rref", "the reduced row echelon form, with the rank and a null-space basis"},
      {"characteristic", "the characteristic polynomial and its rational roots"},
      {"exact-solve", "the system panel's system solved exactly: every solution"},
  };
  return names;
}

namespace {

bool IsTask(std::string_view word) {
  const auto& names = TaskNames();
  // The whole word has to match, case included: "Sum" is no task and would be taken for a project
  // file.
  return std::any_of(names.begin(), names.end(), [&](const TaskName& t) { return t.name == word; });
}

// Index 0 is a mode of its own, so an unknown word gives an empty optional rather than a number.
std::optional<int> ModeOf(std::string_view word) {
  if (word == "one-shot") return 0;
  if (word == "lu") return 1;
  if (word == "least-squares") return 2;
  return std::nullopt;
}

std::optional<OutputForm> FormOf(std::string_view word) {
  if (word == "text") return OutputForm::Text;
  if (word == "tsv") return OutputForm::Tsv;
  if (word == "json") return OutputForm::Json;
  if (word == "latex") return OutputForm::Latex;
  return std::nullopt;
}

}  // namespace

Parsed ParseOptions(const std::vector<std::string>& args) {
  Parsed p;
  Options& o = p.options;
  // Returns a copy of p with the error set. The options read so far are still in it, so a caller
  // has to look at error before using them.
  auto fail = [&](std::string why) {
    p.error = std::move(why);
    return p;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An option's value is the next word, or what follows "=" in the same one.
    std::string name = arg;
    std::optional<std::string> inlineValue;
    // Words without the two dashes are not split, so a project file may have "=" in its name.
    if (arg.rfind("--", 0) == 0) {
      // The first "=" splits, and later ones stay in the value: "--set=txtScalar=2.5" gives the
      // name "--set" and the value "txtScalar=2.5", which --set then splits again.
      if (const auto eq = arg.find('='); eq != std::string::npos) {
        name = arg.substr(0, eq);
        inlineValue = arg.substr(eq + 1);
      }
    }
    // Taking the value from the next word moves i on, so that the loop does not read that word
    // again as an option or a file. A second call for the same option would swallow one word more;
    // each branch therefore calls it once at most.
    auto value = [&]() -> std::optional<std::string> {
      if (inlineValue) return inlineValue;
      if (i + 1 >= args.size()) return std::nullopt;
      // The next word is taken whatever it looks like, which lets "-" through as the name for
      // standard input; likewise "--A --B" makes "--B" the file of A.
      return args[++i];
    };
    // When there is no value left, the target keeps what it had and the caller reports the error.
    auto takeInto = [&](std::string& into) -> bool {
      const std::optional<std::string> v = value();
      if (!v) return false;
      into = *v;
      return true;
    };
    if (name == "--help" || name == "-h") {
      o.help = true;
    } else if (name == "--version") {
      o.version = true;
    } else if (name == "--each") {
      o.each = true;
    } else if (name == "--checks") {
      o.checks = true;
    } else if (name == "--A" || name == "--B" || name == "--system" || name == "--lu" ||
               name == "--listing" || name == "--pdf" || name == "--save" || name == "--out") {
      // The last arm catches whatever the condition above lets in and no earlier arm names. An
      // option added to that condition needs an arm here too, or its file name would land in
      // o.out. A repeated option overwrites its earlier value.
      std::string& into = name == "--A"        ? o.a
                          : name == "--B"      ? o.b
                          : name == "--system" ? o.system
                          : name == "--lu"     ? o.lu
                          : name == "--listing" ? o.listing
                          : name == "--pdf"    ? o.pdf
                          : name == "--save"   ? o.save
                                               : o.out;
      // The empty test catches "--A=", which does have a value, but one without characters.
      if (!takeInto(into) || into.empty()) return fail(name + " needs a file name.");
    } else if (name == "--mode") {
      const std::optional<std::string> v = value();
      // A missing value and an unknown word both leave mode empty and share one message.
      const std::optional<int> mode = v ? ModeOf(*v) : std::nullopt;
      if (!mode) return fail("--mode is one of one-shot, lu and least-squares.");
      o.mode = mode;
    } else if (name == "--format") {
      const std::optional<std::string> v = value();
      const std::optional<OutputForm> form = v ? FormOf(*v) : std::nullopt;
      if (!form) return fail("--format is one of text, tsv, json and latex.");
      o.form = *form;
    } else if (name == "--set") {
      const std::optional<std::string> v = value();
      const std::size_t eq = v ? v->find('=') : std::string::npos;
      // A name is required, a value is not: "=2.5" is refused, while "txtScalar=" passes with an
      // empty value. Repeated names are all kept, in order.
      if (!v || eq == 0 || eq == std::string::npos) return fail("--set takes NAME=VALUE, as in --set txtScalar=2.5.");
      o.settings.push_back({v->substr(0, eq), v->substr(eq + 1)});
    } else if (name == "--seed") {
      const std::optional<std::string> v = value();
      std::uint32_t seed = 0;
      if (!v || v->empty() ||
          std::from_chars(v->data(), v->data() + v->size(), seed).ptr != v->data() + v->size()) {
        return fail("--seed takes a whole number from 0 to 4294967295.");
      }
      // The length test lets a lone "-" pass on to the branches below instead of calling it an
      // unknown option.
      o.seed = seed;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return fail("Unknown option " + arg + "; mxb-batch --help lists them.");
    } else if (IsTask(arg)) {
      o.tasks.push_back(arg);
    } else {
      // The first task closes the list of projects, so "a.mxb sum b.mxb" fails at "b.mxb". It also
      // means that a misspelt task is reported here when it follows a task, but counts as a
      // project file when it comes first.
      if (!o.tasks.empty()) {
        return fail("\"" + arg + "\" is no task name, and project files come before the tasks; mxb-batch --help lists the tasks.");
      }
      o.projects.push_back(arg);
    }
  }
  // Help and version need no consistent set of inputs, so the rules below are skipped. An error
  // inside the loop has already returned by now, even with --help among the words.
  if (o.help || o.version) return p;
  if (o.each) {
    if (o.projects.empty()) return fail("--each needs project files.");
    if (o.out.empty()) return fail("--each needs --out FOLDER for its outputs.");
    if (o.a == "-" || o.b == "-" || o.system == "-") return fail("--each cannot read standard input.");
  } else {
    if (o.projects.size() > 1) return fail("Several project files are read with --each.");
    if (!o.out.empty()) return fail("--out is the folder of --each.");
  }
  // Each comparison counts as 0 or 1. Standard input can be read through once, so two inputs
  // naming "-" could not both get their text.
  const int fromInput = (o.a == "-") + (o.b == "-") + (o.system == "-");
  if (fromInput > 1) return fail("Only one of --A, --B and --system can read standard input.");
  return p;
}

std::string HelpText() {
  std::string h =
      "Usage: mxb-batch [OPTION...] [PROJECT.mxb...] [TASK...]\n"
      "\n"
      "Runs the tasks of the Matrivo workbench without a screen: the same handlers as the\n"
      "windows, the same bits. Inputs are read first, then the settings are made, then the\n"
      "tasks run in order, each with its checks, as the buttons would run them.\n"
      "\n"
      "Input:\n"
      "  PROJECT.mxb          a project file to start from\n"
      "  --A FILE, --B FILE   A or B from a matrix file, or from delimited text when FILE\n"
      "                       ends in .tsv, .csv or .txt or is - (standard input): rows on\n"
      "                       lines, entries separated by tabs, semicolons, commas or blanks\n"
      "  --system FILE        the system of equations: a system file, or delimited text\n"
      "                       with the right-hand side in the last column\n"
      "  --mode MODE          the system's mode: one-shot, lu or least-squares\n"
      "  --lu FILE            saved LU factors from an LU-factor file\n"
      "  --set NAME=VALUE     a field of the main window by its name: a text box\n"
      "                       (txtScalar=2.5, txtError=1e-9), an option by its caption or\n"
      "                       index (OptPivot=No, OptCreate=Random), a check box (1 or 0)\n"
      "  --seed N             the random generator's seed (default 1)\n"
      "\n"
      "Tasks:\n";
  for (const TaskName& t : TaskNames()) {
    std::string line = "  " + std::string(t.name);
    // Brings the descriptions to the column used by the fixed text: "  sum" has 5 characters and
    // gets 18 blanks. The longest name, "adjoint-by-inverse", takes 20 with its indent and leaves
    // 3. resize also cuts, so a name of more than 21 characters would lose its end.
    line.resize(23, ' ');
    h += line + std::string(t.what) + "\n";
  }
  h +=
      "\n"
      "Output:\n"
      "  --format FORM        text (the grids' wide texts, default), tsv (shortest digits\n"
      "                       that read back to the same bits), json or latex\n"
      "  --listing FILE       the printed listing of the workbench as text (- for stdout)\n"
      "  --pdf FILE           the printed listing as a PDF file\n"
      "  --checks             the Checks window's text after the results: residuals,\n"
      "                       condition numbers, LAPACK's second opinion, verdicts\n"
      "  --save FILE          the resulting workbench as a project file\n"
      "  --each               every PROJECT on its own, its output into --out FOLDER as\n"
      "                       NAME.txt, .tsv, .json or .tex; in the names of --listing,\n"
      "                       --pdf and --save, % stands for NAME\n"
      "  --out FOLDER         the folder of --each's outputs\n"
      "  --help, --version\n"
      "\n"
      "The exact-... tasks, rref and characteristic run the Exact window's list on A (and\n"
      "B, or the system) in fractions: their lines and matrices follow the results.\n"
      "\n"
      "The Results-log lines come first, then each result. Messages go to standard error\n"
      "with the words of the message box. Exit status: 0 done, 1 a task refused or\n"
      "faulted (the tasks after it still run), 2 bad input or usage.\n";
  return h;
}

}  // namespace mxb::batch
