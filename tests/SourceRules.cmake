# The source rules (cmake/SourceRules/*.rules, and the include rules the
# areas' CMakeLists write; cmake/SourceScanRules.cmake says their form): the
# real sources of each folder keep every rule, in their text and, for the
# calls, in every object the build compiled from them; and each rule has a
# table of planted rows that it must fail or let through. The rows of every
# rule run in one test (cmake/SourceScanPlanted.cmake), which also fails for
# a rule line that no row fails without.
include(${PROJECT_SOURCE_DIR}/cmake/KorzWriteIfChanged.cmake)
set(source_rules ${PROJECT_SOURCE_DIR}/cmake/SourceRules)
set(planted_dir ${CMAKE_CURRENT_BINARY_DIR}/source_rules)
# binutils' programs: their demangled names are the same in both.
find_program(KORZ_NM nm REQUIRED)
find_program(KORZ_OBJDUMP objdump REQUIRED)
set(KORZ_SOURCE_SCAN_TOOLS -DNM=${KORZ_NM} -DOBJDUMP=${KORZ_OBJDUMP})

# The real sources: every rule file over the folder it scans, the rules of a
# folder in one pass, each file read once, and every object the build
# compiled from the folder. A rule's places of its calls compile on their
# own, outside the unity build's batches, so that a batch holds no place and
# a call of a place's object is the place's.
file(GLOB rule_files CONFIGURE_DEPENDS ${source_rules}/*.rules)
set(scanned)
foreach(rule_file IN LISTS rule_files)
  file(STRINGS ${rule_file} folder REGEX "^scans[ \t]+")
  string(REGEX REPLACE "^scans[ \t]+" "" folder "${folder}")
  if(NOT IS_DIRECTORY ${PROJECT_SOURCE_DIR}/${folder})
    message(FATAL_ERROR "${rule_file} scans no folder of the project: ${folder}")
  endif()
  list(APPEND scanned ${folder})
  list(APPEND rules_of_${folder} ${rule_file})
  # The places of a call: whole, or named for a call's name.
  file(STRINGS ${rule_file} calls REGEX "^call[ \t]+[^:]+:")
  list(TRANSFORM calls REPLACE "^call[ \t]+([^:]+):.*$" "\\1")
  file(STRINGS ${rule_file} places REGEX "^place[ \t]+[^ \t:]+\\.(c|cc|cpp|cxx)[ \t:]")
  foreach(place IN LISTS places)
    string(REGEX MATCH "^place[ \t]+([^ \t:]+)([ \t]+([^:]+))?:" place "${place}")
    set(place ${CMAKE_MATCH_1})
    if(CMAKE_MATCH_3 AND NOT CMAKE_MATCH_3 IN_LIST calls)
      continue()
    endif()
    if(EXISTS ${PROJECT_SOURCE_DIR}/${folder}/CMakeLists.txt)
      set_source_files_properties(${PROJECT_SOURCE_DIR}/${folder}/${place}
        DIRECTORY ${PROJECT_SOURCE_DIR}/${folder} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES scanned)
foreach(folder IN LISTS scanned)
  list(JOIN rules_of_${folder} "," rules)
  add_test(NAME SourceRules.TheSourcesOf_${folder}_KeepTheirRules
    COMMAND ${CMAKE_COMMAND} -DRULES=${rules} -DROOT=${PROJECT_SOURCE_DIR}/${folder}
            -DBUILD=${CMAKE_BINARY_DIR} ${KORZ_SOURCE_SCAN_TOOLS} -DUNUSED_PLACES=ON
            -P ${PROJECT_SOURCE_DIR}/cmake/SourceScan.cmake)
endforeach()

# The planted rows, a line each in the table the test reads:
# NAME, text or call, the rule file, the planted file, its path as under the
# rule's folder, and what the rule must say.
set_property(GLOBAL PROPERTY KORZ_PLANTED_ROWS "")
function(korz_planted_row name kind rule file shown expect)
  if(name MATCHES "[ \t]")
    message(FATAL_ERROR "A planted row's name holds no blank: ${name}")
  endif()
  set_property(GLOBAL APPEND_STRING PROPERTY KORZ_PLANTED_ROWS
    "${name}\t${kind}\t${rule}\t${file}\t${shown}\t${expect}\n")
endfunction()

# korz_planted(GROUP.NAME RULE FILE LINE TEXT): a row of the text. TEXT is
# planted as FILE (a path as under the scanned folder) alone in a folder of
# its own, and RULE (a rule file) is run over it: the row holds when the rule
# names FILE at LINE and at no other line, or, with LINE "PASSES", when it
# names nothing.
function(korz_planted test rule file line text)
  set(root ${planted_dir}/text/${test})
  korz_write_if_changed(${root}/${file} "${text}" wrote)
  korz_planted_row(${test} text ${rule} ${root}/${file} ${file} ${line})
endfunction()

# korz_planted_calls(RULE FILE [BATCH] [PRELUDE TEXT] ROWS GROUP.NAME EXPECT CODE ...):
# rows of the calls. Each CODE, after the PRELUDE, is compiled on its own
# (with BATCH, all the rows' codes in one batch of the unity build) with the
# flags of the rule's folder, and its Qt where it includes a Qt or a client
# header, as if it were FILE there: the row holds when the rule names FILE for
# a call of the entry named EXPECT (other names beside it allowed) and names
# nothing else, or, with EXPECT "PASSES", when it names nothing for FILE.
function(korz_planted_calls rule file)
  # By ARGV<n>: a code holds ";", which would part it in a list.
  file(STRINGS ${rule} folder REGEX "^scans[ \t]+")
  string(REGEX REPLACE "^scans[ \t]+" "" folder "${folder}")
  set(batch FALSE)
  set(prelude "")
  set(n 2)
  while(n LESS ARGC)
    if(ARGV${n} STREQUAL "BATCH")
      set(batch TRUE)
    elseif(ARGV${n} STREQUAL "PRELUDE")
      math(EXPR n "${n} + 1")
      set(prelude "${ARGV${n}}")
    elseif(ARGV${n} STREQUAL "ROWS")
      break()
    else()
      message(FATAL_ERROR "korz_planted_calls: no BATCH, PRELUDE or ROWS: ${ARGV${n}}")
    endif()
    math(EXPR n "${n} + 1")
  endwhile()
  math(EXPR n "${n} + 1")
  while(n LESS ARGC)
    set(test "${ARGV${n}}")
    math(EXPR n "${n} + 1")
    set(expect "${ARGV${n}}")
    math(EXPR n "${n} + 1")
    set(code "${prelude}${ARGV${n}}")
    math(EXPR n "${n} + 1")
    if(batch)
      set(kind batch)
    elseif(code MATCHES "#include [<\"](Q|platform/)")
      set(kind qt)
    else()
      set(kind plain)
    endif()
    set(source ${planted_dir}/calls/${test}.cpp)
    korz_write_if_changed(${source} "${code}" wrote)
    set_property(GLOBAL APPEND PROPERTY KORZ_PLANTED_${kind}_${folder} ${source})
    set_property(GLOBAL APPEND PROPERTY KORZ_PLANTED_FOLDERS ${folder})
    korz_planted_row(${test} call ${rule} ${source} ${file} "${expect}")
  endwhile()
endfunction()

# The planted calls of a folder compile as its code does: the client's with
# its flags, and with its Qt and precompiled headers those that include them
# (a plant of the C library alone compiles in a tenth of the time); korzgw's
# as C++14 beside QuickFIX; the library's at its own optimisation. Never
# linked.
function(korz_planted_objects folder)
  foreach(kind IN ITEMS plain qt batch)
    get_property(sources GLOBAL PROPERTY KORZ_PLANTED_${kind}_${folder})
    if(NOT sources)
      continue()
    endif()
    set(target korz_planted_${kind}_${folder})
    add_library(${target} OBJECT ${sources})
    set_target_properties(${target} PROPERTIES AUTOMOC OFF UNITY_BUILD OFF)
    if(kind STREQUAL "batch")
      set_target_properties(${target} PROPERTIES UNITY_BUILD ${KORZ_UNITY_BUILD}
        UNITY_BUILD_BATCH_SIZE 0)
    endif()
    if(folder STREQUAL "client" OR folder STREQUAL "gateway")
      target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:${KORZ_APP_OPTIMIZATION}>)
    endif()
    if(folder STREQUAL "client" AND NOT kind STREQUAL "plain")
      target_link_libraries(${target} PRIVATE korzplatform_widgets Qt6::PrintSupport Qt6::Test)
      korz_precompiled_headers(${target} qt_widgets)
    elseif(folder STREQUAL "gateway" AND kind STREQUAL "plain")
      set_target_properties(${target} PROPERTIES CXX_STANDARD 14)
      target_compile_options(${target} PRIVATE -Wno-deprecated)
      korz_precompiled_headers(${target} gateway)
    elseif(folder STREQUAL "src" AND kind STREQUAL "plain")
      target_link_libraries(${target} PRIVATE korzfix_static)
      korz_precompiled_headers(${target} library)
    elseif(NOT folder STREQUAL "client")
      message(FATAL_ERROR "No flags for the planted calls of ${folder} (${kind})")
    endif()
  endforeach()
endfunction()

# A header outside client/ whose macro runs a pass of the loop.
korz_write_if_changed(${planted_dir}/outside/PlantedSettle.h
  "#pragma once\n#define PLANTED_SETTLE() QCoreApplication::processEvents()\n" wrote)

# --- Every nested event loop of the client runs inside platform/ModalWait.
set(rule ${source_rules}/EventLoops.rules)
korz_planted_calls(${rule} desks/fra/TfrmPlanted.cpp PRELUDE [[
#include <QApplication>
#include <QDialog>
]] ROWS
  NestedLoops.ADialogsExecFails "an exec" [[
int planted(QWidget *parent) { QDialog d(parent); return d.exec(); }
]]
  NestedLoops.AnExecPastedByAMacroFails "an exec" [[
#define PLANTED_RUN(o) (o).ex##ec()
int planted(QWidget *parent) { QDialog d(parent); return PLANTED_RUN(d); }
]]
  NestedLoops.AMenusExecFails "an exec" [[
#include <QMenu>
bool planted(QWidget *parent) { QMenu m(parent); return m.exec(QCursor::pos()) != nullptr; }
]]
  NestedLoops.AnEventLoopFails "an event loop" [[
#include <QEventLoop>
bool planted() { QEventLoop loop; return loop.isRunning(); }
]]
  NestedLoops.APassOfTheLoopFails "a pass of the loop" [[
void planted() { QCoreApplication::processEvents(QEventLoop::AllEvents, 50); }
]]
  NestedLoops.ATestsWaitForFails "a pass of the loop" [[
#include <QTest>
bool planted() { return QTest::qWaitFor([] { return false; }, 10); }
]]
  NestedLoops.ALoopOfAMacroFromOutsideTheClientFails "a pass of the loop" [[
#include "../outside/PlantedSettle.h"
void planted() { PLANTED_SETTLE(); }
]]
  NestedLoops.ATestsWaitFails "a test's wait" [[
#include <QTest>
void planted() { QTest::qWait(10); }
]]
  NestedLoops.AQueuedCallRunFails "a pass of the posted events" [[
void planted() { QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); }
]]
  NestedLoops.AStaticFileDialogThroughAnAliasFails "a static dialog" [[
#include <QFileDialog>
using Pick = QFileDialog;
QString planted(QWidget *parent) { return Pick::getOpenFileName(parent); }
]]
  NestedLoops.AStaticColourDialogFails "a static dialog" [[
#include <QColorDialog>
QColor planted(QWidget *parent) { return QColorDialog::getColor(Qt::red, parent); }
]]
  NestedLoops.AStaticMessageBoxThroughAnAliasFails "a static message box" [[
#include <QMessageBox>
using Box = QMessageBox;
int planted(QWidget *parent) { return Box::warning(parent, "title", "text"); }
]]
  NestedLoops.APrintPreviewFails "a dialog that runs the loop" [[
#include <QPrintPreviewDialog>
bool planted(QWidget *parent) { QPrintPreviewDialog d(parent); return d.isVisible(); }
]]
  # Every dialog's virtual table names QDialog::exec: no call.
  NestedLoops.ADialogClassPasses PASSES [[
class PlantedDialog : public QDialog
{
  public:
    using QDialog::QDialog;
    ~PlantedDialog() override;
};
PlantedDialog::~PlantedDialog() = default;
QDialog *planted(QWidget *parent) { return new PlantedDialog(parent); }
]])
korz_planted_calls(${rule} platform/ModalWait.cpp PRELUDE [[
#include <QEventLoop>
]] ROWS
  NestedLoops.ModalWaitsOwnLoopPasses PASSES [[
int planted() { QEventLoop loop; return loop.exec(); }
]])
korz_planted_calls(${rule} platform/widgets/Form.cpp PRELUDE [[
#include <QCoreApplication>
#include <QEvent>
]] ROWS
  NestedLoops.TheFormsLayoutPassPasses PASSES [[
void planted() { QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest); }
]])
# A batch of the unity build names the source that calls, not its batch.
korz_planted_calls(${rule} desks/fra/TfrmPlantedQuiet.cpp BATCH ROWS
  NestedLoops.TheQuietSourceOfABatchPasses PASSES [[
int plantedQuiet(int n) { return n + 1; }
]])
korz_planted_calls(${rule} desks/fra/TfrmPlantedLoud.cpp BATCH ROWS
  NestedLoops.TheLoudSourceOfABatchFails "a pass of the loop" [[
#include <QCoreApplication>
void plantedLoud() { QCoreApplication::processEvents(); }
]])

# What the objects cannot show: an exec by its name, the posted events' type.
korz_planted(NestedLoops.AnExecThroughAPointerFails ${rule} desks/fra/TfrmPlanted.cpp 2 [[
int TfrmPlanted::ask(QDialog *dlg)
{ return dlg->exec(); }
]])
korz_planted(NestedLoops.AnExecCalledByItsNameFails ${rule} desks/fra/TfrmPlanted.cpp 3 [[
void TfrmPlanted::ask(QDialog *dlg)
{
    QMetaObject::invokeMethod(dlg, "exec", Qt::QueuedConnection);
}
]])
korz_planted(NestedLoops.AnExecConnectedFails ${rule} desks/fra/TfrmPlanted.cpp 2 [[
TfrmPlanted::TfrmPlanted() {
    connect(Button, &QPushButton::clicked, Dialog, &QDialog::exec);
}
]])
korz_planted(NestedLoops.AnExecPastedThroughAPointerFails ${rule} desks/fra/TfrmPlanted.cpp 1 [[
#define PLANTED_ASK(d) (d)->ex ## ec()
int planted(QDialog *d) { return PLANTED_ASK(d); }
]])
korz_planted(NestedLoops.AnExecWithItsBracketOnTheNextLineFails ${rule} desks/fra/TfrmPlanted.cpp 3 [[
void TfrmPlanted::popup()
{
    PopupMenu->exec
        (QCursor::pos());
}
]])
korz_planted(NestedLoops.AnExecInACcFileFails ${rule} desks/fra/Planted.cc 1 [[
int planted(QDialog *d) { return d->exec(); }
]])
korz_planted(NestedLoops.AnExecInAHppFileFails ${rule} desks/fra/Planted.hpp 2 [[
#pragma once
inline int planted(QDialog *d) { return d->exec(); }
]])
# The code after every kind of literal and comment is read.
korz_planted(NestedLoops.AnExecAfterARawStringHoldingACommentOpenerFails ${rule}
  desks/fra/TfrmPlanted.cpp 4 [[
void TfrmPlanted::find()
{
    const QString glob = QStringLiteral(R"(DATA/*)");
    Dialog->exec();
}
]])
korz_planted(NestedLoops.AnExecInAMacroContinuedWithACommentFails ${rule}
  desks/fra/TfrmPlanted.cpp 1 [[
#define PLANTED_ASK(d) /* the answer goes to the caller */ \
    (d)->exec()
]])
korz_planted(NestedLoops.AnExecAfterAnOpenBracketFails ${rule} desks/fra/TfrmPlanted.cpp 4 [[
void TfrmPlanted::key(const QString &t)
{
    if (t[0] == '[') { // a list begins
        Dialog->exec();
    }
}
]])
korz_planted(NestedLoops.CodeAfterABlockCommentFails ${rule} desks/fra/TfrmPlanted.cpp 5 [[
void TfrmPlanted::ask(int *r, QDialog *d)
{
    /* Whatever exec() answers
       goes to the caller. */
    *r = d->exec();
}
]])
korz_planted(NestedLoops.AnExecAfterAStringHoldingACommentFails ${rule} desks/fra/TfrmPlanted.cpp 1 [[
const char *site = "http://host/"; int planted(QDialog *d) { return d->exec(); }
]])
korz_planted(NestedLoops.AnExecAfterAPrefixedCharacterHoldingAQuoteFails ${rule}
  desks/fra/TfrmPlanted.cpp 3 [[
int planted(QDialog *d, char c, const char *&site)
{
    if (c == u8'"') site = "http://host/"; return d->exec();
}
]])
korz_planted(NestedLoops.AnExecAfterACaseOfAQuoteFails ${rule} desks/fra/TfrmPlanted.cpp 3 [[
int planted(QDialog *d, char c, const char *&glob)
{
    switch (c) { case'"': glob = "DATA//*"; return d->exec(); default: return 0; }
}
]])
korz_planted(NestedLoops.AnExecAfterEveryOtherLiteralFails ${rule} desks/fra/TfrmPlanted.cpp 4 [[
const int n = 1'000'000 + 0x1'F;
const char *raw = u8R"x(a)" /* )x", *wide = LR"(")", *c = U"\"";
const char q = L'\'', r = u'"', s = U'"';
int planted(QDialog *d) { return d->exec() + n; }
]])
# A line that goes on in the next is reported at its first.
korz_planted(NestedLoops.AnExecAfterALiteralSpreadOverLinesFails ${rule} desks/fra/TfrmPlanted.cpp 3 [[
const char *text = R"(a "quoted
// not a comment
)"; const char *other = "\
"; int planted(QDialog *d) { return d->exec(); }
]])
korz_planted(NestedLoops.AQueuedCallRunByItsTypeFails ${rule} desks/fra/TfrmPlanted.cpp 3 [[
void TfrmPlanted::wait()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}
]])
korz_planted(NestedLoops.AFreeingOfWindowsRunFails ${rule} desks/fra/TfrmPlanted.cpp 2 [[
void TfrmPlanted::wait() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
]])
korz_planted(NestedLoops.EveryPostedEventRunFails ${rule} desks/fra/TfrmPlanted.cpp 3 [[
void TfrmPlanted::menu() { QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest); }
// QDrag::exec would block here
void TfrmPlanted::wait() { QCoreApplication::sendPostedEvents(); }
]])
korz_planted(NestedLoops.ModalWaitsOwnExecPasses ${rule} platform/ModalWait.cpp PASSES [[
int run(QEventLoop &loop) { return loop.exec(); }
]])
korz_planted(NestedLoops.TheDialogsLoopInModalLoopsPasses ${rule} platform/widgets/ModalLoops.cpp
  PASSES [[
int ModalLoops::run(QDialog &d) { return d.exec(); }
]])
korz_planted(NestedLoops.TheProgramsOwnLoopPasses ${rule} main.cpp PASSES [[
int main(int argc, char **argv) { QApplication app(argc, argv); return app.exec(); }
]])
korz_planted(NestedLoops.TheLayoutsPostedEventsPass ${rule} desks/fra/TfrmPlanted.cpp PASSES [[
void TfrmPlanted::settleLayout() { QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest); }
void TfrmPlanted::settle() { QCoreApplication::sendPostedEvents(this, QEvent::LayoutRequest); }
]])
korz_planted(NestedLoops.CommentsAndWordsHoldingExecPass ${rule} desks/fra/TfrmPlanted.cpp PASSES [[
// QDrag::exec would block here; processEvents too
/* QEventLoop loop;
   loop.exec(); */
int executed = execute("execute msgCliSend Error");
// a comment that goes on \
   QEventLoop loop; loop.exec();
const char *glob = "DATA/*"; int after = 1; // exec() */
const char *mask = "#,##0"; int execs = 0; char q = '"'; // "exec"
]])

