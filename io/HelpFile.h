#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct chmFile;

namespace mxb {

// One entry of a help file's table of contents or index: its title, the page it
// shows (a path inside the help file, possibly with a #fragment; empty for a heading
// without a page) and the entries below it.
struct HelpTopic {
  std::string name;
  std::string local;
  std::vector<HelpTopic> children;

  bool operator==(const HelpTopic&) const = default;
};

// Reads a sitemap, the HTML form of a table of contents (.hhc) or an index (.hhk):
// every <OBJECT type="text/sitemap"> with its "Name" and "Local" parameters, nested as
// the <UL> lists nest them. Whatever else the text holds is passed over; broken
// markup gives the entries that could be read, never a failure.
std::vector<HelpTopic> ParseSitemap(std::string_view html);

// A compiled HTML help file (.chm), read with chmlib.
class HelpFile {
 public:
  // Opens the file; on failure returns nothing and sets error to a sentence for the
  // person (a missing file, a file that is not a compiled help file, one without a
  // table of contents).
  static std::unique_ptr<HelpFile> Open(const std::string& path, std::string& error);
  ~HelpFile();
  HelpFile(const HelpFile&) = delete;
  HelpFile& operator=(const HelpFile&) = delete;

  // The content of a page or other object, by its path inside the file ("/index.html";
  // a missing leading slash is added, a #fragment or ?query is dropped). Nothing when
  // the file holds no such object or it cannot be read whole.
  std::optional<std::string> Read(std::string_view objectPath) const;

  const std::string& title() const { return title_; }
  // The page shown first, as the file names it (may be empty).
  const std::string& defaultTopic() const { return defaultTopic_; }
  const std::vector<HelpTopic>& contents() const { return contents_; }
  const std::vector<HelpTopic>& index() const { return index_; }

 private:
  explicit HelpFile(chmFile* file);
  // An object by its exact path.
  std::optional<std::string> ReadObject(const std::string& path) const;
  void ReadSystemRecords(std::string& contentsFile, std::string& indexFile);
  std::string FindObjectEndingWith(std::string_view extension) const;

  chmFile* file_;
  std::string title_;
  std::string defaultTopic_;
  std::vector<HelpTopic> contents_;
  std::vector<HelpTopic> index_;
};

}  // namespace mxb
