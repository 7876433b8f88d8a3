/*
 * Turns parsed options into an exit status by driving the program's own click and change handlers
 * on a workbench with no person in front of it. BatchMain parses, RunBatch makes one Run per
 * workbench, and Run::Go reads inputs, applies settings, runs the tasks and writes the outputs, in
 * that order, on one Core. Handlers report trouble through message boxes, so a step counts as
 * failed when the desktop's message count has moved. Trouble with inputs, settings or outputs
 * throws Stop and ends the run; a refused task only marks the status.
 */
#include "batch/BatchRun.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>

#include "batch/BatchDesktop.h"
#include "batch/BatchOutput.h"
#include "core/Dispatch.h"
#include "core/checks/ChecksView.h"
#include "core/exact/ExactView.h"
#include "core/Lifecycle.h"
#include "core/MatrixPanel.h"
#include "core/NumberText.h"
#include "core/grids/GridClipboard.h"
#include "core/mainwindow/ControlIds.h"
#include "core/mainwindow/MainWindowEvents.h"
#include "core/mainwindow/SettingHandlers.h"
#include "core/systems/SystemPanel.h"
#include "io/FileAccess.h"
#include "io/MatrixFiles.h"
#include "io/ProjectFile.h"
#include "report/PdfFile.h"
#include "report/Reports.h"

namespace mxb::batch {

namespace {

// Where a stage of the run went wrong; the words were written to standard error.
struct Stop {
  // One of the statuses of BatchRun.h. Go returns it unchanged from the input stage, and the
  // larger of it and the tasks' status from the output stage.
  int status;
};

// The Exact window's task a task name runs.
std::optional<ExactTaskId> ExactTaskNamed(std::string_view name) {
  struct Entry {
    std::string_view name;
    ExactTaskId id;
  };
  static constexpr Entry kExact[] = {
      {"exact-determinant", ExactTaskId::Determinant},
      {"exact-inverse", ExactTaskId::Inverse},
      {"exact-adjoint", ExactTaskId::Adjoint},
      {"exact-product", ExactTaskId::Product},
      {"exact-sum", ExactTaskId::Sum},
      {"exact-difference", ExactTaskId::Difference},
      {"exact-transpose", ExactTaskId::Transpose},
      {"exact-lu", ExactTaskId::LUFactors},
      {"rref", ExactTaskId::RowEchelon},
      {"characteristic", ExactTaskId::Characteristic},
      {"exact-solve", ExactTaskId::System},
  };
  for (const Entry& e : kExact) {
    if (e.name == name) return e.id;
  }
  // No match is an ordinary result: RunTask then looks the name up among the task buttons.
  return std::nullopt;
}

// The task button a task name presses; -1 for the names that are not task buttons.
TaskId TaskButton(std::string_view name) {
  struct Entry {
    std::string_view name;
    TaskId id;
  };
  static constexpr Entry kButtons[] = {
      {"sum", Task::Sum},
      {"difference", Task::Difference},
      {"product", Task::Product},
      {"determinant", Task::Determinant},
      {"trace", Task::Trace},
      {"inverse", Task::Inverse},
      {"adjoint", Task::Adjoint},
      {"adjoint-by-inverse", Task::AdjointByInverse},
      {"lu", Task::LUFactors},
      {"qr", Task::QRFactors},
      {"definiteness", Task::Definiteness},
      {"eigen", Task::Eigen},
      {"transpose", Task::Transpose},
      {"scale", Task::MultiplyByScalar},
      {"shift", Task::ShiftByScalar},
      {"special", Task::SpecialMatrix},
      {"symmetry", Task::Symmetry},
  };
  for (const Entry& e : kButtons) {
    if (e.name == name) return e.id;
  }
  return -1;
}

// Chooses between the two ways in: true means the text is read here and pasted, false that a
// Retrieve handler opens the file. The comparison is case-sensitive, so "a.csv" is pasted and
// "a.CSV" goes to Retrieve.
bool IsDelimitedText(const std::string& path) {
  if (path == "-") return true;
  const std::string ext = std::filesystem::path(path).extension().string();
  return ext == ".tsv" || ext == ".csv" || ext == ".txt";
}

// One workbench of the run, from its inputs to its outputs.
class Run {
 public:
  Run(const Options& options, Streams streams, std::string project)
      : o_(options), s_(streams), project_(std::move(project)), core_(desktop_) {
    desktop_.onMessage = [this](const MessageRequest& request) {
      s_.err << Prefix() << MessageText(request) << '\n';
    };
    if (o_.seed) desktop_.seed = *o_.seed;
  }