# --- Every file the client reads is read through platform/ClientFiles, every
# file it writes through platform/ClientFileWrites.
set(rule ${source_rules}/ClientFiles.rules)
korz_planted_calls(${rule} core/Planted.cpp PRELUDE [[
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
]] ROWS
  ClientFilesPlace.AnInputStreamFails "a file stream" [[
#include <fstream>
bool planted(const std::string &p) { std::ifstream in(p); return in.good(); }
]]
  ClientFilesPlace.AnOutputStreamFails "a file stream" [[
#include <fstream>
bool planted(const std::string &p) { std::ofstream out(p, std::ios::app); return out.good(); }
]]
  ClientFilesPlace.AFileStreamsBufferFails "a file stream" [[
#include <fstream>
bool planted(const char *p) { std::filebuf b; return b.open(p, std::ios::in) != nullptr; }
]]
  ClientFilesPlace.ACFileFails "a C file" [[
bool planted(const char *p) { FILE *f = std::fopen(p, "rb"); return f != nullptr; }
]]
  ClientFilesPlace.ACWriteFails "a C write" [[
size_t planted(const char *p) { return std::fwrite(p, 1, 1, stdout); }
]]
  ClientFilesPlace.AnOpenFails "a POSIX open" [[
int planted(const char *p) { return ::open(p, O_WRONLY | O_CREAT | O_APPEND, 0644); }
]]
  ClientFilesPlace.AnOpenatOfFlagsGivenFails "a POSIX open" [[
int planted(int dir, const char *p, int flags) { return openat(dir, p, flags); }
]]
  ClientFilesPlace.AMappedFileFails "a mapped file" [[
void *planted(int fd, size_t n) { return mmap(nullptr, n, PROT_READ, MAP_PRIVATE, fd, 0); }
]]
  ClientFilesPlace.AFileMadeByMkstempFails "a POSIX file made" [[
int planted(char *name) { return mkstemp(name); }
]]
  ClientFilesPlace.AFileCopiedFails "a file copied" [[
#include <filesystem>
bool planted(const char *a, const char *b) { return std::filesystem::copy_file(a, b); }
]]
  ClientFilesPlace.AFileCopiedUnqualifiedFails "a file copied" [[
#include <filesystem>
using namespace std::filesystem;
void planted(const char *a, const char *b) { copy(path(a), path(b)); }
]]
  ClientFilesPlace.AFileRenamedFails "a file renamed" [[
int planted(const char *a, const char *b) { return ::rename(a, b); }
]]
  ClientFilesPlace.AFileRenamedByTheStandardFails "a file renamed" [[
int planted(const char *a, const char *b) { return std::rename(a, b); }
]]
  ClientFilesPlace.AFileRenamedByTheFileSystemLibraryFails "a file renamed" [[
#include <filesystem>
void planted(const char *a, const char *b) { std::filesystem::rename(a, b); }
]]
  ClientFilesPlace.ALinkCopiedFails "a file linked" [[
#include <filesystem>
void planted(const char *a, const char *b) { std::filesystem::copy_symlink(a, b); }
]]
  ClientFilesPlace.AFileCutFails "a file cut" [[
int planted(const char *p) { return ::truncate(p, 0); }
]]
  ClientFilesPlace.AFileResizedFails "a file cut" [[
#include <filesystem>
void planted(const char *p) { std::filesystem::resize_file(p, 0); }
]]
  ClientFilesPlace.APipeOfTheShellFails "a command of the shell" [[
FILE *planted(const char *command) { return popen(command, "r"); }
]]
  ClientFilesPlace.ACommandOfTheShellFails "a command of the shell" [[
int planted(const char *command) { return std::system(command); }
]]
  ClientFilesPlace.AnArchiveReadByNameFails "libarchive reading a file itself" [[
#include <archive.h>
int planted(archive *a, const char *p) { return archive_read_open_filename(a, p, 10240); }
]]
  ClientFilesPlace.AnArchiveWrittenByNameFails "libarchive writing a file itself" [[
#include <archive.h>
int planted(archive *a, const char *p) { return archive_write_open_filename(a, p); }
]])
korz_planted_calls(${rule} core/Planted.cpp PRELUDE [[
#include <QFile>
#include <QPixmap>
]] ROWS
  ClientFilesPlace.AQtFileOpenedFails "a Qt file opened" [[
bool planted(FILE *from) { QFile f; return f.open(from, QIODevice::ReadOnly); }
]]
  ClientFilesPlace.AQtFileNamedFails "a Qt file named" [[
bool planted(const QString &p) { QFile f(p); return f.exists(); }
]]
  ClientFilesPlace.AQtFileCopiedFails "a file copied" [[
bool planted(const QString &a, const QString &b) { return QFile::copy(a, b); }
]]
  ClientFilesPlace.AQtFileRenamedFails "a file renamed" [[
bool planted(const QString &a, const QString &b) { return QFile::rename(a, b); }
]]
  ClientFilesPlace.AQtFileLinkedFails "a file linked" [[
bool planted(const QString &a, const QString &b) { return QFile::link(a, b); }
]]
  ClientFilesPlace.AQtSaveFileFails "a Qt file written whole" [[
#include <QSaveFile>
bool planted(const QString &p) { QSaveFile s(p); return s.commit(); }
]]
  ClientFilesPlace.AQtLockFileFails "a Qt lock file" [[
#include <QLockFile>
bool planted(const QString &p) { QLockFile l(p); return l.tryLock(0); }
]]
  ClientFilesPlace.AStreamOverADeviceFails "a Qt stream or settings file" [[
#include <QDataStream>
qint32 planted(QIODevice *device) { QDataStream in(device); qint32 n = 0; in >> n; return n; }
]]
  ClientFilesPlace.ASettingsFileFails "a Qt stream or settings file" [[
#include <QSettings>
QVariant planted(const QString &p) { return QSettings(p, QSettings::IniFormat).value("a"); }
]]
  ClientFilesPlace.AnImageSavedByNameFails "a file written by name" [[
bool planted(const QImage &image, const QString &p) { return image.save(p); }
]]
  ClientFilesPlace.APixmapSavedByNameFails "a file written by name" [[
bool planted(const QPixmap &pixmap, const QString &p) { return pixmap.save(p, "PNG"); }
]]
  ClientFilesPlace.APdfWriterByNameFails "a file written by name" [[
#include <QPdfWriter>
bool planted(const QString &p) { QPdfWriter w(p); return w.newPage(); }
]]
  ClientFilesPlace.AnImageWriterByNameFails "a file written by name" [[
#include <QImageWriter>
bool planted(const QImage &image, const QString &p) { QImageWriter w(p); return w.write(image); }
]]
  ClientFilesPlace.ATextDocumentWriterByNameFails "a file written by name" [[
#include <QTextDocumentWriter>
bool planted(const QString &p) { QTextDocumentWriter w(p); return w.supportedDocumentFormats().size() > 0; }
]]
  ClientFilesPlace.AProgramsOutputToAFileFails "a program's output written to a file" [[
#include <QProcess>
void planted(QProcess &process, const QString &p) { process.setStandardOutputFile(p); }
]]
  ClientFilesPlace.APrinterWritingAFileItselfFails "a printer writing a file itself" [[
#include <QPrinter>
void planted(QPrinter &printer) { printer.setOutputFileName("x.pdf"); }
]]
  ClientFilesPlace.AnImageOfAFileFails "a picture read from a file" [[
QImage planted(const QString &p) { return QImage(p); }
]]
  ClientFilesPlace.APixmapOfAFileAndItsFormatFails "a picture read from a file" [[
QPixmap planted(const QString &p) { return QPixmap(p, "PNG"); }
]]
  ClientFilesPlace.AnIconOfAFileFails "a picture read from a file" [[
#include <QIcon>
QIcon planted(const QString &iconPath) { return QIcon(iconPath); }
]]
  ClientFilesPlace.APictureLoadedFails "a picture read from a file" [[
bool planted(QImage &image, const QString &p) { return image.load(p); }
]]
  ClientFilesPlace.AnImageReaderFails "a picture read from a file" [[
#include <QImageReader>
QImage planted(const QString &p) { QImageReader r(p); return r.read(); }
]]
  ClientFilesPlace.AFontOfAFileFails "a file loaded" [[
#include <QFontDatabase>
int planted(const QString &p) { return QFontDatabase::addApplicationFont(p); }
]]
  ClientFilesPlace.ATranslationLoadedFails "a file loaded" [[
#include <QTranslator>
bool planted(QTranslator &t, const QString &p) { return t.load(p); }
]]
  # Names that hold those of the forbidden calls, and what writes no file.
  ClientFilesPlace.WhatIsNoFileCallPasses PASSES [[
#include <QIcon>
#include <algorithm>
#include <archive.h>
#include <vector>
QIcon planted(QString &s, std::vector<int> &v, const std::vector<int> &w, archive *a, int fd)
{
    s.truncate(1);
    std::copy(w.begin(), w.end(), v.begin());
    const bool there = QFile::exists(s);
    archive_write_open_fd(a, fd);
    QPixmap pm(10, 9);
    const QImage image = pm.toImage();
    return there && !image.isNull() ? QIcon(pm) : QIcon();
}
]])
korz_planted_calls(${rule} platform/ClientFileWrites.cpp PRELUDE [[
#include <cstdio>
#include <fcntl.h>
]] ROWS
  ClientFilesPlace.TheOnePlaceOfTheWritesPasses PASSES [[
int planted(const char *p, const char *temp)
{
    const int fd = ::open(temp, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK, 0600);
    return fd >= 0 ? ::rename(temp, p) : -1;
}
]])
korz_planted_calls(${rule} platform/QtTranslation.cpp PRELUDE [[
#include <QTranslator>
]] ROWS
  ClientFilesPlace.QtsTranslationLoadedInItsPlacePasses PASSES [[
bool planted(QTranslator &t, const QString &p) { return t.load(p); }
]])

