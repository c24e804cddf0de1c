# Precompiled headers: the standard library, Qt and GoogleTest headers that most translation
# units include, parsed once per target instead of once per file. The sources keep their own
# includes, so every file still compiles without them.
option(KORVANTEL_PCH "Precompile the common standard library, Qt and GoogleTest headers" ON)

set(korvantel_pch_std
  <algorithm> <cstdint> <filesystem> <functional> <memory> <optional> <string> <utility>
  <vector>)
set(korvantel_pch_widgets ${korvantel_pch_std}
  <QAction> <QApplication> <QComboBox> <QCoreApplication> <QDialog> <QDir> <QFile> <QFileInfo>
  <QHBoxLayout> <QLabel> <QObject> <QPushButton> <QSlider> <QString> <QTimer> <QVBoxLayout>
  <QWidget>)
set(korvantel_pch_tests ${korvantel_pch_widgets} <gtest/gtest.h>)

# kind: std, widgets (Qt Widgets) or tests (Qt Widgets and GoogleTest). The widget-free libraries
# take only the standard headers: Qt's keyword macros (emit, signals, slots) must not reach files
# that never include Qt and may use those words as names.
function(korvantel_precompile_headers target kind)
  if(KORVANTEL_PCH)
    target_precompile_headers(${target} PRIVATE ${korvantel_pch_${kind}})
  endif()
endfunction()
