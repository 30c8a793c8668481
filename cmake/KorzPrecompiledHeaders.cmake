# Precompiled headers: most of a unit's compile time is parsing the standard
# library's, Qt's and GoogleTest's headers, which a precompiled header parses
# once. korz_precompiled_headers(TARGET KIND) gives TARGET the headers of its
# KIND, the headers that such a target may include:
#   library          the library's (C and C++ standard headers, no Qt)
#   gateway          korzgw's rooms (C++14, the standard headers)
#   qt_model         client areas without widgets (and Qt Core)
#   qt_widgets       client areas with widgets (Qt Core, Gui and Widgets)
#   test             the tests of the library (GoogleTest)
#   test_cxx14       korzgw's and the interoperability tests (C++14)
#   test_qt_model    the tests of the client's areas without widgets (QtTest)
#   test_qt_widgets  the tests of the client's areas with widgets
# A precompiled header holds only when it is used with the flags it was made
# with (optimisation, position independence, language level, the macros its
# headers look at), so every kind has one holder, an object library with the
# flags of the kind's targets, whose header they reuse. GCC says so
# (-Winvalid-pch, an error under KORZ_WERROR) when a target's flags would not
# fit its holder's. The header check compiles every header without them.

# The C++ standard headers that every kind may use (C++14 and later).
set(KORZ_PCH_STD <algorithm> <array> <atomic> <cerrno> <chrono> <climits> <cmath> <cstddef>
  <cstdint> <cstdio> <cstdlib> <cstring> <ctime> <deque> <exception> <fstream> <functional>
  <iterator> <limits> <map> <memory> <mutex> <set> <sstream> <stdexcept> <string> <thread>
  <utility> <vector>)
set(KORZ_PCH_STD17 ${KORZ_PCH_STD} <optional>)
# The POSIX headers of the library's and korzgw's sockets and files.
set(KORZ_PCH_POSIX <fcntl.h> <poll.h> <sys/socket.h> <sys/stat.h> <unistd.h>)
set(KORZ_PCH_QT_CORE <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QFileInfo>
  <QObject> <QPointer> <QString> <QStringList> <QTimer>)
set(KORZ_PCH_QT_WIDGETS ${KORZ_PCH_QT_CORE} <QAction> <QApplication> <QComboBox> <QEvent>
  <QFontMetrics> <QGridLayout> <QHBoxLayout> <QKeyEvent> <QLabel> <QLineEdit> <QMdiArea>
  <QMdiSubWindow> <QMenu> <QMouseEvent> <QPainter> <QPixmap> <QPushButton> <QStyle>
  <QToolButton> <QVBoxLayout> <QWidget>)

set(KORZ_PCH_HEADERS_library ${KORZ_PCH_STD17} ${KORZ_PCH_POSIX} <errno.h> <stdint.h> <stdio.h>
  <stdlib.h> <string.h> <unordered_map>)
set(KORZ_PCH_HEADERS_gateway ${KORZ_PCH_STD} ${KORZ_PCH_POSIX})
set(KORZ_PCH_HEADERS_qt_model ${KORZ_PCH_STD17} ${KORZ_PCH_QT_CORE})
set(KORZ_PCH_HEADERS_qt_widgets ${KORZ_PCH_STD17} ${KORZ_PCH_QT_WIDGETS})
set(KORZ_PCH_HEADERS_test ${KORZ_PCH_STD17} ${KORZ_PCH_POSIX} <gtest/gtest.h>)
set(KORZ_PCH_HEADERS_test_cxx14 ${KORZ_PCH_STD} ${KORZ_PCH_POSIX} <gtest/gtest.h>)
set(KORZ_PCH_HEADERS_test_qt_model ${KORZ_PCH_STD17} ${KORZ_PCH_QT_CORE} <QTemporaryDir> <QTest>
  <gtest/gtest.h>)
set(KORZ_PCH_HEADERS_test_qt_widgets ${KORZ_PCH_STD17} ${KORZ_PCH_QT_WIDGETS} <QTemporaryDir>
  <QTest> <gtest/gtest.h>)