# What the objects cannot show: the mode of a Qt file opened through a
# pointer, a system call by number.
korz_planted(ClientFilesPlace.AQtFileOpenedToReadFails ${rule} core/Planted.cpp 3 [[
QByteArray planted(QIODevice *f) {
    const char *site = "http://host/";
    f->open(QFile::ReadOnly);
    return site; }
]])
korz_planted(ClientFilesPlace.AQtModeOfTheDevicesBaseFails ${rule} core/Planted.cpp 2 [[
bool planted(QIODevice *f) {
    return f->reset() || f->setOpenMode(QIODeviceBase::ReadOnly | QIODeviceBase::Text); }
]])
korz_planted(ClientFilesPlace.AQtFileOpenedInAModeGivenFails ${rule} core/Planted.cpp 1 [[
bool planted(QFile *f, QIODevice::OpenMode mode) { return f->open(mode); }
]])
korz_planted(ClientFilesPlace.AQtFileOpenedToWriteFails ${rule} core/Planted.cpp 2 [[
void planted(QFileDevice *f) {
    f->setOpenMode(QIODevice::WriteOnly | QIODevice::Truncate);
}
]])
korz_planted(ClientFilesPlace.AnOpenByItsNumberFails ${rule} core/Planted.cpp 2 [[
long planted(const char *p) {
    return syscall(SYS_openat, AT_FDCWD, p, O_RDONLY); }
]])
korz_planted(ClientFilesPlace.TheOnePlacePasses ${rule} platform/ClientFiles.cpp PASSES [[
bool openFile(QFile &f) { return f.open(QIODevice::ReadOnly); }
]])
korz_planted(ClientFilesPlace.WhatIsNoReadPasses ${rule} core/Planted.cpp PASSES [[
#include <QIODevice>
// f.open(QFile::ReadOnly);
/* QIODevice::WriteOnly */
bool open(const std::string &name);
bool planted(Modification &mod) { return mod.open() && open("x") && mod.open (); }
]])

