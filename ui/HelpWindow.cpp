/*
 * Shows a compiled help file: a topic tree and an index list on the left, the page on the right.
 * Entries carry their page as a chm: URL, and choosing one passes through ShowPage to the
 * browser's setSource, which calls loadResource to read the page from the open HelpFile. When the
 * browser reports a new source, the tree's selection moves to match. The window owns the HelpFile
 * and the browser only borrows it, so the pointer is withdrawn before the file is replaced or
 * destroyed.
 */
#include "ui/HelpWindow.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QListWidget>
#include <QSplitter>
#include <QTabWidget>
#include <QTextDocument>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace mxb {

namespace {

constexpr char kScheme[] = "chm";
constexpr int kUrlRole = Qt::UserRole;

QString Escaped(const std::string& text) { return QString::fromStdString(text).toHtmlEscaped(); }

// Both arguments go in as HTML, so callers escape plain text first.
QString NoticePage(const QString& heading, const QString& text) {
  return QStringLiteral("<html><body><h2>%1</h2><p>%2</p></body></html>").arg(heading, text);
}

// Ignores the fragment and the case of the path: chm:/Intro.htm#a and chm:/intro.htm are the same
// page. An entry without a page yields an empty URL, whose scheme matches no chm: address.
bool SamePage(const QUrl& a, const QUrl& b) {
  return a.scheme() == b.scheme() && a.path().compare(b.path(), Qt::CaseInsensitive) == 0;
}

}  // namespace

HelpBrowser::HelpBrowser(QWidget* parent) : QTextBrowser(parent) {
  setObjectName(QStringLiteral("helpBrowser"));
  // Links are followed here, so that a link that leaves the help file is not loaded
  // as one of its pages.
  setOpenLinks(false);
  connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
    const QUrl target = link.isRelative() ? source().resolved(link) : link;
    if (target.scheme() == QLatin1String(kScheme)) {
      setSource(target);
    } else {
      QDesktopServices::openUrl(target);
    }
  });
}

QUrl HelpBrowser::PageUrl(const std::string& local) {
  // Resolving against the root keeps a fragment: "html/a.htm#top" becomes chm:/html/a.htm#top.
  return QUrl(QStringLiteral("chm:/")).resolved(QUrl(QString::fromStdString(local)));
}

QVariant HelpBrowser::loadResource(int type, const QUrl& name) {
  const QUrl url = name.isRelative() ? source().resolved(name) : name;
  if (url.scheme() != QLatin1String(kScheme) || file_ == nullptr) return {};
  // path() is decoded, starts with a slash and has no fragment, so chm:/a%20b.htm#x reads "/a
  // b.htm".
  const std::optional<std::string> content = file_->Read(url.path().toStdString());
  if (type == QTextDocument::HtmlResource) {
    if (!content) {
      return NoticePage(tr("Page not found"),
                        tr("The help file has no page %1.").arg(url.path().toHtmlEscaped()));
    }
    // QTextBrowser takes a string as it is; for a byte array it would have to detect the encoding
    // itself.
    return QString::fromUtf8(content->data(), static_cast<qsizetype>(content->size()));
  }
  if (!content) return {};
  return QByteArray(content->data(), static_cast<qsizetype>(content->size()));
}