  // The run's exit status, with its output written.
  int Go(std::ostream& out) {
    // Settings follow the inputs, so a --set acts on the loaded workbench and overrides what the
    // project brought. No task has run yet, so a failure here leaves without any output.
    try {
      ReadInputs();
      MakeSettings();
    } catch (const Stop& stop) {
      return stop.status;
    } catch (const UnansweredQuestion& q) {
      s_.err << Prefix() << q.what() << '\n';
      return kBadInput;
    }
    // Taken after the inputs are in, so lines the log already holds stay out of the output. With
    // 12 lines here and 3 more from the tasks, WriteOutputs copies those at index 12 to 14. The
    // tasks must not shorten the log below this mark.
    const std::size_t logStart = core_.results.lines.size();
    int status = kDone;
    for (const std::string& task : o_.tasks) {
      // A refusal does not end the loop: later tasks still run, and a later success does not clear
      // the status.
      if (!RunTask(task)) status = kTaskRefused;
    }
    try {
      WriteOutputs(out, logStart);
    } catch (const Stop& stop) {
      // Relies on the statuses growing with severity: a refused task (1) followed by a file that
      // cannot be written (2) gives 2.
      return std::max(status, stop.status);
    } catch (const UnansweredQuestion& q) {
      s_.err << Prefix() << q.what() << '\n';
      return kBadInput;
    }
    return status;
  }

 private:
  // With several projects, each message names the one it is about.
  std::string Prefix() const { return o_.each ? project_ + ": " : std::string(); }

  // Stop carries no words, so the message has to be written before the throw. Since this does not
  // return, callers may use the value they have just tested, as in *shape after a failed
  // BlockShape.
  [[noreturn]] void Fail(const std::string& why, int status = kBadInput) {
    s_.err << Prefix() << why << '\n';
    throw Stop{status};
  }

  // Runs a handler that reports its failures in message boxes; true when it showed none.
  template <class F>
  bool Quietly(F&& handler) {
    // A handler that gives up without a message still counts as success here. Callers that need a
    // result therefore also check for it, as ReadMatrix does with exists(f).
    const int before = desktop_.messageCount;
    handler();
    return desktop_.messageCount == before;
  }

  std::string ReadText(const std::string& path) {
    // Standard input is read to its end, so only one input of a run can usefully be "-".
    if (path == "-") {
      return std::string(std::istreambuf_iterator<char>(s_.in), std::istreambuf_iterator<char>());
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail("The file \"" + path + "\" cannot be opened.");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) Fail("The file \"" + path + "\" cannot be read.");
    return text;
  }

  std::string SourceName(const std::string& path) const {
    return path == "-" ? std::string("standard input") : "\"" + path + "\"";
  }

  // The order matters: the project comes first so that matrices and a system named on their own
  // replace its contents, and the mode is selected before the system because ReadSystem sizes
  // delimited text by it.
  void ReadInputs() {
    if (!project_.empty()) {
      if (!ReadProject(core_, project_)) throw Stop{kBadInput};
    }
    if (!o_.lu.empty()) {
      // The Retrieve handler takes no path, so the name is left with the desktop before the click.
      desktop_.fileNames.push_back(o_.lu);
      if (!Quietly([&] { cmdRetrieveLU_Click(core_); })) throw Stop{kBadInput};
    }
    if (!o_.a.empty()) ReadMatrix(FrameId::A, o_.a);
    if (!o_.b.empty()) ReadMatrix(FrameId::B, o_.b);
    if (o_.mode) SelectMode(*o_.mode);
    if (!o_.system.empty()) ReadSystem(o_.system);
  }