# --- korzgw opens no file but through gateway/stores/GatewayIo.
set(rule ${source_rules}/KorzgwFiles.rules)
korz_planted_calls(${rule} stores/Planted.cpp PRELUDE [[
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sqlite3.h>
#include <string>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <unistd.h>
]] ROWS
  KorzgwFilesPlace.AScopedOpenFails "a POSIX open" [[
int planted(const char *p, int flags) { return ::open(p, flags); }
]]
  KorzgwFilesPlace.AnOpenWithoutItsScopeFails "a POSIX open" [[
int planted(const char *p) {
    return open(p,
                O_RDONLY);
}
]]
  KorzgwFilesPlace.AnOpenatFails "a POSIX open" [[
int planted(int dir, const char *p, int flags) { return openat(dir, p, flags); }
]]
  KorzgwFilesPlace.AFileStreamFails "a file stream" [[
bool planted(const std::string &p) { std::ofstream out(p, std::ios::app); return out.good(); }
]]
  KorzgwFilesPlace.ACFileOutsideTheLogFails "a C file" [[
FILE *planted(const char *p) { return std::fopen(p, "ab"); }
]]
  KorzgwFilesPlace.AMappedFileFails "a mapped file" [[
void *planted(int fd, size_t n) { return mmap(nullptr, n, PROT_READ, MAP_PRIVATE, fd, 0); }
]]
  KorzgwFilesPlace.AFileCopiedFails "a file copied" [[
ssize_t planted(int to, int from, size_t n) { return sendfile(to, from, nullptr, n); }
]]
  KorzgwFilesPlace.AFileRenamedFails "a file renamed" [[
int planted(const char *a, const char *b) { return ::rename(a, b); }
]]
  KorzgwFilesPlace.AFileRenamedByTheStandardFails "a file renamed" [[
int planted(const std::string &a, const std::string &b) { return std::rename(a.c_str(), b.c_str()); }
]]
  KorzgwFilesPlace.AFileLinkedFails "a file linked" [[
int planted(const char *a, const char *b) { return ::link(a, b); }
]]
  KorzgwFilesPlace.AFileCutFails "a file cut" [[
int planted(const char *p) { return ::truncate(p, 0); }
]]
  KorzgwFilesPlace.APipeOfTheShellFails "a command of the shell" [[
FILE *planted(const char *command) { return popen(command, "r"); }
]]
  KorzgwFilesPlace.ACommandOfTheShellFails "a command of the shell" [[
int planted(const char *command) { return std::system(command); }
]]
  KorzgwFilesPlace.ADatabaseOpenedOutsideItsPlaceFails "a database opened" [[
int planted(const char *p, sqlite3 **db) { return sqlite3_open_v2(p, db, SQLITE_OPEN_READWRITE, nullptr); }
]]
  KorzgwFilesPlace.AMemberNamedOpenPasses PASSES [[
struct DayStore
{
    bool open(const std::string &file, const std::string &day);
    bool rename(const std::string &to);
};
bool planted(DayStore &day) { return day.open("day.store", "20240101") && day.rename("x"); }
]])
korz_planted_calls(${rule} stores/GatewayIo.cpp PRELUDE [[
#include <cstdio>
#include <fcntl.h>
]] ROWS
  KorzgwFilesPlace.TheOnePlacePasses PASSES [[
int planted(const char *p, const char *temp, int flags)
{
    const int fd = ::open(temp, flags | O_NOFOLLOW);
    return fd >= 0 ? std::rename(temp, p) : -1;
}
]])
korz_planted_calls(${rule} stores/KeptDatabase.cpp PRELUDE [[
#include <sqlite3.h>
]] ROWS
  KorzgwFilesPlace.TheDatabasesPlacePasses PASSES [[
int planted(const char *p, sqlite3 **db) { return sqlite3_open_v2(p, db, SQLITE_OPEN_READWRITE, nullptr); }
]])
korz_planted_calls(${rule} stores/GatewayLog.cpp PRELUDE [[
#include <cstdio>
#include <string>
]] ROWS
  KorzgwFilesPlace.TheLogsAppendAndRotationPass PASSES [[
FILE *planted(const std::string &p)
{
    std::rename(p.c_str(), (p + ".1").c_str());
    return std::fopen(p.c_str(), "ab");
}
]])
korz_planted(KorzgwFilesPlace.AQtFileFails ${rule} control/Planted.cpp 1 [[
bool planted(const QString &p) { QFile f(p); return f.exists(); }
]])
korz_planted(KorzgwFilesPlace.AnOpenByItsNumberFails ${rule} stores/Planted.cpp 1 [[
long planted(const char *p) { return syscall(SYS_open, p, O_RDONLY); }
]])

