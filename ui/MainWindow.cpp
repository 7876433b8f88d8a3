#include "ui/MainWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <charconv>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <vector>

#include "core/checks/ChecksView.h"
#include "core/DesktopIntegration.h"
#include "io/AssociationFiles.h"
#include "core/Dispatch.h"
#include "core/Lifecycle.h"
#include "core/mainwindow/MainWindowEvents.h"
#include "core/mainwindow/SettingHandlers.h"
#include "core/ResultsLog.h"
#include "core/systems/SystemPanel.h"
#include "core/tasks/CreatedMatrix.h"
#include "core/undo/History.h"
#include "io/ExchangeFiles.h"
#include "io/MatrixFiles.h"
#include "io/ProjectFile.h"
#include "report/Reports.h"
#include "ui/ExactWindow.h"
#include "ui/StepsWindow.h"
#include "ui/MainWindowLayout.h"
#include "ui/ThreadSettings.h"

namespace mxb {

namespace {

// The arrangement is designed in twips; at this scale the window keeps the designed
// proportions with room for the captions, and fits a 1366 by 768 screen.
constexpr double kTwipsPerPixel = 12.0;

int Px(int twips) { return static_cast<int>(std::lround(twips / kTwipsPerPixel)); }

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A button, option, check box or frame caption shows "&" only when doubled; a single
// one would make the next letter a keyboard mnemonic.
QString Caption(const std::string& s) {
  return Q(s).replace(QLatin1Char('&'), QLatin1String("&&"));
}

// "cmdTask(5)" -> {"cmdTask", 5}; a name without an index gives index -1.
std::pair<std::string_view, int> SplitIndexed(std::string_view name) {
  const auto open = name.find('(');
  if (open == std::string_view::npos || name.back() != ')') return {name, -1};
  int index = -1;
  const char* first = name.data() + open + 1;
  const char* last = name.data() + name.size() - 1;
  if (std::from_chars(first, last, index).ptr != last) return {name, -1};
  return {name.substr(0, open), index};
}

using Handler = std::function<void(Core&)>;
using PlainHandler = void (*)(Core&);
using IndexHandler = void (*)(Core&, int);

// The click handlers of the single buttons.
const std::map<std::string_view, PlainHandler>& PlainClicks() {
  static const std::map<std::string_view, PlainHandler> handlers{
      {"cmdCreateA", &cmdCreateA_Click},
      {"cmdCreateB", &cmdCreateB_Click},
      {"cmdRetrieveA", &cmdRetrieveA_Click},
      {"cmdRetrieveB", &cmdRetrieveB_Click},
      {"cmdClearA", &cmdClearA_Click},
      {"cmdClearB", &cmdClearB_Click},
      {"cmdResetA", &cmdResetA_Click},
      {"cmdResetB", &cmdResetB_Click},
      {"cmdExchangeAandB", &cmdExchangeAandB_Click},
      {"cmdSaveLU", &cmdSaveLU_Click},
      {"cmdRetrieveLU", &cmdRetrieveLU_Click},
      {"cmdCreateSystem", &cmdCreateSystem_Click},
      {"cmdRetrieveSystem", &cmdRetrieveSystem_Click},
      {"cmdResetSystem", &cmdResetSystem_Click},
      {"cmdClearSystem", &cmdClearSystem_Click},
      {"cmdSolve", &cmdSolve_Click},
      {"cmdShowResults", &cmdShowResults_Click},
      {"cmdChecks", &cmdChecks_Click},
      {"mnuChecks", &cmdChecks_Click},
      {"mnuOpen", &mnuOpen_Click},
      {"mnuSave", &mnuSave_Click},
      {"mnuSaveAs", &mnuSaveAs_Click},
      {"mnuUndo", &mnuUndo_Click},
      {"mnuRedo", &mnuRedo_Click},
      {"mnuImportA", &mnuImportA_Click},
      {"mnuImportB", &mnuImportB_Click},
      {"mnuImportSystem", &mnuImportSystem_Click},
      {"mnuAssociate", &mnuAssociate_Click},
      {"mnuPrint", &mnuPrint_Click},
      {"mnuHelp", &mnuHelp_Click},
      {"mnuAbout", &mnuAbout_Click},
  };
  return handlers;
}

// The click handlers of the control arrays, given the member's index.
const std::map<std::string_view, IndexHandler>& ArrayClicks() {
  static const std::map<std::string_view, IndexHandler> handlers{
      {"cmdTask", &cmdTask_Click},     {"cmdIntoA", &cmdIntoA_Click},
      {"cmdIntoB", &cmdIntoB_Click},   {"cmdShow", &cmdShow_Click},
      {"cmdSave", &cmdSave_Click},     {"cmdPrint", &cmdPrint_Click},
  };
  return handlers;
}

// The handlers after which the checks follow the workbench: the tasks, Solve and
// opening a project. The checks come after the handler, outside its work, so they
// never change what it published.
Handler FollowedByChecks(Handler handler) {
  return [handler](Core& core) {
    handler(core);
    FollowLastTask(core);
  };
}

Handler PlainClickHandler(std::string_view name);

// The handler of a click on the named control; empty when it has none (an option
// or check box whose state alone is read later, such as OptPivot or chkIntegers).
Handler ClickHandler(std::string_view name) {
  Handler handler = PlainClickHandler(name);
  if (handler && (name == "cmdSolve" || name == "mnuOpen" || name.starts_with("cmdTask("))) {
    return FollowedByChecks(std::move(handler));
  }
  return handler;
}

// Buttons and menu items from the tables above; options and check boxes from core's
// table of setting handlers, which mxb-batch's --set runs too.
Handler PlainClickHandler(std::string_view name) {
  if (auto it = PlainClicks().find(name); it != PlainClicks().end()) return it->second;
  if (SettingHandler h = CheckBoxClickHandler(name)) return h;
  const auto [base, index] = SplitIndexed(name);
  if (index >= 0) {
    IndexHandler h = nullptr;
    if (auto it = ArrayClicks().find(base); it != ArrayClicks().end()) h = it->second;
    if (h == nullptr) h = OptionClickHandler(base);
    if (h != nullptr) {
      const int i = index;
      return [h, i](Core& core) { h(core, i); };
    }
  }
  return {};
}

// The handler of a change of a text box's text, if the text box has one.
Handler ChangeHandler(std::string_view name) {
  if (SettingHandler h = TextChangeHandler(name)) return h;
  return {};
}

constexpr const char* kLookProperty = "mxbLook";

// Colours as designed: the window and frames light cyan, task buttons teal, "Show
// Results" light yellow, the other buttons light orange, text boxes light green and
// the value labels light yellow. Buttons get a border of their own so that the
// colour shows under every style. Scoped to the client area, so that message boxes
// opened over the window keep the desktop's look.
const char* const kStyleSheet = R"(
#clientArea { background-color: rgb(192, 255, 255); }
#clientArea QGroupBox {
  background-color: rgb(192, 255, 255);
  border: 1px solid rgb(128, 128, 128);
  margin-top: 7px;
}
#clientArea QGroupBox[mxbLook="untitled"] { margin-top: 0px; }
#clientArea QGroupBox::title {
  subcontrol-origin: margin;
  subcontrol-position: top left;
  left: 6px;
  padding: 0px 2px;
}
#clientArea QPushButton {
  background-color: rgb(255, 192, 128);
  color: black;
  border: 1px solid rgb(64, 64, 64);
  border-radius: 2px;
  padding: 0px 3px;
}
#clientArea QPushButton[mxbLook="task"] { background-color: rgb(0, 192, 192); }
#clientArea QPushButton[mxbLook="showResults"] { background-color: rgb(255, 255, 128); }
#clientArea QPushButton:focus { border: 2px solid black; }
#clientArea QPushButton:pressed { border: 2px inset rgb(64, 64, 64); }
#clientArea QPushButton:disabled { color: rgb(128, 128, 128); border-color: rgb(150, 150, 150); }
#clientArea QLineEdit {
  background-color: rgb(192, 255, 192);
  border: 1px solid rgb(128, 128, 128);
  padding: 0px 2px;
}
#clientArea QLineEdit:disabled { color: rgb(128, 128, 128); }
#clientArea QLabel[mxbLook="value"] {
  background-color: rgb(255, 255, 192);
  border: 1px solid rgb(128, 128, 128);
  padding: 0px 2px;
}
)";

