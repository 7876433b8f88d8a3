#include "core/Core.h"

#include "core/NumberText.h"
#include "core/mainwindow/MainWindowControls.h"

namespace mxb {

Core::Core(Desktop& desktopServices) : desktop(desktopServices) {
  DeclareMainWindowControls(main);
  // The undo history's bound in megabytes, when the person set one.
  if (const std::optional<std::int64_t> mb = TypedCount(desktop.EnvironmentVariable("MATRIVO_UNDO_MB"))) {
    history.SetLimit(static_cast<std::size_t>(*mb) * 1024u * 1024u);
  }
}

}  // namespace mxb