# --- The library opens no file but through src/ut/ufile.
set(rule ${source_rules}/LibraryFiles.rules)
korz_planted_calls(${rule} ut/Planted.cpp PRELUDE [[
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
]] ROWS
  LibraryFilesPlace.ACFileFails "a C file" [[
bool loadHolidays() {
    FILE *fp = fopen("Holiday.txt", "r");
    return fp != NULL; }
]]
  LibraryFilesPlace.APosixOpenWrappedToTheNextLineFails "a POSIX open" [[
int openOne(const char *p) {
    return open(p,
                O_RDWR | O_CREAT, 0600);
}
]]
  LibraryFilesPlace.AScopedOpenFails "a POSIX open" [[
int planted(const char *p, int flags) { return ::open(p, flags); }
]]
  LibraryFilesPlace.AnOpenatFails "a POSIX open" [[
int planted(int dir, const char *p, int flags) { return openat(dir, p, flags); }
]]
  LibraryFilesPlace.AFileStreamFails "a file stream" [[
#include <fstream>
bool planted(const std::string &p) { std::ifstream in(p); return in.good(); }
]]
  LibraryFilesPlace.AFileRenamedFails "a file changed by its name" [[
int planted(const char *a, const char *b) { return std::rename(a, b); }
]]
  LibraryFilesPlace.AFileRemovedFails "a file changed by its name" [[
int planted(const char *p) { return unlink(p); }
]]
  LibraryFilesPlace.AFifoMadeFails "a file made" [[
int planted(const char *p) { return mkfifo(p, 0600); }
]]
  LibraryFilesPlace.AMappedFileFails "a mapped file" [[
void *planted(int fd, size_t n) { return mmap(NULL, n, PROT_READ, MAP_PRIVATE, fd, 0); }
]]
  LibraryFilesPlace.AFolderMadeOutsideItsPlaceFails "a folder made or read" [[
bool planted(const char *d) { return mkdir(d, 0700) == 0 || opendir(d) != NULL; }
]]
  # Names that hold those of the forbidden calls.
  LibraryFilesPlace.WhatOpensNoFilePasses PASSES [[
struct Slide
{
    int open(const char *p);
};
int slOpen(Slide *s, const char *p);
int uFileOpen(int use, const char *p, int flags);
int planted(Slide *s, const char *p, int fd)
{
    return slOpen(s, p) + s->open(p) + uFileOpen(1, p, O_RDWR) + ftruncate(fd, 0);
}
]])
korz_planted_calls(${rule} ut/ufile.cpp PRELUDE [[
#include <cstdio>
#include <fcntl.h>
]] ROWS
  LibraryFilesPlace.TheOnePlacePasses PASSES [[
int uFileOpen(const char *p, int flags) { return open(p, flags | O_NOFOLLOW | O_NONBLOCK, 0600); }
FILE *uFileAppend(int fd) { return fdopen(fd, "a"); }
]])
korz_planted_calls(${rule} ut/dir.cpp PRELUDE [[
#include <dirent.h>
#include <sys/stat.h>
]] ROWS
  LibraryFilesPlace.TheFoldersPlacePasses PASSES [[
int uMkdir(const char *p) { return mkdir(p, 0700); }
DIR *first(const char *f) { return opendir(f); }
]])
korz_planted(LibraryFilesPlace.AnOpenBySystemCallFails ${rule} fix/Planted.cpp 2 [[
long planted(const char *p) {
    return syscall(SYS_openat, AT_FDCWD, p, 0); }
]])