QFont CaptionFont() {
  QFont font;
  font.setFamilies(
      {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("Helvetica")});
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(8.25);
  font.setBold(true);
  return font;
}

void SetIfChanged(QWidget* w, const Control& c) {
  const QString tip = Q(c.toolTip);
  if (w->toolTip() != tip) w->setToolTip(tip);
  if (w->isEnabled() != c.enabled) w->setEnabled(c.enabled);
  if (w->isHidden() == c.visible) w->setVisible(c.visible);
}

void SetAccessibleName(QWidget* w, const QString& name) {
  if (w->accessibleName() != name) w->setAccessibleName(name);
}

}  // namespace

MainWindow::MainWindow(Core& core, std::function<void()> syncAll, QWidget* parent)
    : QMainWindow(parent), core_(core), syncAll_(std::move(syncAll)) {
  setObjectName(QStringLiteral("frmMXB"));
  setWindowTitle(QStringLiteral("Matrivo"));
  setAcceptDrops(true);
  BuildMenus();
  BuildControls();

  for (const auto& [name, control] : core_.main.all()) {
    if (!widgets_.count(name) && !actions_.count(name)) {
      throw std::logic_error("the main window has no widget for " + name);
    }
  }
  Sync();
  // The window opens just large enough for the arrangement, or as large as the screen
  // allows; the person may size it, and the panels keep their places in it.
  auto* scroll = static_cast<QScrollArea*>(centralWidget());
  const QSize client = scroll->widget()->size();
  const QSize menu(0, menuBar()->sizeHint().height());
  QSize wanted = client + menu;
  if (const QScreen* s = screen()) {
    const QSize room = s->availableGeometry().size() - QSize(16, 48);  // the window frame
    if (wanted.width() > room.width() || wanted.height() > room.height()) {
      const int bar = scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
      wanted = (wanted + QSize(bar, bar)).boundedTo(room);
    }
  }
  resize(wanted);
  // At the top-left of the work area, so that the room for the other windows lies in
  // one piece to its right and below it.
  if (const QScreen* s = screen()) move(s->availableGeometry().topLeft());
  // The window starts with the focus on A's "Create", not in a text box: a box that
  // already had the focus would gain none from the first click, and its text would
  // not be selected for typing over.
  widgets_.at("cmdCreateA")->setFocus(Qt::OtherFocusReason);
}

