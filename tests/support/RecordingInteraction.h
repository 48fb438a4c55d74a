#pragma once
#include "model/Message.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

// Stands in for the user: keeps every message and answers with its default.
class RecordingInteraction : public IUserInteraction {
public:
    std::vector<RUserMessage> messages;
    // How the "do not show again" box is left.
    bool checkDontShowAgain = false;
    // Answers to give, in order; the message's default once they run out.
    std::deque<EMsgResult> answers;
    // Input boxes asked, and the values to type into them, in order (empty
    // optional: Cancel); the prefilled value once they run out.
    struct RAsked {
        std::string caption, prompt, defaultValue;
    };
    std::vector<RAsked> asked;
    std::deque<std::optional<std::string>> values;

    EMsgResult ShowMessage(const RUserMessage& message) override
    {
        messages.push_back(message);
        if (answers.empty()) return message.defaultResult;
        const EMsgResult answer = answers.front();
        answers.pop_front();
        return answer;
    }
    EMsgResult ShowMessageOfferingSilence(const RUserMessage& message, bool& dontShowAgain) override
    {
        dontShowAgain = checkDontShowAgain;
        return ShowMessage(message);
    }
    std::optional<std::string> AskValue(const std::string& caption, const std::string& prompt,
                                        const std::string& defaultValue) override
    {
        asked.push_back({caption, prompt, defaultValue});
        if (values.empty()) return defaultValue;
        std::optional<std::string> value = values.front();
        values.pop_front();
        return value;
    }
    void ReportProgress(long long, long long, const std::string&) override {}
};

// Records the messages shown during its lifetime, then puts the previous
// message mode back and removes itself.
class ScopedRecording : public RecordingInteraction {
public:
    ScopedRecording() : m_previousMode(TMessage::GetMode())
    {
        TMessage::SetMode(EMsgMode::Interactive);
        TMessage::SetInteraction(this);
    }
    ~ScopedRecording() override
    {
        TMessage::SetInteraction(nullptr);
        TMessage::SetMode(m_previousMode);
    }
    ScopedRecording(const ScopedRecording&) = delete;
    ScopedRecording& operator=(const ScopedRecording&) = delete;

private:
    EMsgMode m_previousMode;
};