  // A or B from a matrix file as Retrieve reads it, or typed in from delimited text
  // as Create and a paste would put it in: the cells keep the texts as written.
  void ReadMatrix(FrameId f, const std::string& path) {
    const bool isA = f == FrameId::A;
    if (!IsDelimitedText(path)) {
      desktop_.fileNames.push_back(path);
      if (!Quietly([&] { isA ? cmdRetrieveA_Click(core_) : cmdRetrieveB_Click(core_); })) {
        throw Stop{kBadInput};
      }
      return;
    }
    const std::string text = ReadText(path);
    const auto shape = BlockShape(text);
    if (!shape) Fail(SourceName(path) + " holds no numbers for " + (isA ? "A." : "B."));
    // A matrix given on the command line takes the place of the project's, as
    // Retrieve would: the results computed from the old one stay.
    if (core_.wb.exists(f)) isA ? RemoveMatrixA(core_) : RemoveMatrixB(core_);
    // Create takes its size from these boxes, so they are filled first: a block of 3 lines by 2
    // columns puts "3" in the rows box and "2" in the columns box. The paste comes last, since it
    // needs the created frame.
    core_.main[isA ? ctl::txtRowsA : ctl::txtRowsB].text = IntegerText(shape->first);
    core_.main[isA ? ctl::txtColsA : ctl::txtColsB].text = IntegerText(shape->second);
    if (!Quietly([&] { isA ? cmdCreateA_Click(core_) : cmdCreateB_Click(core_); }) ||
        !core_.wb.exists(f)) {
      throw Stop{kBadInput};
    }
    if (!PasteText(core_, f, text, SourceName(path))) throw Stop{kBadInput};
  }

  void SelectMode(int mode) {
    SelectOption(core_.main, ctl::OptSystem, mode);
    OptSystem_Click(core_, mode);
  }

  void ReadSystem(const std::string& path) {
    if (!IsDelimitedText(path)) {
      desktop_.fileNames.push_back(path);
      if (!Quietly([&] { cmdRetrieveSystem_Click(core_); })) throw Stop{kBadInput};
      return;
    }
    const std::string text = ReadText(path);
    const auto shape = BlockShape(text);
    if (!shape) Fail(SourceName(path) + " holds no numbers for the system.");
    if (core_.wb.exists(FrameId::System)) ResetSystem(core_);
    // In mode 2 one column of the block is not an unknown: 3 lines of 5 numbers make 3 equations
    // in 4 unknowns. In the other modes the unknowns box is left to the handlers. It is written
    // after txtEquations_Change, so nothing that handler does can overwrite it.
    const int mode = SelectedOption(core_.main, ctl::OptSystem);
    core_.main[ctl::txtEquations].text = IntegerText(shape->first);
    txtEquations_Change(core_);
    if (mode == 2) core_.main[ctl::txtUnknowns].text = IntegerText(shape->second - 1);
    if (!Quietly([&] { cmdCreateSystem_Click(core_); }) || !core_.wb.exists(FrameId::System)) {
      throw Stop{kBadInput};
    }
    if (!PasteText(core_, FrameId::System, text, SourceName(path))) throw Stop{kBadInput};
  }

  // A field of the main window set as a person sets it, its handler run after it.
  // The fields are named as the screen names them: here a misspelt name is the
  // person's, and is refused with a message.
  void MakeSettings() {
    // Settings apply in the order given, so each handler sees the fields set before it, and the
    // last of two values for one field stands. The value is stored before the handler runs because
    // the handler gets only the Core. A field without a handler is just set.
    for (const Options::Setting& s : o_.settings) {
      const std::string& name = s.name;
      if (const std::optional<ControlArray> group = ctl::ArrayNamed(name); group && name.rfind("Opt", 0) == 0) {
        SetOption(name, *group, s.value);
      } else if (!core_.main.HasName(name)) {
        Fail("--set " + name + ": the main window has no field of that name.");
      } else if (name.rfind("chk", 0) == 0) {
        if (s.value != "0" && s.value != "1") Fail("--set " + name + " takes 1 or 0.");
        core_.main.ByName(name).checked = s.value == "1";
        if (SettingHandler h = CheckBoxClickHandler(name)) h(core_);
      } else if (name.rfind("txt", 0) == 0) {
        core_.main.ByName(name).text = s.value;
        if (SettingHandler h = TextChangeHandler(name)) h(core_);
      } else {
        Fail("--set " + name + ": that is no text box, option or check box.");
      }
    }
  }