HelpWindow::HelpWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
  setObjectName(QStringLiteral("frmHelp"));
  setWindowTitle(tr("Matrivo Help"));

  // Created without a parent; the splitter and layout below give these widgets their owner.
  tabs_ = new QTabWidget;
  contents_ = new QTreeWidget;
  contents_->setObjectName(QStringLiteral("helpContents"));
  contents_->setHeaderHidden(true);
  contents_->setColumnCount(1);
  index_ = new QListWidget;
  index_->setObjectName(QStringLiteral("helpIndex"));
  tabs_->addTab(contents_, tr("Contents"));
  tabs_->addTab(index_, tr("Index"));

  browser_ = new HelpBrowser(nullptr);

  auto* splitter = new QSplitter(Qt::Horizontal);
  splitter->addWidget(tabs_);
  splitter->addWidget(browser_);
  splitter->setStretchFactor(0, 0);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({260, 640});
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(splitter);
  resize(900, 620);

  auto follow = [this](const QUrl& url) {
    // A heading that leads to no page has no URL stored, so choosing it leaves the page as it is.
    if (url.isValid()) ShowPage(url);
  };
  connect(contents_, &QTreeWidget::currentItemChanged, this,
          [follow](QTreeWidgetItem* item) {
            if (item != nullptr) follow(item->data(0, kUrlRole).toUrl());
          });
  // Needed beside currentItemChanged for a click on the entry that is already current. A click on
  // another entry may fire both signals; ShowPage drops the second request.
  connect(contents_, &QTreeWidget::itemClicked, this,
          [follow](QTreeWidgetItem* item) { follow(item->data(0, kUrlRole).toUrl()); });
  connect(index_, &QListWidget::itemActivated, this,
          [follow](QListWidgetItem* item) { follow(item->data(kUrlRole).toUrl()); });
  connect(index_, &QListWidget::itemClicked, this,
          [follow](QListWidgetItem* item) { follow(item->data(kUrlRole).toUrl()); });
  connect(browser_, &QTextBrowser::sourceChanged, this, &HelpWindow::FollowInContents);
}

HelpWindow::~HelpWindow() {
  // The browser may still ask for resources while it goes; it must not find a file
  // that is gone.
  browser_->setHelpFile(nullptr);
}

void HelpWindow::OpenContents(const std::string& helpFile) {
  browser_->setHelpFile(nullptr);
  contents_->clear();
  index_->clear();
  browser_->clear();
  file_.reset();

  std::string error;
  file_ = HelpFile::Open(helpFile, error);
  if (!file_) {
    setWindowTitle(tr("Matrivo Help"));
    browser_->setHtml(NoticePage(tr("The help cannot be shown"), Escaped(error)));
    return;
  }
  browser_->setHelpFile(file_.get());
  setWindowTitle(file_->title().empty() ? tr("Matrivo Help") : QString::fromStdString(file_->title()));

  {
    // Filling the tree must not load a page through currentItemChanged before the first page is
    // chosen below.
    const QSignalBlocker blocker(contents_);
    AddTopics(nullptr, file_->contents());
    contents_->expandToDepth(0);
  }
  for (const HelpTopic& entry : file_->index()) {
    auto* item = new QListWidgetItem(QString::fromStdString(entry.name), index_);
    if (!entry.local.empty()) item->setData(kUrlRole, HelpBrowser::PageUrl(entry.local));
  }

  // The first page: the file's own choice, else the first entry of the contents.
  std::string first = file_->defaultTopic();
  if (first.empty()) first = file_->contents().front().local;
  tabs_->setCurrentWidget(contents_);
  if (!first.empty()) ShowPage(HelpBrowser::PageUrl(first));
}

// Adds topics depth first in file order; a null parent means the top level.
void HelpWindow::AddTopics(QTreeWidgetItem* parent, const std::vector<HelpTopic>& topics) {
  for (const HelpTopic& topic : topics) {
    auto* item = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(contents_);
    item->setText(0, QString::fromStdString(topic.name));
    if (!topic.local.empty()) item->setData(0, kUrlRole, HelpBrowser::PageUrl(topic.local));
    AddTopics(item, topic.children);
  }
}

void HelpWindow::ShowPage(const QUrl& url) {
  if (!file_) return;
  if (SamePage(url, browser_->source()) && url.fragment() == browser_->source().fragment()) return;
  browser_->setSource(url, QTextDocument::HtmlResource);
}

void HelpWindow::FollowInContents(const QUrl& url) {
  QTreeWidgetItem* current = contents_->currentItem();
  // When several entries lead to this page, the one the person chose stays marked instead of
  // jumping to the first.
  if (current != nullptr && SamePage(current->data(0, kUrlRole).toUrl(), url)) return;
  for (QTreeWidgetItemIterator it(contents_); *it != nullptr; ++it) {
    if (SamePage((*it)->data(0, kUrlRole).toUrl(), url)) {
      // Otherwise the selection would load the entry's own URL: after a link to chm:/a.htm#part2,
      // an entry for chm:/a.htm differs in its fragment, and ShowPage would leave the linked
      // place.
      const QSignalBlocker blocker(contents_);
      contents_->setCurrentItem(*it);
      contents_->scrollToItem(*it);
      return;
    }
  }
}

}  // namespace mxb
