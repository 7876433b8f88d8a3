/*
 * Opens a compiled help file through chm_lib and turns its contents and index, both sitemap
 * markup, into trees of topics. HelpFile::Open drives the work: ReadSystemRecords supplies the
 * names of the two files, a search by extension stands in for a name it did not give, and
 * ParseSitemap builds the trees. Read reduces a link to an object path before ReadObject loads the
 * bytes. A missing table of contents makes Open fail, while a missing index only leaves that tree
 * empty. The HelpFile owns the chm handle and closes it when destroyed.
 */
#include "io/HelpFile.h"

#include <chm_lib.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace mxb {

namespace {

// No page or contents file of ours comes near this; a larger object is taken for a
// damaged file rather than allocated.
constexpr std::uint64_t kLargestObject = 64u * 1024u * 1024u;

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool SameText(std::string_view a, std::string_view b) {
  // The sizes are compared first because this form of std::equal reads b for the full length of a.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && SameText(s.substr(s.size() - tail.size()), tail);
}

void AppendUtf8(std::string& out, std::uint32_t cp) {
  // Zero, surrogates and values past the last code point become U+FFFD, so that the output stays
  // valid UTF-8.
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    // The lead byte marks the length and each later byte carries six bits: 0xA0 gives 0xC0 | 2 =
    // 0xC2, then 0x80 | 0x20 = 0xA0.
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The character references that sitemap values use; an unknown one stays as written.
std::string DecodeEntities(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '&') {
      out += s[i];
      continue;
    }
    const std::size_t semi = s.find(';', i);
    // At most nine characters may stand between the ampersand and the semicolon, so a stray
    // ampersand in running text is not paired with a distant semicolon.
    if (semi == std::string_view::npos || semi - i > 10) {
      out += s[i];
      continue;
    }
    const std::string_view name = s.substr(i + 1, semi - i - 1);
    bool known = true;
    if (name == "amp") out += '&';
    else if (name == "lt") out += '<';
    else if (name == "gt") out += '>';
    else if (name == "quot") out += '"';
    else if (name == "apos") out += '\'';
    else if (name == "nbsp") AppendUtf8(out, 0xA0);
    else if (name.size() > 1 && name[0] == '#') {
      const bool hex = name[1] == 'x' || name[1] == 'X';
      // For "#x41" the digits are "41", and the loop gives 4 * 16 + 1 = 65, the letter A.
      const std::string_view digits = name.substr(hex ? 2 : 1);
      std::uint32_t cp = 0;
      known = !digits.empty();
      for (char c : digits) {
        const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                      : hex && std::isxdigit(static_cast<unsigned char>(c)) ? Lower(c) - 'a' + 10
                                                                            : -1;
        // The range is tested before a digit is added, so cp stays within 0x10FFFF * 16 + 15 and
        // cannot overflow. A last digit that overshoots is left to AppendUtf8, which replaces the
        // value.
        if (d < 0 || cp > 0x10FFFF) {
          known = false;
          break;
        }
        cp = cp * (hex ? 16u : 10u) + static_cast<std::uint32_t>(d);
      }
      if (known) AppendUtf8(out, cp);
    } else {
      known = false;
    }
    if (known) {
      // The loop's own increment then steps past the semicolon.
      i = semi;
    } else {
      out += s[i];
    }
  }
  return out;
}

// One tag of the markup: its lower-case name ("ul", "/ul", "object") and attributes.
struct Tag {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;  // names in lower case

  // The name must be given in lower case; of repeated attributes the first wins, and a missing one
  // reads as empty.
  std::string Attribute(std::string_view n) const {
    for (const auto& [key, value] : attributes) {
      if (key == n) return value;
    }
    return {};
  }
};