# --- A window stays on top only through platform/widgets/StayOnTop.
set(rule ${source_rules}/StayOnTop.rules)
korz_planted_calls(${rule} desks/fra/TfrmPlanted.cpp PRELUDE [[
#include "platform/widgets/StayOnTop.h"
]] ROWS
  StayOnTopPlace.AWindowKeptWithoutItsPlaceFails "a window kept on top" [[
void planted(QWidget *window) { korz::StayOnTop::keep(window); }
]])
korz_planted_calls(${rule} core/windows/TfrmLogo.cpp PRELUDE [[
#include "platform/widgets/StayOnTop.h"
]] ROWS
  StayOnTopPlace.AWindowOfItsPlacesPasses PASSES [[
void planted(QWidget *window) { korz::StayOnTop::keep(window); }
]])
korz_planted(StayOnTopPlace.TheHintSetOnAWindowFails ${rule} desks/fra/TfrmPlanted.cpp 2 [[
TfrmPlanted::TfrmPlanted() {
    setWindowFlag(Qt::WindowStaysOnTopHint);
}
]])
korz_planted(StayOnTopPlace.TheWindowManagersHintFails ${rule} desks/fra/TfrmPlanted.cpp 2 [[
void TfrmPlanted::raise(Display *d) {
    Atom above = XInternAtom(d, "_NET_WM_STATE_ABOVE", False);
    send(d, above); }
]])
korz_planted(StayOnTopPlace.TheHintByItsNumberFails ${rule} desks/fra/TfrmPlanted.cpp 2 [[
TfrmPlanted::TfrmPlanted() {
    setWindowFlags(windowFlags() | Qt::WindowFlags(0x00040000));
}
]])
korz_planted(StayOnTopPlace.TheHintByItsDecimalNumberFails ${rule} desks/fra/TfrmPlanted.cpp 1 [[
TfrmPlanted::TfrmPlanted() { setWindowFlag(static_cast<Qt::WindowType>(262144)); }
]])
korz_planted(StayOnTopPlace.TheHintByItsBitFails ${rule} desks/fra/TfrmPlanted.cpp 2 [[
TfrmPlanted::TfrmPlanted() {
    setWindowFlags(windowFlags() | Qt::WindowFlags(1 << 18));
}
]])
korz_planted(StayOnTopPlace.TheOnePlacePasses ${rule} platform/widgets/StayOnTop.cpp PASSES [[
void StayOnTop::keep(QWidget *w) { w->setWindowFlag(Qt::WindowStaysOnTopHint); }
]])
korz_planted(StayOnTopPlace.OtherNumbersAndCommentsPass ${rule} desks/fra/TfrmPlanted.cpp PASSES [[
// Qt::WindowStaysOnTopHint, through the one place
constexpr std::uint32_t Risk = 1u << 18;
const int bytes = 262144; TfrmPlanted::TfrmPlanted() { setWindowFlags(Qt::Tool); }
]])