  void SetOption(const std::string& name, ControlArray group, const std::string& value) {
    int chosen = -1;
    std::string captions;
    // A button is chosen by caption or by index counted from 0, so "2" picks the third. The loop
    // runs through the whole group even after a match, because it also gathers the captions for
    // the refusal message.
    for (int i = 0; i < group.extent; ++i) {
      const std::string& caption = core_.main[group(i)].text;
      if (value == caption || value == std::to_string(i)) chosen = i;
      captions += (i == 0 ? "\"" : ", \"") + caption + "\"";
    }
    if (chosen < 0) Fail("--set " + name + " is one of " + captions + ", or the index of one.");
    SelectOption(core_.main, group, chosen);
    if (OptionHandler h = OptionClickHandler(name)) h(core_, chosen);
  }

  // One task as its button runs it; false when it refused or faulted.
  bool RunTask(const std::string& name) {
    try {
      if (name == "solve") return Quietly([&] { cmdSolve_Click(core_); });
      if (name == "exchange") {
        // Checked here and written straight to the error stream, so the handler is not called
        // unless both matrices exist.
        if (!core_.wb.exists(FrameId::A) || !core_.wb.exists(FrameId::B)) {
          s_.err << Prefix() << "A <==> B needs both matrices.\n";
          return false;
        }
        return Quietly([&] { cmdExchangeAandB_Click(core_); });
      }
      if (const std::optional<ExactTaskId> exact = ExactTaskNamed(name)) return RunExact(*exact);
      const TaskId t = TaskButton(name);
      if (t == Task::MultiplyByScalar || t == Task::ShiftByScalar) changedA_ = true;
      return Quietly([&] { cmdTask_Click(core_, t); });
    } catch (const UnansweredQuestion& q) {
      // A question the batch cannot answer ends this task only; Go carries on with the next one.
      s_.err << Prefix() << q.what() << '\n';
      return false;
    }
  }

  // A task of the Exact window's list, run as a click on it would run it; its lines
  // and matrices, in fractions, join the output after the 64-bit results.
  bool RunExact(ExactTaskId task) {
    // The click handler takes a row of the list, not an id, so the id is turned into its position
    // in ExactTasks(). The same index later fetches the caption.
    int index = 0;
    for (const ExactTaskInfo& info : ExactTasks()) {
      if (info.id == task) break;
      ++index;
    }
    ExactView view;
    // Silence is not enough: the view must also hold a task, or there would be nothing to print.
    if (!Quietly([&] { lstExactTasks_Click(core_, view, index); }) || !view.task) return false;
    std::string text = "Exact: " + std::string(ExactTasks()[static_cast<std::size_t>(index)].caption) + "\n";
    for (const std::string& line : view.lines) text += line + "\n";
    for (const ExactBlock& block : view.blocks) {
      text += block.name + ", " + IntegerText(block.value.rows()) + " by " + IntegerText(block.value.cols()) + ":\n";
      text += o_.form == OutputForm::Latex ? MatrixLatex(block.value) : MatrixText(block.value);
      if (!text.empty() && text.back() != '\n') text += '\n';
    }
    exact_ += text;
    return true;
  }

  // "%" in an output's name stands for the project's name.
  std::string Named(const std::string& pattern) const {
    // For data/run1.mxb, "%-list.txt" becomes "run1-list.txt", and with --each it is placed in the
    // output folder. Without a project the stem is "workbench". Each "%" is replaced; there is no
    // way to write a literal one.
    std::string stem = project_.empty() ? std::string("workbench")
                                        : std::filesystem::path(project_).stem().string();
    std::string name;
    for (char ch : pattern) {
      if (ch == '%') {
        name += stem;
      } else {
        name += ch;
      }
    }
    if (o_.each) return (std::filesystem::path(o_.out) / name).string();
    return name;
  }

  void WriteFile(const std::string& path, const std::string& bytes) {
    if (path == "-") {
      s_.out << bytes;
      return;
    }
    if (!WriteFileSafely(core_, path, [&](std::ostream& out) { out << bytes; })) throw Stop{kBadInput};
  }