MainWindow::~MainWindow() = default;

QWidget* MainWindow::control(std::string_view name) const {
  auto it = widgets_.find(name);
  return it == widgets_.end() ? nullptr : it->second;
}

QAction* MainWindow::menuItem(std::string_view name) const {
  auto it = actions_.find(name);
  return it == actions_.end() ? nullptr : it->second;
}

void MainWindow::Run(const std::function<void(Core&)>& handler) {
  if (handler) handler(core_);
  syncAll_();
}

void MainWindow::BuildMenus() {
  QMenu* file = menuBar()->addMenu(Caption(core_.main[ctl::mnuFile].text));
  file->setObjectName(QStringLiteral("mnuFile"));
  file->menuAction()->setObjectName(QStringLiteral("mnuFile"));
  // The File menu ends with a separator as designed; Qt would hide it otherwise.
  file->setSeparatorsCollapsible(false);
  actions_.emplace("mnuFile", file->menuAction());

  auto item = [this](QWidget* owner, const std::string& name) {
    QAction* action = new QAction(Caption(core_.main.ByName(name).text), owner);
    action->setObjectName(Q(name));
    owner->addAction(action);
    const Handler handler = name == "mnuExact" ? ExactWindow::Opener(this, syncAll_) : ClickHandler(name);
    if (!handler) throw std::logic_error("no handler for " + name);
    connect(action, &QAction::triggered, this, [this, handler] { Run(handler); });
    actions_.emplace(name, action);
  };
  auto separator = [this, file](const std::string& name) {
    QAction* action = file->addSeparator();
    action->setObjectName(Q(name));
    actions_.emplace(name, action);
  };
  item(file, "mnuOpen");
  separator("mnuFileBar1");
  item(file, "mnuSave");
  item(file, "mnuSaveAs");
  separator("mnuFileBar3");
  item(file, "mnuImportA");
  item(file, "mnuImportB");
  item(file, "mnuImportSystem");
  separator("mnuFileBar4");
  item(file, "mnuAssociate");
  separator("mnuFileBar2");
  // Edit: undo and redo of the changes of A, B, the special matrix and the system,
  // from every window of the program.
  QMenu* edit = menuBar()->addMenu(Caption(core_.main[ctl::mnuEdit].text));
  edit->setObjectName(QStringLiteral("mnuEdit"));
  edit->menuAction()->setObjectName(QStringLiteral("mnuEdit"));
  actions_.emplace("mnuEdit", edit->menuAction());
  item(edit, "mnuUndo");
  item(edit, "mnuRedo");
  QAction* undo = actions_.at("mnuUndo");
  undo->setShortcut(QKeySequence::Undo);
  undo->setShortcutContext(Qt::ApplicationShortcut);
  QAction* redo = actions_.at("mnuRedo");
  redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  redo->setShortcutContext(Qt::ApplicationShortcut);
  // Print, Help and About are items of the menu bar itself, without a submenu.
  item(menuBar(), "mnuPrint");
  item(menuBar(), "mnuExact");
  item(menuBar(), "mnuChecks");
  item(menuBar(), "mnuHelp");
  item(menuBar(), "mnuAbout");
  AddThreadSettingsItem(this);
}

