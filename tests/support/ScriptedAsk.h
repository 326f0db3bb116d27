#pragma once

#include "TPromptAnswer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// An "ask" that answers from a script, records every prompt, and fails the
// test when asked more often than scripted. Call expectAllUsed() at the end.
class ScriptedAsk {
public:
    explicit ScriptedAsk(std::vector<TPromptAnswer> answers) : answers_(std::move(answers)) {}

    TPromptAnswer operator()(const std::string& prompt)
    {
        prompts_.push_back(prompt);
        if (prompts_.size() > answers_.size()) {
            ADD_FAILURE() << "asked " << prompts_.size() << " times, scripted "
                          << answers_.size() << "; prompt:\n" << prompt;
            return TPromptAnswer::Cancel;
        }
        return answers_[prompts_.size() - 1];
    }

    void expectAllUsed() const
    {
        EXPECT_EQ(prompts_.size(), answers_.size()) << "not every scripted answer was used";
    }

    [[nodiscard]] const std::vector<std::string>& prompts() const { return prompts_; }

private:
    std::vector<TPromptAnswer> answers_;
    std::vector<std::string> prompts_;
};