  // The workbench goes out first, then the exact results, the checks, the listing and PDF, and the
  // saved project. A failure throws at once: what was already written stays, and what follows, the
  // save included, is not done.
  void WriteOutputs(std::ostream& out, std::size_t logStart) {
    const std::vector<std::string> log(core_.results.lines.begin() + static_cast<std::ptrdiff_t>(logStart),
                                       core_.results.lines.end());
    WriteWorkbench(out, core_, o_.form, log, changedA_);
    if (!exact_.empty()) out << '\n' << exact_;
    if (o_.checks) {
      // Must come before ChecksLines, which reads core_.checks.
      FollowLastTask(core_);
      out << '\n';
      for (const std::string& line : ChecksLines(core_.checks)) out << line << '\n';
    }
    if (!o_.listing.empty() || !o_.pdf.empty()) {
      // Emptied first, so that an empty list after the print can only mean this print produced
      // nothing. One print serves both the text listing and the PDF.
      desktop_.printer.printed.clear();
      mnuPrint_Click(core_);
      if (desktop_.printer.printed.empty()) Fail("The workbench holds nothing to list.", kTaskRefused);
      const PrintDocument& listing = desktop_.printer.printed.back();
      if (!o_.listing.empty()) {
        std::string text;
        for (std::size_t i = 0; i < listing.lines.size(); ++i) {
          text += listing.lines[i];
          text += '\n';
        }
        WriteFile(Named(o_.listing), text);
      }
      if (!o_.pdf.empty()) WriteFile(Named(o_.pdf), PdfOfDocument(listing));
    }
    if (!o_.save.empty()) {
      if (!WriteProject(core_, Named(o_.save))) throw Stop{kBadInput};
    }
  }

  // Held by reference: the caller's options must outlive the Run.
  const Options& o_;
  Streams s_;
  std::string project_;
  // Must stay declared before core_, which is constructed on it: members are built in this order
  // and destroyed in reverse. Its message callback captures this, so a Run must not be moved or
  // copied.
  BatchDesktop desktop_;
  Core core_;
  bool changedA_ = false;
  std::string exact_;  // the exact tasks' output, in the order they ran
};

const char* Extension(OutputForm form) {
  switch (form) {
    case OutputForm::Text: return ".txt";
    case OutputForm::Tsv: return ".tsv";
    case OutputForm::Json: return ".json";
    case OutputForm::Latex: return ".tex";
  }
  return ".txt";
}

}  // namespace

int RunBatch(const Options& options, Streams streams) {
  if (!options.each) {
    Run run(options, streams, options.projects.empty() ? std::string() : options.projects.front());
    return run.Go(streams.out);
  }
  // create_directories reports no error for a folder that already exists, so a rerun into the same
  // folder is accepted.
  std::error_code error;
  std::filesystem::create_directories(options.out, error);
  if (error || !std::filesystem::is_directory(options.out)) {
    streams.err << "The folder \"" << options.out << "\" cannot be made.\n";
    return kBadInput;
  }
  int worst = kDone;
  for (const std::string& project : options.projects) {
    Run run(options, streams, project);
    // The output is gathered in memory and its file written whatever the status, so a project that
    // fails to load still leaves a file, with nothing in it. For data/run1.mxb in tsv form that
    // file is run1.tsv in the output folder.
    std::ostringstream text;
    int status = run.Go(text);
    const std::string path =
        (std::filesystem::path(options.out) / std::filesystem::path(project).stem()).string() +
        Extension(options.form);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text.str();
    // Closed before the test, because buffered bytes may only fail to reach the disk at the close.
    file.close();
    if (!file) {
      streams.err << project << ": the output \"" << path << "\" cannot be written.\n";
      status = kBadInput;
    }
    // One bad project does not stop the others: statuses 0, 2 and 1 give 2.
    worst = std::max(worst, status);
  }
  return worst;
}

// A usage error wins over --help and --version, and --help over --version; none of the three
// starts a run.
int BatchMain(const std::vector<std::string>& args, Streams streams) {
  const Parsed parsed = ParseOptions(args);
  if (!parsed.error.empty()) {
    streams.err << "mxb-batch: " << parsed.error << '\n';
    return kBadInput;
  }
  if (parsed.options.help) {
    streams.out << HelpText();
    return kDone;
  }
  if (parsed.options.version) {
    streams.out << "mxb-batch (Matrivo) " << MATRIVO_VERSION << '\n';
    return kDone;
  }
  return RunBatch(parsed.options, streams);
}

}  // namespace mxb::batch
