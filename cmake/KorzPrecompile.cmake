# korz_precompile(TARGET KIND...): the standard library, Qt and GoogleTest
# headers most sources use are parsed once per target, not once per source.
# Kinds: std, qt_core (no widgets), qt_widgets, gtest, qt_test.
# Our own headers stay out: a change to one of them must not rebuild a target.
set(KORZ_PCH_std
  <string> <vector> <map> <set> <deque> <array> <functional> <algorithm> <memory>
  <mutex> <thread> <atomic> <chrono> <sstream> <fstream> <stdexcept> <utility>
  <cstdio> <cstdlib> <cstring> <cstdint>)
set(KORZ_PCH_qt_core
  <QString> <QStringList> <QByteArray> <QObject> <QPointer> <QTimer> <QDir>
  <QFile> <QFileInfo> <QDateTime> <QCoreApplication> <QElapsedTimer> <QThread>
  <QMetaObject> <QTemporaryDir> <QStandardPaths>)
set(KORZ_PCH_qt_widgets
  <QApplication> <QWidget> <QPainter> <QMenu> <QMenuBar> <QAction> <QLineEdit>
  <QLabel> <QPushButton> <QToolButton> <QComboBox> <QListWidget> <QScrollBar>
  <QMdiArea> <QMdiSubWindow> <QKeyEvent> <QMouseEvent> <QImage> <QPixmap>
  <QFont> <QFontMetrics> <QColor> <QStyle> <QVBoxLayout> <QHBoxLayout>
  <QStatusBar> <QScreen>)
set(KORZ_PCH_gtest <gtest/gtest.h> <gmock/gmock.h>)
set(KORZ_PCH_qt_test <QTest>)

function(korz_precompile target)
  set(headers)
  foreach(kind IN LISTS ARGN)
    if(NOT DEFINED KORZ_PCH_${kind})
      message(FATAL_ERROR "korz_precompile: no header set ${kind}")
    endif()
    list(APPEND headers ${KORZ_PCH_${kind}})
  endforeach()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