void MainWindow::BuildControls() {
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("clientArea"));
  client->setAttribute(Qt::WA_StyledBackground, true);
  client->setFont(CaptionFont());
  client->setFixedSize(Px(kMainClientWidth), Px(kMainClientHeight));
  // The arrangement keeps its designed size: a larger window shows more of the
  // window's colour around it, a smaller one scrolls.
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("clientScroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(false);
  scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QPalette cyan = scroll->palette();
  cyan.setColor(QPalette::Window, QColor(192, 255, 255));
  cyan.setColor(QPalette::Base, QColor(192, 255, 255));
  scroll->setPalette(cyan);
  scroll->viewport()->setPalette(cyan);
  scroll->viewport()->setAutoFillBackground(true);
  scroll->setWidget(client);
  setCentralWidget(scroll);

  for (const PlacedControl& p : MainWindowArrangement()) {
    if (!core_.main.HasName(p.name)) throw std::logic_error("undeclared control " + p.name);
    QWidget* parentWidget = client;
    if (!p.parent.empty()) {
      parentWidget = control(p.parent);
      if (parentWidget == nullptr) throw std::logic_error("frame after its control " + p.name);
    }
    const Control& initial = core_.main.ByName(p.name);
    QWidget* w = nullptr;
    switch (p.kind) {
      case ControlKind::Frame: {
        auto* frame = new QGroupBox(parentWidget);
        if (initial.text.empty()) frame->setProperty(kLookProperty, "untitled");
        w = frame;
        break;
      }
      case ControlKind::Button: {
        auto* button = new QPushButton(parentWidget);
        if (p.look == ButtonLook::Task) button->setProperty(kLookProperty, "task");
        if (p.look == ButtonLook::ShowResults) button->setProperty(kLookProperty, "showResults");
        button->setAutoDefault(false);
        w = button;
        WireButton(p.name, w);
        break;
      }
      case ControlKind::Label:
      case ControlKind::ValueLabel: {
        auto* label = new QLabel(parentWidget);
        label->setTextFormat(Qt::PlainText);
        if (p.kind == ControlKind::ValueLabel) label->setProperty(kLookProperty, "value");
        if (p.centred) label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(p.height > 300);
        w = label;
        break;
      }
      case ControlKind::TextBox: {
        auto* edit = new QLineEdit(parentWidget);
        // A file dropped onto a box is meant for the window, not typed into the box.
        edit->setAcceptDrops(false);
        edit->installEventFilter(this);
        w = edit;
        buddies_.emplace(p.name, p.buddy.empty() ? p.parent : p.buddy);
        WireTextBox(p.name, edit);
        break;
      }
      case ControlKind::Option:
        w = new QRadioButton(parentWidget);
        WireButton(p.name, w);
        break;
      case ControlKind::Check:
        w = new QCheckBox(parentWidget);
        WireButton(p.name, w);
        break;
    }
    w->setObjectName(Q(p.name));
    w->setGeometry(Px(p.x), Px(p.y), Px(p.width), Px(p.height));
    widgets_.emplace(p.name, w);
  }

  for (const auto& [box, labelName] : buddies_) {
    if (auto* label = qobject_cast<QLabel*>(control(labelName))) label->setBuddy(control(box));
  }
  client->setStyleSheet(QLatin1String(kStyleSheet));
}

