#pragma once
// The commands an engine answers on its window's frame without widgets
// (records, file completions, dialog reports, layouts). The engine sets them
// from its constructor; they leave the frame's table with the engine, so a
// window that outlives its engine runs none of them on a freed engine.
#include "desks/common/frame/engine/DeskFrame.h"

namespace korz
{

class FrameCommands
{
  public:
    explicit FrameCommands(DeskFrame &frame) : frame_(frame) {}
    ~FrameCommands();
    FrameCommands(const FrameCommands &) = delete;
    FrameCommands &operator=(const FrameCommands &) = delete;

    void set(int code, DeskFrame::Command command);
    // A command that takes only the text.
    void set(int code, std::function<void(const std::string &text)> command);

  private:
    DeskFrame &frame_;
};

} // namespace korz
