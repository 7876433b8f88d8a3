#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "core/Desktop.h"

namespace mxb {

// The real desktop: Qt message boxes and file dialogs, the system beep, the window
// order. Before anything modal appears, the widgets are brought in line with core
// (beforeModal), so the person sees the state the question is about.
class QtDesktop : public Desktop {
 public:
  Answer ShowMessage(const MessageRequest& request) override;
  std::string ChooseFileToOpen() override;
  std::string ChooseFileToSave() override;
  void Beep() override;
  void RaiseMainWindow() override;
  void ProcessPendingEvents() override;
  std::uint32_t ClockSeed() override;
  std::string ReadDecimalSeparator() override;
  void WriteDecimalSeparator(std::string_view separator) override;

  void setMainWindow(QWidget* window) { mainWindow_ = window; }
  void setBeforeModal(std::function<void()> sync) { beforeModal_ = std::move(sync); }

 private:
  void Sync();

  QPointer<QWidget> mainWindow_;
  std::function<void()> beforeModal_;
};

}  // namespace mxb
