/*
 * Routes every message box to respond while the object lives, and reinstates the handler saved at
 * construction when it is destroyed. respond runs the onShow action first. It then answers from
 * the front of the queue or, when the queue is empty, with dismissAnswer for the box's buttons. It
 * records each box along with whether its answer was scripted.
 */
#include "ScriptedMessageBoxes.h"

namespace korz
{

ScriptedMessageBoxes::ScriptedMessageBoxes()
{
    previous_ = setMessageBoxHandler([this](const MessageBoxRequest &r) { return respond(r); });
}

ScriptedMessageBoxes::~ScriptedMessageBoxes()
{
    setMessageBoxHandler(previous_);
}

ScriptedMessageBoxes &ScriptedMessageBoxes::answer(int modalResult)
{
    answers_.push_back(modalResult);
    return *this;
}

void ScriptedMessageBoxes::onShow(std::function<void(const MessageBoxRequest &)> action)
{
    onShow_ = std::move(action);
}

QString ScriptedMessageBoxes::lastText() const
{
    return shown_.empty() ? QString() : shown_.back().request.text;
}

int ScriptedMessageBoxes::unscripted() const
{
    int n = 0;
    for (const Shown &s : shown_)
        n += s.scripted ? 0 : 1;
    return n;
}

// The onShow action is kept. Only the queue and the record start over, so pending and unscripted
// return to zero.
void ScriptedMessageBoxes::clear()
{
    answers_.clear();
    shown_.clear();
}

int ScriptedMessageBoxes::respond(const MessageBoxRequest &req)
{
    if (onShow_)
        onShow_(req);
    Shown s{req, dismissAnswer(req.buttons), false};
    if (!answers_.empty()) {
        s.answer = answers_.front();
        s.scripted = true;
        answers_.pop_front();
    }
    shown_.push_back(s);
    return s.answer;
}

} // namespace korz