# --- The include rules of the client's areas and korzgw's rooms: the real
# rule of an area (the rule file korz_include_rules wrote) over a planted file.
# korz_include_rule_test(NAME TARGET FILE INCLUDES path... [BROKEN path])
# The file (a path as under client/ or gateway/) includes the INCLUDES, then
# BROKEN: the test passes when the rule names BROKEN's line alone, or, without
# BROKEN, when it names none.
function(korz_include_rule_test name target planted)
  cmake_parse_arguments(T "" "BROKEN" "INCLUDES" ${ARGN})
  get_property(rule GLOBAL PROPERTY KORZ_INCLUDE_RULES_${target})
  if(NOT rule)
    message(FATAL_ERROR "${target} has no include rule")
  endif()
  set(text)
  set(line PASSES)
  foreach(inc IN LISTS T_INCLUDES)
    string(APPEND text "#include \"${inc}\"\n")
  endforeach()
  if(T_BROKEN)
    list(LENGTH T_INCLUDES line)
    math(EXPR line "${line} + 1")
    string(APPEND text "#include \"${T_BROKEN}\"\n")
  endif()
  korz_planted(IncludeRules.${name} ${rule} ${planted} ${line} "${text}")
endfunction()

# Administration: the frame and, of the window families, the market board.
korz_include_rule_test(AdministrationIncludingAWindowFamilyFails korzadmin_engine
  admin/engine/PlantedQueryEngine.cpp
  INCLUDES "desks/common/frame/engine/DeskFrame.h"
  BROKEN "desks/common/engine/QuoteWindowEngine.h")
