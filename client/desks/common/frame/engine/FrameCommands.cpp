/*
 * Enters an engine's commands in its frame's table owned by this object, so the destructor removes
 * them again.
 */
#include "desks/common/frame/engine/FrameCommands.h"

namespace korz
{

FrameCommands::~FrameCommands()
{
    frame_.dropCommands(this);
}

void FrameCommands::set(int code, DeskFrame::Command command)
{
    frame_.setCommand(code, std::move(command), this);
}

void FrameCommands::set(int code, std::function<void(const std::string &text)> command)
{
    // Leaves the result untouched, so the frame's usual one stands.
    frame_.setCommand(
        code,
        [command = std::move(command)](const std::string &text, std::intptr_t &) { command(text); },
        this);
}

} // namespace korz