# What gives a kind's holder its targets' flags: the libraries whose usage
# requirements (macros, language level) its headers see, the language level,
# and whether its targets are executables (test code: unoptimised, and
# position independent as an executable is, unless Qt asks for -fPIC).
set(KORZ_PCH_LINKS_library Threads::Threads)
set(KORZ_PCH_LINKS_gateway Threads::Threads)
set(KORZ_PCH_LINKS_qt_model Qt6::Core Qt6::Network)
set(KORZ_PCH_LINKS_qt_widgets Qt6::Core Qt6::Network Qt6::Gui Qt6::Widgets)
set(KORZ_PCH_LINKS_test GTest::gtest)
set(KORZ_PCH_LINKS_test_cxx14 GTest::gtest)
set(KORZ_PCH_LINKS_test_qt_model Qt6::Core Qt6::Network Qt6::Test GTest::gtest)
set(KORZ_PCH_LINKS_test_qt_widgets Qt6::Core Qt6::Network Qt6::Gui Qt6::Widgets Qt6::Test
  GTest::gtest)
# The C++14 kinds stand beside QuickFIX, whose callbacks' dynamic exception
# specifications want -Wno-deprecated (which also undefines __DEPRECATED, a
# macro the standard headers look at).
set(KORZ_PCH_CXX14 gateway test_cxx14)
set(KORZ_PCH_TESTS test test_cxx14 test_qt_model test_qt_widgets)

option(KORZ_PRECOMPILED_HEADERS "Parse the standard, Qt and GoogleTest headers once per kind of target" ON)

# The holder of KIND's header, made in the folder of its first user (QtTest's
# macros name the folder of the target: the tests' holders lie in tests/).
function(korz_precompiled_header_holder kind)
  set(holder korz_pch_${kind})
  if(TARGET ${holder})
    return()
  endif()
  if(NOT DEFINED KORZ_PCH_HEADERS_${kind})
    message(FATAL_ERROR "No precompiled headers of the kind ${kind}")
  endif()
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${holder}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// The precompiled headers of the ${kind} targets.\n")
  add_library(${holder} OBJECT ${source})
  set_target_properties(${holder} PROPERTIES AUTOMOC OFF UNITY_BUILD OFF)
  target_link_libraries(${holder} PRIVATE ${KORZ_PCH_LINKS_${kind}})
  target_precompile_headers(${holder} PRIVATE ${KORZ_PCH_HEADERS_${kind}})
  if(kind IN_LIST KORZ_PCH_CXX14)
    set_target_properties(${holder} PROPERTIES CXX_STANDARD 14)
    target_compile_options(${holder} PRIVATE -Wno-deprecated)
  endif()
  if(kind IN_LIST KORZ_PCH_TESTS)
    target_compile_options(${holder} PRIVATE ${KORZ_TEST_COMPILE_OPTIONS})
    # An executable is position independent (GCC's default here); Qt's
    # targets ask for -fPIC, which a Qt test's holder gets from them.
    set_target_properties(${holder} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  endif()
endfunction()

# Sets korz_headers_need_moc: whether a header beside one of TARGET's sources
# declares a Qt object.
function(korz_headers_need_moc target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  foreach(source IN LISTS sources)
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${dir})
    string(REGEX REPLACE "\\.(cpp|cc|cxx)$" ".h" header ${path})
    if(NOT header STREQUAL path AND EXISTS ${header})
      file(STRINGS ${header} qobject REGEX "Q_OBJECT|Q_GADGET" LIMIT_COUNT 1)
      if(qobject)
        set(korz_headers_need_moc TRUE PARENT_SCOPE)
        return()
      endif()
    endif()
  endforeach()
  set(korz_headers_need_moc FALSE PARENT_SCOPE)
endfunction()

function(korz_precompiled_headers target kind)
  if(NOT KORZ_PRECOMPILED_HEADERS)
    return()
  endif()
  korz_precompiled_header_holder(${kind})
  target_precompile_headers(${target} REUSE_FROM korz_pch_${kind})
  # Loading a precompiled header costs a second or more: a target none of
  # whose headers needs moc compiles its empty moc unit without it.
  get_target_property(automoc ${target} AUTOMOC)
  korz_headers_need_moc(${target})
  if(automoc AND NOT korz_headers_need_moc)
    get_target_property(bin ${target} BINARY_DIR)
    set_source_files_properties(${bin}/${target}_autogen/mocs_compilation.cpp
      TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
endfunction()