korz_include_rule_test(AdministrationIncludingADeskFails korzadmin
  admin/TfrmPlantedQuery.cpp
  INCLUDES "desks/common/frame/TDeskForm.h"
  BROKEN "desks/fra/FraWindows.h")
korz_include_rule_test(AdministrationIncludingTheFrameAndTheMarketBoardPasses korzadmin
  admin/TfrmPlantedBoard.cpp
  INCLUDES "desks/common/frame/TDeskForm.h" "desks/common/frame/DeskWindowClass.h"
           "desks/common/frame/engine/DeskFrame.h" "desks/common/engine/MarketBoardEngine.h")
korz_include_rule_test(AdministrationsEngineIncludingTheFrameAndTheMarketBoardPasses
  korzadmin_engine admin/engine/PlantedBoardEngine.cpp
  INCLUDES "desks/common/frame/engine/DeskFrame.h" "desks/common/frame/engine/RecordKit.h"
           "desks/common/engine/MarketBoardEngine.h" "admin/engine/QueryTexts.h")
# The core knows no desk.
korz_include_rule_test(TheCoreIncludingADeskFails korzcore core/main/PlantedWindow.cpp
  INCLUDES "core/main/TfrmMain.h"
  BROKEN "desks/fra/FraWindows.h")
# The frame knows no window family; no engine and not the login know the main window.
korz_include_rule_test(TheFrameIncludingAFamilyFails korzdesk_frame_engine
  desks/common/frame/engine/PlantedFrame.cpp
  INCLUDES "desks/common/frame/engine/RecordKit.h"
  BROKEN "desks/common/engine/QuoteEntry.h")
korz_include_rule_test(AnEngineIncludingTheMainWindowFails korzdesk_common_engine
  desks/common/engine/PlantedEngine.cpp
  INCLUDES "core/text/CommandCodes.h" "desks/common/frame/engine/DeskFrame.h"
  BROKEN "core/main/TfrmMain.h")
korz_include_rule_test(TheLoginIncludingTheMainWindowFails korzcore_login
  core/login/PlantedLogin.cpp
  INCLUDES "core/login/LoginSession.h" "core/text/CommandCodes.h"
  BROKEN "core/main/TMainSession.h")
# A desk's views reach the components and the main window's folder only
# through the families, the frame and platform.
korz_include_rule_test(ADeskViewIncludingAComponentFails korzdesk_fra
  desks/fra/TfrmPlantedInquiry.cpp
  INCLUDES "desks/common/TDeskInquiryForm.h" "platform/widgets/FormColours.h"
  BROKEN "components/controls/EditNum.h")
korz_include_rule_test(ADeskViewIncludingTheMainWindowsFolderFails korzdesk_irs
  desks/irs/PlantedWindows.cpp
  INCLUDES "desks/common/frame/DeskWindowClass.h" "desks/irs/TfrmIrsQuote.h"
           "core/text/CommandCodes.h"
  BROKEN "core/main/ChildWindowTable.h")
# An include left in a comment is none, and a bracket left open on an
# include's line, or a line going on in the next, hides no include after it.
get_property(core_rule GLOBAL PROPERTY KORZ_INCLUDE_RULES_korzcore)
korz_planted(IncludeRules.AnIncludeAfterAnOpenBracketFails ${core_rule} core/main/PlantedBracket.cpp 5 [[
#include "core/main/TfrmMain.h" // the frame [and its menus
/* Not before the desks are apart:
#include "admin/TfrmPlantedOld.h"
*/
#include "desks/fra/FraWindows.h"
]])
korz_planted(IncludeRules.AnIncludeAfterASplicedCommentFails ${core_rule} core/main/PlantedSplice.cpp 4 [[
#include "core/main/TfrmMain.h"
// the desks, not yet \
#include "admin/TfrmPlantedOld.h"
#include "desks/fra/FraWindows.h"
]])

# korzgw's rooms keep their include rules.
# name | room | the planted include | FAILS or PASSES
set(gw_rule_cases
  "TheTransportIncludingAMarketFails|transport|exchange/markets/QuoteMarket.h|FAILS"
  "TheControlIncludingAMarketFails|control|exchange/markets/DeskInquiries.h|FAILS"
  "TheExchangeIncludingTheTransportFails|exchange|transport/FixMessageServer.h|FAILS"
  "TheStoresIncludingTheExchangeFails|stores|exchange/ExchangeLogic.h|FAILS"
  "TheTransportIncludingTheLogicTablePasses|transport|exchange/ExchangeLogic.h|PASSES")
foreach(gw_case IN LISTS gw_rule_cases)
  string(REPLACE "|" ";" gw_fields "${gw_case}")
  list(GET gw_fields 0 gw_name)
  list(GET gw_fields 1 gw_room)
  list(GET gw_fields 2 gw_include)
  list(GET gw_fields 3 gw_outcome)
  if(gw_outcome STREQUAL "FAILS")
    korz_include_rule_test(${gw_name} korzgw_${gw_room} ${gw_room}/${gw_name}.cpp
      BROKEN "${gw_include}")
  else()
    korz_include_rule_test(${gw_name} korzgw_${gw_room} ${gw_room}/${gw_name}.cpp
      INCLUDES "${gw_include}")
  endif()
endforeach()

# The planted calls compiled, the table written, and every row run.
get_property(folders GLOBAL PROPERTY KORZ_PLANTED_FOLDERS)
list(REMOVE_DUPLICATES folders)
foreach(folder IN LISTS folders)
  korz_planted_objects(${folder})
endforeach()
get_property(rows GLOBAL PROPERTY KORZ_PLANTED_ROWS)
korz_write_if_changed(${planted_dir}/rows.txt "${rows}" wrote)
list(JOIN rule_files "," every_line)
add_test(NAME SourceRules.EveryPlantedRowHoldsAndEveryRuleLineHasOneThatFailsWithoutIt
  COMMAND ${CMAKE_COMMAND} -DROWS=${planted_dir}/rows.txt -DBUILD=${CMAKE_BINARY_DIR}
          ${KORZ_SOURCE_SCAN_TOOLS} -DEVERY_LINE=${every_line}
          -P ${PROJECT_SOURCE_DIR}/cmake/SourceScanPlanted.cmake)
