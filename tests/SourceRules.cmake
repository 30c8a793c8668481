# The source rules, each checked by the one scanner (cmake/SourceScan.cmake)
# with its pattern list (cmake/SourceRules/*.rules, and the include rules the
# areas' CMakeLists write): the real sources must keep every rule, and each
# rule has a table of planted files, one a row, that it must fail at the line
# planted, and one that it must let through.
set(source_rules ${PROJECT_SOURCE_DIR}/cmake/SourceRules)
set(planted_dir ${CMAKE_CURRENT_BINARY_DIR}/source_rules)
file(REMOVE_RECURSE ${planted_dir})

# The real sources: every rule file over the folder it scans, the rules of a
# folder in one pass, each file read once.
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
endforeach()
list(REMOVE_DUPLICATES scanned)
foreach(folder IN LISTS scanned)
  list(JOIN rules_of_${folder} "," rules)
  add_test(NAME SourceRules.TheSourcesOf_${folder}_KeepTheirRules
    COMMAND ${CMAKE_COMMAND} -DRULES=${rules} -DROOT=${PROJECT_SOURCE_DIR}/${folder}
            -P ${PROJECT_SOURCE_DIR}/cmake/SourceScan.cmake)
endforeach()

# korz_planted(GROUP.NAME RULE FILE LINE TEXT): a row of a planted table, the
# test GROUP.NAME. TEXT is planted as FILE (a path as under the scanned
# folder) alone in a folder of its own, and RULE (a rule file) is run over it:
# the row passes when the scanner names FILE at LINE and at no other line, or,
# with LINE "PASSES", when it names nothing.
function(korz_planted test rule file line text)
  set(root ${planted_dir}/${test})
  file(WRITE ${root}/${file} "${text}")
  add_test(NAME ${test}
    COMMAND ${CMAKE_COMMAND} -DRULES=${rule} -DROOT=${root}
            -P ${PROJECT_SOURCE_DIR}/cmake/SourceScan.cmake)
  string(REGEX REPLACE "([][.*+?^$()|\\])" "\\\\\\1" shown "${file}")
  if(line STREQUAL "PASSES")
    set_tests_properties(${test} PROPERTIES FAIL_REGULAR_EXPRESSION "${shown}:")
    return()
  endif()
  string(REGEX MATCHALL "\n" ends "${text}")
  list(LENGTH ends count)
  set(others)
  foreach(n RANGE 1 ${count})
    if(NOT n EQUAL line)
      list(APPEND others ${n})
    endif()
  endforeach()
  string(REPLACE ";" "|" others "${others}")
  set_tests_properties(${test} PROPERTIES
    PASS_REGULAR_EXPRESSION "\n +${shown}:${line}: "
    FAIL_REGULAR_EXPRESSION "\n +${shown}:(${others}): ")
endfunction()