// Reads the tag that starts at html[pos] == '<'; pos ends after it.
Tag ReadTag(std::string_view html, std::size_t& pos) {
  Tag tag;
  std::size_t i = pos + 1;
  auto space = [&](std::size_t k) {
    return k < html.size() && std::isspace(static_cast<unsigned char>(html[k]));
  };
  while (i < html.size() && !space(i) && html[i] != '>') tag.name += Lower(html[i++]);
  // A self-closing tag without a space, such as br/, loses its slash here; the leading slash of a
  // closing tag stays.
  if (!tag.name.empty() && tag.name.back() == '/') tag.name.pop_back();
  // Each pass consumes at least one character, be it a separator, a key or an equals sign, so
  // malformed markup cannot stall the loop.
  while (i < html.size() && html[i] != '>') {
    while (space(i) || (i < html.size() && html[i] == '/')) ++i;
    std::string key;
    while (i < html.size() && !space(i) && html[i] != '=' && html[i] != '>') key += Lower(html[i++]);
    while (space(i)) ++i;
    std::string value;
    if (i < html.size() && html[i] == '=') {
      ++i;
      while (space(i)) ++i;
      if (i < html.size() && (html[i] == '"' || html[i] == '\'')) {
        const char quote = html[i++];
        const std::size_t end = html.find(quote, i);
        // An unclosed quote takes the rest of the text as its value.
        const std::size_t stop = end == std::string_view::npos ? html.size() : end;
        value = DecodeEntities(html.substr(i, stop - i));
        i = end == std::string_view::npos ? html.size() : end + 1;
      } else {
        const std::size_t start = i;
        while (i < html.size() && !space(i) && html[i] != '>') ++i;
        value = DecodeEntities(html.substr(start, i - start));
      }
    }
    if (!key.empty()) tag.attributes.emplace_back(std::move(key), std::move(value));
  }
  pos = i < html.size() ? i + 1 : html.size();
  return tag;
}

}  // namespace

// One pass over the tags; the text between them is ignored. For a list holding A, a nested list
// with B, then C, root receives A, the nested list opens A's children for B, and its closing tag
// brings C back to root.
std::vector<HelpTopic> ParseSitemap(std::string_view html) {
  std::vector<HelpTopic> root;
  // The lists open at this point, innermost last. A <UL> right after an entry holds
  // that entry's children; the enclosing lists are not touched while it is open, so
  // the pointers stay valid.
  std::vector<std::vector<HelpTopic>*> open;
  std::optional<HelpTopic> entry;  // inside <OBJECT type="text/sitemap">
  bool sawName = false;
  bool sawLocal = false;
  std::size_t pos = 0;
  while ((pos = html.find('<', pos)) != std::string_view::npos) {
    if (html.substr(pos, 4) == "<!--") {
      const std::size_t end = html.find("-->", pos + 4);
      pos = end == std::string_view::npos ? html.size() : end + 3;
      continue;
    }
    const Tag tag = ReadTag(html, pos);
    if (tag.name == "ul") {
      std::vector<HelpTopic>* level = open.empty() ? &root : open.back();
      // A list opened at the top or inside a still empty list adds no level, but is pushed all the
      // same so that its closing tag has something to pop.
      open.push_back(open.empty() || level->empty() ? level : &level->back().children);
    } else if (tag.name == "/ul") {
      if (!open.empty()) open.pop_back();
    } else if (tag.name == "object" && SameText(tag.Attribute("type"), "text/sitemap")) {
      entry.emplace();
      sawName = sawLocal = false;
    } else if (tag.name == "param" && entry) {
      const std::string name = tag.Attribute("name");
      // An index entry may name several pages; the first name and page count.
      if (SameText(name, "Name") && !sawName) {
        entry->name = tag.Attribute("value");
        sawName = true;
      } else if (SameText(name, "Local") && !sawLocal) {
        entry->local = tag.Attribute("value");
        sawLocal = true;
      }
    } else if (tag.name == "/object" && entry) {
      (open.empty() ? root : *open.back()).push_back(std::move(*entry));
      // The move leaves the optional filled, so without this a param of a later object of another
      // type would still be taken into the entry.
      entry.reset();
    }
  }
  return root;
}

HelpFile::HelpFile(chmFile* file) : file_(file) {}

HelpFile::~HelpFile() { chm_close(file_); }

