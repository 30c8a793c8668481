# Every nested event loop of the client runs inside a ModalWait, where a
# window closed meanwhile is held until the code that opened the loop is done
# and the loop ends with its window. Run by the tests (NestedLoops.*):
#   cmake -DROOT=<the client's source folder> -P CheckEventLoops.cmake
# walks every .h and .cpp under ROOT and fails naming each line, comments
# left out, that runs an event loop outside the places allowed below.
#
# What runs an event loop: any exec() (a dialog's, a menu's, a drag's, a
# QEventLoop's, the application's), a QEventLoop, processEvents, a
# sendPostedEvents that names no single kind of event, Qt's static dialog
# functions (file, message, input, colour and font dialogs) and the dialogs
# that run the loop as they go (progress, print, print preview, page setup).

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/SourceLines.cmake)

# The places that own a loop, each for a reason:
set(allowed
  # ModalWait itself: the loop of every modal window (QEventLoop) and the
  # pass of a wait that polls (processEvents), each inside the wait.
  "platform/ModalWait.h"
  "platform/ModalWait.cpp"
  # ModalWait's widget half, which the platform area without widgets cannot
  # name: QDialog::exec (the screen's boxes and file dialogs) and QDrag::exec,
  # each inside a wait whose end closes the dialog or cancels the drag.
  "platform/widgets/ModalLoops.h"
  "platform/widgets/ModalLoops.cpp"
  # The program's own event loop: the outermost, no loop around it.
  "main.cpp")

if(NOT ROOT OR NOT IS_DIRECTORY "${ROOT}")
  message(FATAL_ERROR "CheckEventLoops: ROOT is no folder: ${ROOT}")
endif()
file(GLOB_RECURSE files RELATIVE "${ROOT}" "${ROOT}/*.h" "${ROOT}/*.cpp")
list(SORT files)
if(NOT files)
  message(FATAL_ERROR "CheckEventLoops: no sources under ${ROOT}")
endif()

set(loop_words
  "(^|[^A-Za-z0-9_])exec[ \t]*\\("
  "QEventLoop"
  "processEvents"
  "QFileDialog::get"
  "QMessageBox::(information|warning|critical|question|about)"
  "QInputDialog::get"
  "QColorDialog::getColor"
  "QFontDialog::getFont"
  "QProgressDialog"
  "QPrintDialog"
  "QPrintPreviewDialog"
  "QPageSetupDialog")

set(broken)
foreach(file IN LISTS files)
  if(file IN_LIST allowed)
    continue()
  endif()
  # Comments say how loops run; only code runs one.
  korz_source_lines(lines "${ROOT}/${file}")
  set(n 0)
  foreach(line IN LISTS lines)
    math(EXPR n "${n} + 1")
    korz_source_text(code "${line}")
    set(hit FALSE)
    foreach(word IN LISTS loop_words)
      if(code MATCHES "${word}")
        set(hit TRUE)
      endif()
    endforeach()
    # One kind of event (the layout's) runs no record; all of them would.
    if(code MATCHES "sendPostedEvents" AND NOT code MATCHES "sendPostedEvents[ \t]*\\([^)]*QEvent::")
      set(hit TRUE)
    endif()
    if(hit)
      string(STRIP "${code}" shown)
      # The report is a list: the code's own semicolons may not split it.
      string(REPLACE ";" "" shown "${shown}")
      list(APPEND broken "${file}:${n}: ${shown}")
    endif()
  endforeach()
endforeach()

if(broken)
  string(REPLACE ";" "\n  " text "${broken}")
  message(FATAL_ERROR "Event loops outside platform/ModalWait:\n  ${text}")
endif()
list(LENGTH files count)
message(STATUS "No event loop outside platform/ModalWait in ${count} files")
