#pragma once
#include "support/RecordingInteraction.h"

#include <deque>
#include <optional>
#include <string>

// A recorder that also types into input boxes: each entry answers one input
// box (nullopt: Cancel); the default value once they run out.
class ScopedNaming : public ScopedRecording {
public:
    std::deque<std::optional<std::string>> values;

    std::optional<std::string> AskValue(const std::string& caption, const std::string& prompt,
                                        const std::string& defaultValue) override
    {
        asked.push_back(caption + " / " + prompt + " / " + defaultValue);
        if (values.empty()) return defaultValue;
        std::optional<std::string> value = values.front();
        values.pop_front();
        return value;
    }
    std::deque<std::string> asked;

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const RUserMessage& m : messages) texts.push_back(m.text);
        return texts;
    }
};
