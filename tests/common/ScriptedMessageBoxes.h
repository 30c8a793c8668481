#pragma once
// Answers every message box while it lives, in order, from a script; records
// what each box showed. Boxes beyond the script are dismissed (Cancel, else No,
// else OK) and counted, so a test sees a box it did not expect.
//
//   ScriptedMessageBoxes boxes;
//   boxes.answer(mrYes);
//   model.deleteQuote();
//   EXPECT_EQ(boxes.shown().at(0).text, QString::fromUtf8("確定刪除？"));
#include "platform/MessageBox.h"

#include <deque>
#include <functional>
#include <vector>

namespace korz
{

class ScriptedMessageBoxes
{
  public:
    struct Shown {
        MessageBoxRequest request;
        int answer;
        bool scripted;
    };

    ScriptedMessageBoxes();
    ~ScriptedMessageBoxes();
    ScriptedMessageBoxes(const ScriptedMessageBoxes &) = delete;
    ScriptedMessageBoxes &operator=(const ScriptedMessageBoxes &) = delete;

    // Queues the answer of the next box.
    ScriptedMessageBoxes &answer(int modalResult);
    // Runs while a box is "open", before it is answered: what a user could make
    // happen meanwhile (messages delivered inside the modal wait).
    void onShow(std::function<void(const MessageBoxRequest &)> action);

    const std::vector<Shown> &shown() const { return shown_; }
    QString lastText() const;
    int count() const { return int(shown_.size()); }
    int unscripted() const;                              // boxes answered without a scripted answer
    int pending() const { return int(answers_.size()); } // scripted answers not used
    void clear();

  private:
    int respond(const MessageBoxRequest &req);

    std::deque<int> answers_;
    std::vector<Shown> shown_;
    std::function<void(const MessageBoxRequest &)> onShow_;
    MessageBoxHandler previous_;
};

} // namespace korz
