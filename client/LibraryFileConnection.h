#pragma once
// The file channel over the library's fileCli* exports: what TFIXFILE uses by
// default.
#include "FileConnection.h"

struct fileCliHdl_s;

namespace korz
{

class LibraryFileConnection : public FileConnection
{
  public:
    explicit LibraryFileConnection(fileCliHdl_s *hdl) : hdl_(hdl) {}
    ~LibraryFileConnection() override;

    int send(const std::string &msgName, const std::string &record) override;
    int recv(int bufSize, std::string &out) override;
    int disconnect() override;

  private:
    fileCliHdl_s *hdl_;
};

// Opens the file channel through the library; null when it cannot.
std::shared_ptr<FileConnection> libraryFileConnector(const FileConnectSettings &s);

} // namespace korz
