#pragma once
// The one way out for records: the SystemID in front, the line queued on the
// message channel (dropped there while no polling thread runs) and the record
// logged with the password of a login or user maintenance starred out. Every
// part of the client that sends a record goes through the session's one.
#include <functional>
#include <string>

namespace korz
{

class HostLineOut
{
  public:
    using QueueLine = std::function<void(const std::string &Line)>;

    explicit HostLineOut(QueueLine queue);

    void SendHostRecord(const std::string &Rec) const;

  private:
    QueueLine queue_;
};

} // namespace korz