# --- Every nested event loop of the client runs inside platform/ModalWait.
set(rule ${source_rules}/EventLoops.rules)
korz_planted(NestedLoops.AQueuedCallRunFails ${rule} desks/fra/TfrmPlanted.cpp 3 [[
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
korz_planted(NestedLoops.AnExecWithItsBracketOnTheNextLineFails ${rule} desks/fra/TfrmPlanted.cpp 3 [[
void TfrmPlanted::popup()
{
    PopupMenu->exec
        (QCursor::pos());
}
]])
korz_planted(NestedLoops.AnExecInACcFileFails ${rule} desks/fra/Planted.cc 1 [[
void planted(QDialog &d) { d.exec(); }
]])
korz_planted(NestedLoops.AnExecInAHppFileFails ${rule} desks/fra/Planted.hpp 2 [[
#pragma once
inline int planted(QDialog &d) { return d.exec(); }
]])
korz_planted(NestedLoops.APassOfTheLoopFails ${rule} desks/fra/TfrmPlanted.cpp 3 [[
void TfrmPlanted::settle()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}
]])
korz_planted(NestedLoops.ATestsWaitFails ${rule} desks/fra/TfrmPlanted.cpp 1 [[
void TfrmPlanted::settle() { QTest::qWait(10); }
]])
korz_planted(NestedLoops.ALoopAfterARawStringHoldingACommentOpenerFails ${rule}
  desks/fra/TfrmPlanted.cpp 4 [[
void TfrmPlanted::find()
{
    const QString glob = QStringLiteral(R"(DATA/*)");
    QEventLoop loop;
}
]])
korz_planted(NestedLoops.AnExecInAMacroContinuedWithACommentFails ${rule}
  desks/fra/TfrmPlanted.cpp 1 [[
#define PLANTED_ASK(d) /* the answer goes to the caller */ \
    (d)->exec()
]])
korz_planted(NestedLoops.ALoopAfterAnOpenBracketFails ${rule} desks/fra/TfrmPlanted.cpp 4 [[
void TfrmPlanted::key(const QString &t)
{
    if (t[0] == '[') { // a list begins
        QEventLoop loop;
    }
}
]])
korz_planted(NestedLoops.CodeAfterABlockCommentFails ${rule} desks/fra/TfrmPlanted.cpp 5 [[
void TfrmPlanted::ask(int *r, QDialog &d)
{
    /* Whatever exec() answers
       goes to the caller. */
    *r = d.exec();
}
]])
korz_planted(NestedLoops.ALoopAfterAStringHoldingACommentFails ${rule} desks/fra/TfrmPlanted.cpp 1 [[
const char *site = "http://host/"; int planted(QDialog &d) { return d.exec(); }
]])
korz_planted(NestedLoops.AStaticFileDialogFails ${rule} desks/fra/TfrmPlanted.cpp 2 [[
QString TfrmPlanted::pick() {
    return QFileDialog::getOpenFileName(this);
}
]])
korz_planted(NestedLoops.AStaticMessageBoxFails ${rule} desks/fra/TfrmPlanted.cpp 2 [[
void TfrmPlanted::warn() {
    QMessageBox::warning(this, title, text);
}
]])
korz_planted(NestedLoops.APrintPreviewFails ${rule} desks/fra/TfrmPlanted.cpp 2 [[
void TfrmPlanted::preview() {
    QPrintPreviewDialog dialog(this);
}
]])
korz_planted(NestedLoops.ModalWaitsOwnLoopPasses ${rule} platform/ModalWait.cpp PASSES [[
void run()
{
    QEventLoop loop;
    loop.exec();
}
]])
korz_planted(NestedLoops.TheDialogsLoopInModalLoopsPasses ${rule} platform/widgets/ModalLoops.cpp
  PASSES [[
int ModalLoops::run(QDialog &d) { return d.exec(); }
]])
korz_planted(NestedLoops.TheProgramsOwnLoopPasses ${rule} main.cpp PASSES [[
int main(int argc, char **argv) { QApplication app(argc, argv); return app.exec(); }
]])
korz_planted(NestedLoops.TheLayoutsPostedEventsPass ${rule} platform/widgets/Form.cpp PASSES [[
void Form::settleLayout() { QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest); }
void Form::settle() { QCoreApplication::sendPostedEvents(this, QEvent::LayoutRequest); }
]])
korz_planted(NestedLoops.CommentsAndWordsHoldingExecPass ${rule} desks/fra/TfrmPlanted.cpp PASSES [[
// QDrag::exec would block here; processEvents too
/* QEventLoop loop;
   loop.exec(); */
int executed = execute("execute msgCliSend Error");
// a comment that goes on \
   QEventLoop loop; loop.exec();
const char *glob = "DATA/*"; int after = 1; // exec() */
]])

# --- Every file the client reads is read through platform/ClientFiles.
set(rule ${source_rules}/ClientFiles.rules)
korz_planted(ClientFilesPlace.AQtFileOpenedToReadFails ${rule} core/Planted.cpp 3 [[
QByteArray planted(const QString &path) {
    QFile f(path);
    f.open(QFile::ReadOnly);
    return f.readAll(); }
]])
korz_planted(ClientFilesPlace.AQtModeOfTheDevicesBaseFails ${rule} core/Planted.cpp 2 [[
bool planted(QFile &f) {
    return f.open(QIODeviceBase::ReadOnly | QIODeviceBase::Text); }
]])
korz_planted(ClientFilesPlace.AQtFileOpenedInAModeGivenFails ${rule} core/Planted.cpp 1 [[
bool planted(QFile &f, QIODevice::OpenMode mode) { return f.open(mode); }
]])
korz_planted(ClientFilesPlace.AnOpenatFails ${rule} core/Planted.cpp 2 [[
int planted(int dir, const char *name) {
    return ::openat(dir, name, flags()); }
]])
korz_planted(ClientFilesPlace.AnOpenWithoutItsScopeFails ${rule} core/Planted.cpp 1 [[
int planted(const char *name) { return open(name, O_RDONLY | O_CLOEXEC); }
]])
korz_planted(ClientFilesPlace.AnOpenWrappedToTheNextLineFails ${rule} core/Planted.cpp 2 [[
int planted(const std::string &p) {
    return ::open(
        p.c_str(), O_RDONLY);
}
]])
korz_planted(ClientFilesPlace.ACFileOfAModeGivenFails ${rule} core/Planted.cpp 1 [[
FILE *planted(const char *p, const char *mode) { return fopen(p, mode); }
]])
korz_planted(ClientFilesPlace.ACFileOpenedToReadFails ${rule} core/Planted.cpp 1 [[
FILE *planted(const std::string &p) { return std::fopen(p.c_str(), "rb"); }
]])
korz_planted(ClientFilesPlace.AFileStreamAfterAStringHoldingACommentFails ${rule} core/Planted.cpp 2 [[
std::string planted(const std::string &p) {
    const char *site = "http://host/"; std::ifstream in(p);
    return site; }
]])
korz_planted(ClientFilesPlace.AnImageOfAFileFails ${rule} core/Planted.cpp 1 [[
QImage planted(const QString &path) { return QImage(path); }
]])
korz_planted(ClientFilesPlace.APixmapOfAFileFails ${rule} core/Planted.cpp 2 [[
void planted(QLabel *l, const std::string &path) {
    QPixmap pm(QString::fromStdString(path));
    l->setPixmap(pm); }
]])
korz_planted(ClientFilesPlace.APixmapOfAFileAndItsFormatFails ${rule} core/Planted.cpp 1 [[
QPixmap planted(const QString &path) { return QPixmap(path, "PNG"); }
]])
korz_planted(ClientFilesPlace.AnIconOfAFileFails ${rule} core/Planted.cpp 2 [[
void planted(QAction *a, const QString &iconPath) {
    a->setIcon(QIcon(iconPath)); }
]])
korz_planted(ClientFilesPlace.AFontOfAFileFails ${rule} core/Planted.cpp 1 [[
int planted(const QString &p) { return QFontDatabase::addApplicationFont(p); }
]])
korz_planted(ClientFilesPlace.APictureLoadedFails ${rule} core/Planted.cpp 1 [[
bool planted(QImage &image, const QString &path) { return image.load(path); }
]])
korz_planted(ClientFilesPlace.AFileCopiedFails ${rule} core/Planted.cpp 2 [[
void planted(const std::string &from, const std::string &to) {
    std::filesystem::copy_file(from, to); }
]])
korz_planted(ClientFilesPlace.AQtFileCopiedFails ${rule} core/Planted.cpp 1 [[
bool planted(const QString &from, const QString &to) { return QFile::copy(from, to); }
]])
korz_planted(ClientFilesPlace.AMappedFileFails ${rule} core/Planted.cpp 1 [[
void *planted(int fd, size_t n) { return mmap(nullptr, n, PROT_READ, MAP_PRIVATE, fd, 0); }
]])
korz_planted(ClientFilesPlace.ASettingsFileFails ${rule} core/Planted.cpp 1 [[
QVariant planted(const QString &path) { return QSettings(path, QSettings::IniFormat).value("a"); }
]])
korz_planted(ClientFilesPlace.AnArchiveReadByNameFails ${rule} core/Planted.cpp 1 [[
int planted(archive *a, const char *p) { return archive_read_open_filename(a, p, 10240); }
]])
korz_planted(ClientFilesPlace.TheOnePlacePasses ${rule} platform/ClientFiles.cpp PASSES [[
int openFile(const std::string &path) { return ::open(path.c_str(), O_RDONLY | O_NONBLOCK); }
]])
korz_planted(ClientFilesPlace.WhatIsNoReadPasses ${rule} core/Planted.cpp PASSES [[
#include <fstream>
#include <QSettings>
// std::ifstream in(p); QFile::ReadOnly
/* fopen(p, "r") */
bool open(const std::string &name);
bool planted(Modification &mod) { return mod.open() && open("x"); }
QPixmap glyph(const char *name);
QPixmap glyph(int size);
QPixmap drawn() { QPixmap pm(10, 9); return pm; }
QIcon icon() { QPixmap pm = drawn(); return QIcon(pm); }
qint64 now() { return offset_.load(std::memory_order_acquire) + offset_.load(); }
]])
# What the client writes goes through platform/ClientFileWrites: each way to
# write a file itself fails.
korz_planted(ClientFilesPlace.ACFileOpenedToWriteFails ${rule} core/Planted.cpp 2 [[
void planted(const std::string &p) {
    FILE *f = std::fopen(p.c_str(), "wb");
}
]])
korz_planted(ClientFilesPlace.APosixOpenToWriteFails ${rule} core/Planted.cpp 2 [[
void planted(const std::string &p) {
    int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
}
]])
korz_planted(ClientFilesPlace.AQtSaveFileFails ${rule} core/Planted.cpp 2 [[
void planted(const std::string &p) {
    QSaveFile s(QString::fromStdString(p));
}
]])
korz_planted(ClientFilesPlace.AQtFileOpenedToWriteFails ${rule} core/Planted.cpp 2 [[
void planted(QFile &f) {
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
}
]])
korz_planted(ClientFilesPlace.AnOutputStreamFails ${rule} core/Planted.cpp 2 [[
void planted(const std::string &p) {
    std::ofstream out(p, std::ios::app);
}
]])
korz_planted(ClientFilesPlace.APrinterWritingAFileItselfFails ${rule} core/Planted.cpp 1 [[
void planted(QPrinter &printer) { printer.setOutputFileName("x.pdf"); }
]])
korz_planted(ClientFilesPlace.AFileMadeByMkstempFails ${rule} core/Planted.cpp 1 [[
int planted(char *name) { return mkstemp(name); }
]])
korz_planted(ClientFilesPlace.TheOnePlaceOfTheWritesPasses ${rule} platform/ClientFileWrites.cpp PASSES [[
int planted(const char *p) { return ::open(p, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK, 0600); }
]])

# --- korzgw opens no file but through gateway/stores/GatewayIo.
set(rule ${source_rules}/KorzgwFiles.rules)
korz_planted(KorzgwFilesPlace.AScopedOpenFails ${rule} exchange/Planted.cpp 1 [[
int planted(const char *p) { return ::open(p, flags()); }
]])
korz_planted(KorzgwFilesPlace.AnOpenWithoutItsScopeFails ${rule} exchange/Planted.cpp 2 [[
int planted(const char *p) {
    return open(p,
                O_RDONLY);
}
]])
korz_planted(KorzgwFilesPlace.AnOpenatFails ${rule} stores/Planted.cpp 1 [[
int planted(int dir, const char *p, int flags) { return openat(dir, p, flags); }
]])
korz_planted(KorzgwFilesPlace.AFileStreamFails ${rule} stores/Planted.cpp 2 [[
void planted(const std::string &p) {
    std::ofstream out(p, std::ios::app); }
]])
korz_planted(KorzgwFilesPlace.ACFileOutsideTheLogFails ${rule} stores/Planted.cpp 1 [[
FILE *planted(const char *p) { return std::fopen(p, "ab"); }
]])
korz_planted(KorzgwFilesPlace.AQtFileFails ${rule} control/Planted.cpp 1 [[
bool planted(const QString &p) { QFile f(p); return f.exists(); }
]])
korz_planted(KorzgwFilesPlace.TheOnePlacePasses ${rule} stores/GatewayIo.cpp PASSES [[
int openPlain(const std::string &p, int flags) { return ::open(p.c_str(), flags | O_NOFOLLOW); }
]])
korz_planted(KorzgwFilesPlace.TheLogsAppendPasses ${rule} stores/GatewayLog.cpp PASSES [[
bool GatewayLog::open(const std::string &p) { file_ = std::fopen(p.c_str(), "ab"); return file_; }
]])
korz_planted(KorzgwFilesPlace.AMemberNamedOpenPasses ${rule} stores/Planted.cpp PASSES [[
// ::open(p, O_RDONLY) would follow a link
bool open(const std::string &path, std::string &error);
DayStore::Start DayStore::open(const std::string &file, const std::string &day) { return load(file); }
void start(DayStore &day) { day.open(keptFile("day.store"), today()); log.open(path, error); }
]])

# --- The library opens no file but through src/ut/ufile.
set(rule ${source_rules}/LibraryFiles.rules)
korz_planted(LibraryFilesPlace.ACFileFails ${rule} ut/Planted.cpp 2 [[
bool loadHolidays() {
    FILE *fp = fopen("Holiday.txt", "r");
    return fp != NULL; }
]])
korz_planted(LibraryFilesPlace.APosixOpenWrappedToTheNextLineFails ${rule} fix/Planted.cpp 2 [[
int openOne(const char *p) {
    return open(p,
                O_RDWR | O_CREAT, 0600);
}
]])
korz_planted(LibraryFilesPlace.AScopedOpenFails ${rule} fix/Planted.cpp 1 [[
int planted(const char *p, int flags) { return ::open(p, flags); }
]])
korz_planted(LibraryFilesPlace.AnOpenatFails ${rule} fix/Planted.cpp 1 [[
int planted(int dir, const char *p, int flags) { return openat(dir, p, flags); }
]])
korz_planted(LibraryFilesPlace.AnOpenBySystemCallFails ${rule} fix/Planted.cpp 2 [[
long planted(const char *p) {
    return syscall(SYS_openat, AT_FDCWD, p, 0); }
]])
korz_planted(LibraryFilesPlace.AFileStreamFails ${rule} fix/Planted.cpp 2 [[
void planted(const std::string &p) {
    std::ifstream in(p); }
]])
korz_planted(LibraryFilesPlace.AFileRenamedFails ${rule} ut/Planted.cpp 1 [[
int planted(const char *a, const char *b) { return std::rename(a, b); }
]])
korz_planted(LibraryFilesPlace.AFileRemovedFails ${rule} ut/Planted.cpp 2 [[
void planted(const char *p) {
    unlink(p); }
]])
korz_planted(LibraryFilesPlace.AFifoMadeFails ${rule} ut/Planted.cpp 1 [[
int planted(const char *p) { return mkfifo(p, 0600); }
]])
korz_planted(LibraryFilesPlace.AMappedFileFails ${rule} ut/Planted.cpp 1 [[
void *planted(int fd, size_t n) { return mmap(NULL, n, PROT_READ, MAP_PRIVATE, fd, 0); }
]])
korz_planted(LibraryFilesPlace.AFolderMadeOutsideItsPlaceFails ${rule} ut/Planted.cpp 1 [[
bool planted(const char *d) { return mkdir(d, 0700) == 0 || opendir(d) != NULL; }
]])
korz_planted(LibraryFilesPlace.TheOnePlacePasses ${rule} ut/ufile.cpp PASSES [[
int uFileOpen(const char *p, int flags) { return open(p, flags | O_NOFOLLOW | O_NONBLOCK, 0600); }
FILE *uFileAppend(int fd) { return fdopen(fd, "a"); }
]])
korz_planted(LibraryFilesPlace.TheFoldersPlacePasses ${rule} ut/dir.cpp PASSES [[
int uMkdir(const char *p) { return mkdir(p, 0700); }
DIR *first(const char *f) { return opendir(f); }
]])
korz_planted(LibraryFilesPlace.WhatOpensNoFilePasses ${rule} fix/Planted.cpp PASSES [[
#include <fstream>
// fopen("x") and open(p, O_RDONLY) would wait on a FIFO
int planted(fixs_t *s, const char *p) { slOpen(&s->slide, s); uFileOpen(UF_SLIDE, p, O_RDWR);
    hsLink(s); s->open(p); ftruncate(fd, 0); return uMkdir(p) + profOpen(&pf, &a, "open(x)"); }
]])

# --- A window stays on top only through platform/widgets/StayOnTop.
set(rule ${source_rules}/StayOnTop.rules)
korz_planted(StayOnTopPlace.TheHintSetOnAWindowFails ${rule} desks/fra/TfrmPlanted.cpp 2 [[
TfrmPlanted::TfrmPlanted() {
    setWindowFlag(Qt::WindowStaysOnTopHint);
}
]])
korz_planted(StayOnTopPlace.AWindowKeptWithoutItsPlaceFails ${rule} desks/fra/TfrmPlanted.cpp 1 [[
TfrmPlanted::TfrmPlanted() { StayOnTop::keep(this); }
]])
korz_planted(StayOnTopPlace.TheOnePlacePasses ${rule} platform/widgets/StayOnTop.cpp PASSES [[
void StayOnTop::keep(QWidget *w) { w->setWindowFlag(Qt::WindowStaysOnTopHint); }
]])
korz_planted(StayOnTopPlace.AWindowOfItsPlacesPasses ${rule} core/windows/TfrmLogo.cpp PASSES [[
// Qt::WindowStaysOnTopHint, through the one place
TfrmLogo::TfrmLogo() { StayOnTop::keep(this); }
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