std::unique_ptr<HelpFile> HelpFile::Open(const std::string& path, std::string& error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    error = "The help file " + path + " was not found.";
    return nullptr;
  }
  chmFile* raw = chm_open(path.c_str());
  if (raw == nullptr) {
    error = "The help file " + path + " cannot be read: it is not a compiled help file.";
    return nullptr;
  }
  // From here on the handle belongs to help, so the failing return below closes it too.
  std::unique_ptr<HelpFile> help(new HelpFile(raw));
  std::string contentsFile;
  std::string indexFile;
  help->ReadSystemRecords(contentsFile, indexFile);
  if (contentsFile.empty()) contentsFile = help->FindObjectEndingWith(".hhc");
  if (indexFile.empty()) indexFile = help->FindObjectEndingWith(".hhk");
  const std::optional<std::string> contents =
      contentsFile.empty() ? std::nullopt : help->Read(contentsFile);
  if (contents) help->contents_ = ParseSitemap(*contents);
  // Covers three cases at once: no name found, an object that could not be read, and markup
  // without entries.
  if (help->contents_.empty()) {
    error = "The help file " + path + " cannot be read: it has no table of contents.";
    return nullptr;
  }
  if (!indexFile.empty()) {
    if (const std::optional<std::string> index = help->Read(indexFile)) {
      help->index_ = ParseSitemap(*index);
    }
  }
  error.clear();
  return help;
}

std::optional<std::string> HelpFile::Read(std::string_view objectPath) const {
  // With neither mark present the search gives npos and the whole path is taken; "a.htm#top"
  // becomes "/a.htm".
  std::string path(objectPath.substr(0, objectPath.find_first_of("#?")));
  if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');
  return ReadObject(path);
}

std::optional<std::string> HelpFile::ReadObject(const std::string& path) const {
  if (path.size() > CHM_MAX_PATHLEN) return std::nullopt;
  chmUnitInfo info{};
  if (chm_resolve_object(file_, path.c_str(), &info) != CHM_RESOLVE_SUCCESS) return std::nullopt;
  // The length comes from the file, so it is checked before memory is set aside for it.
  if (info.length > kLargestObject) return std::nullopt;
  std::string data(static_cast<std::size_t>(info.length), '\0');
  if (info.length == 0) return data;
  const LONGINT64 got = chm_retrieve_object(file_, &info, reinterpret_cast<unsigned char*>(data.data()),
                                            0, static_cast<LONGINT64>(info.length));
  // A short read counts as a failure, since the rest of data would still be the NULs it was filled
  // with.
  if (got != static_cast<LONGINT64>(info.length)) return std::nullopt;
  return data;
}

void HelpFile::ReadSystemRecords(std::string& contentsFile, std::string& indexFile) {
  // #SYSTEM: a 4-byte version, then records of a 2-byte code, a 2-byte length and that
  // many bytes of data (little-endian). Texts end with a NUL.
  // Its name holds a '#', which Read would take for the start of a fragment.
  const std::optional<std::string> system = ReadObject("/#SYSTEM");
  if (!system || system->size() < 4) return;
  const std::string& s = *system;
  // Needs two bytes from at on; the loop's check for four covers both the code and the length.
  // Bytes 0x10 0x01 give 0x10 | 0x0100 = 272.
  auto word = [&s](std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) |
                                      (static_cast<unsigned char>(s[at + 1]) << 8));
  };
  std::size_t at = 4;
  while (at + 4 <= s.size()) {
    const std::uint16_t code = word(at);
    const std::size_t length = word(at + 2);
    at += 4;
    // A record cut off by the end of the object ends the reading, and what earlier records gave is
    // kept.
    if (at + length > s.size()) break;
    std::string text = s.substr(at, length);
    text = text.substr(0, text.find('\0'));
    switch (code) {
      case 0: contentsFile = text; break;
      case 1: indexFile = text; break;
      case 2: defaultTopic_ = text; break;
      case 3: title_ = text; break;
      default: break;
    }
    // Steps over the whole record, not just the text before its NUL.
    at += length;
  }
}

std::string HelpFile::FindObjectEndingWith(std::string_view extension) const {
  struct Search {
    std::string_view extension;
    std::string found;
  } search{extension, {}};
  // chm_enumerate takes a plain function pointer, so the lambda captures nothing and reaches the
  // search through context.
  auto visit = [](chmFile*, chmUnitInfo* info, void* context) -> int {
    auto* s = static_cast<Search*>(context);
    if (EndsWith(info->path, s->extension)) {
      s->found = info->path;
      // This value ends the enumeration, so the first match is the one returned; without a match
      // found stays empty.
      return CHM_ENUMERATOR_SUCCESS;
    }
    return CHM_ENUMERATOR_CONTINUE;
  };
  chm_enumerate(file_, CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_FILES, visit, &search);
  return search.found;
}

}  // namespace mxb