void MainWindow::WireButton(const std::string& name, QWidget* widget) {
  const Handler handler = name == "cmdExact"   ? ExactWindow::Opener(this, syncAll_)
                          : name == "cmdSteps" ? StepsWindow::Opener(this, syncAll_)
                                               : ClickHandler(name);
  // An option or check box changes by the mouse, the keyboard, or an accessibility
  // action (which toggles it without a click): each change the person makes runs its
  // handler once, after core holds the new state, which the handler reads. A state
  // core already holds is core's own, written by Sync, and runs nothing.
  if (auto* option = qobject_cast<QRadioButton*>(widget)) {
    const auto [base, index] = SplitIndexed(name);
    const std::optional<ControlArray> found = ctl::ArrayNamed(base);
    if (!found) throw std::logic_error("option outside an option array: " + name);
    const ControlArray group = *found;
    const int i = index;
    connect(option, &QRadioButton::toggled, this, [this, option, name, group, i, handler](bool checked) {
      if (!checked || core_.main.ByName(name).checked) return;
      SelectOption(core_.main, group, i);
      // The click that follows a toggle by the mouse or keyboard has been served.
      toggledJustNow_ = option;
      QTimer::singleShot(0, this, [this] { toggledJustNow_ = nullptr; });
      Run(handler);
    });
    // A click on the option that is selected already changes nothing, and still runs
    // its handler, as every click does.
    connect(option, &QRadioButton::clicked, this, [this, option, group, i, handler] {
      if (toggledJustNow_ == option) {
        toggledJustNow_ = nullptr;
        return;
      }
      SelectOption(core_.main, group, i);
      Run(handler);
    });
  } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
    connect(check, &QCheckBox::toggled, this, [this, name, handler](bool checked) {
      if (core_.main.ByName(name).checked == checked) return;
      core_.main.ByName(name).checked = checked;
      Run(handler);
    });
  } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
    if (!handler) throw std::logic_error("no handler for " + name);
    connect(button, &QPushButton::clicked, this, [this, handler] { Run(handler); });
  }
}

void MainWindow::WireTextBox(const std::string& name, QLineEdit* edit) {
  // Every change goes into core at once, the tasks read the boxes from there: a typed
  // one, and one made through the accessibility interface or any other setText, which
  // only textChanged reports. A text that core already holds is core's own, written
  // by Sync, and goes no further.
  const Handler handler = ChangeHandler(name);
  connect(edit, &QLineEdit::textChanged, this, [this, name, handler](const QString& qtext) {
    std::string text = qtext.toStdString();
    Control& c = core_.main.ByName(name);
    if (c.text == text) return;
    c.text = std::move(text);
    Run(handler);
  });
}

void MainWindow::Sync() {
  for (const auto& [name, c] : core_.main.all()) {
    if (QAction* action = menuItem(name)) {
      if (!action->isSeparator() && action->text() != Caption(c.text)) {
        action->setText(Caption(c.text));
      }
      if (action->isEnabled() != c.enabled) action->setEnabled(c.enabled);
      if (action->isVisible() != c.visible) action->setVisible(c.visible);
      continue;
    }
    QWidget* w = control(name);
    if (w == nullptr) continue;
    const QString text = Q(c.text);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
      // Only a real change is written, so the box being typed in keeps its caret.
      if (edit->text() != text) edit->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
      if (label->text() != text) label->setText(text);
      SetAccessibleName(w, text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
      if (button->text() != Caption(c.text)) button->setText(Caption(c.text));
      if (button->isCheckable() && button->isChecked() != c.checked) button->setChecked(c.checked);
      SetAccessibleName(w, text);
    } else if (auto* frame = qobject_cast<QGroupBox*>(w)) {
      if (frame->title() != Caption(c.text)) frame->setTitle(Caption(c.text));
      // A frame without a caption is known by its tooltip.
      SetAccessibleName(w, text.isEmpty() ? Q(c.toolTip) : text);
    }
    SetIfChanged(w, c);
  }
  // A text box is known by the caption of the label beside it, or else by its frame's.
  for (const auto& [box, named] : buddies_) {
    SetAccessibleName(control(box), Q(core_.main.ByName(named).text));
  }
  ExactWindow::SyncIn(this);
  StepsWindow::SyncIn(this);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  Q_EMIT closing();
  QMainWindow::closeEvent(event);
}

namespace {

std::vector<std::string> DroppedFiles(const QMimeData* data) {
  std::vector<std::string> paths;
  if (data == nullptr || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
  }
  return paths;
}

}  // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (!DroppedFiles(event->mimeData()).empty()) event->acceptProposedAction();
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
  if (!DroppedFiles(event->mimeData()).empty()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  const std::vector<std::string> paths = DroppedFiles(event->mimeData());
  if (paths.empty()) return;
  event->acceptProposedAction();
  OpenFiles(paths);
}

void MainWindow::OpenFiles(const std::vector<std::string>& paths) {
  Run([&paths](Core& core) {
    FilesDropped(core, paths);
    FollowLastTask(core);
  });
}

std::string MainWindow::ProjectPathOf(std::string_view text) { return UnquotedPath(text); }

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
      // Deferred: the mouse press that brought the focus would place the caret and
      // drop a selection made now.
      QTimer::singleShot(0, edit, &QLineEdit::selectAll);
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace mxb
