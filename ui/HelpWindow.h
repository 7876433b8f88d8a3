#pragma once

#include <QTextBrowser>
#include <QUrl>
#include <QWidget>
#include <memory>
#include <string>

#include "io/HelpFile.h"

class QListWidget;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace mxb {

// Shows the pages of a compiled help file. Pages are addressed as chm:/page.html, so
// the relative links between them resolve as they do on disk; everything else a page
// links to goes to the desktop's own handler.
class HelpBrowser : public QTextBrowser {
  Q_OBJECT
 public:
  explicit HelpBrowser(QWidget* parent);
  void setHelpFile(const HelpFile* file) { file_ = file; }
  QVariant loadResource(int type, const QUrl& name) override;

  // The address of a page given by its path inside the help file.
  static QUrl PageUrl(const std::string& local);

 private:
  const HelpFile* file_ = nullptr;
};

// The help window: the table of contents and the index beside the page they lead
// to. Each opening reads the help file afresh; a file that is missing or unreadable
// is reported in the window itself.
class HelpWindow : public QWidget {
  Q_OBJECT
 public:
  explicit HelpWindow(QWidget* owner);
  ~HelpWindow() override;

  // Reads the help file and shows its first page beside the table of contents.
  void OpenContents(const std::string& helpFile);

  QTreeWidget* contentsTree() const { return contents_; }
  QListWidget* indexList() const { return index_; }
  HelpBrowser* browser() const { return browser_; }

 private:
  void AddTopics(QTreeWidgetItem* parent, const std::vector<HelpTopic>& topics);
  void ShowPage(const QUrl& url);
  // Marks the contents entry of the page shown, when it has one.
  void FollowInContents(const QUrl& url);

  std::unique_ptr<HelpFile> file_;
  QTabWidget* tabs_;
  QTreeWidget* contents_;
  QListWidget* index_;
  HelpBrowser* browser_;
};

}  // namespace mxb
