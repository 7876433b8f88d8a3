#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mxb::batch {

enum class OutputForm { Text, Tsv, Json, Latex };

// What one run of mxb-batch was asked to do, as its command line says.
struct Options {
  std::vector<std::string> projects;  // project files; with `each`, every one on its own
  std::string a;                      // A, B and the system: a matrix file, or delimited
  std::string b;                      //   text (.tsv, .csv, .txt, or "-" for standard input)
  std::string system;
  std::string lu;                     // saved LU factors from an LU-factor file
  std::optional<int> mode;            // the system panel's mode, as an OptSystem index
  struct Setting {
    std::string name;
    std::string value;
  };
  std::vector<Setting> settings;      // fields of the main window, in the order given
  std::vector<std::string> tasks;     // task names, run in order
  OutputForm form = OutputForm::Text;
  std::string listing;                // file names; "%" stands for the project's name
  std::string pdf;
  std::string save;
  bool each = false;
  std::string out;                    // the folder of --each's outputs
  std::optional<std::uint32_t> seed;
  bool checks = false;                // the Checks window's text after the results
  bool help = false;
  bool version = false;
};

// The options, or a usage error in words.
struct Parsed {
  Options options;
  std::string error;  // empty when the command line is sound
};
Parsed ParseOptions(const std::vector<std::string>& args);

// The names of the tasks and what each runs, for --help and the parser.
struct TaskName {
  std::string_view name;
  std::string_view what;
};
const std::vector<TaskName>& TaskNames();

// The text of --help.
std::string HelpText();

}  // namespace mxb::batch
