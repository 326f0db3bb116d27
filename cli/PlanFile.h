#pragma once

#include "OffsetList.h"
#include "TPromptAnswer.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The answers of a plan by the candidate's input offset, ascending, kept
// compactly: the offsets about a byte each where they are dense, as in a
// plan that `plan` wrote, and the answers two bits each.
class PlanAnswers {
public:
    // `offset` must be greater than the one added before.
    void Add(std::size_t offset, TPromptAnswer answer);

    // The answers in ascending offset order.
    class Cursor {
    public:
        explicit Cursor(const PlanAnswers& plan) : plan_(&plan), offsets_(plan.offsets_) {}
        // The next offset and its answer; false after the last.
        bool Next(std::size_t& offset, TPromptAnswer& answer);

    private:
        const PlanAnswers* plan_;
        OffsetList::Forward offsets_;
        std::size_t index_ = 0;
    };

    [[nodiscard]] std::size_t Size() const noexcept { return offsets_.Size(); }
    [[nodiscard]] std::vector<std::pair<std::size_t, TPromptAnswer>> Entries() const;

private:
    OffsetList offsets_;
    std::vector<std::uint8_t> answers_; // four to a byte
};

// Reads a plan: per line an offset (0x hex or decimal), y, n or c, then
// optionally "#" and a comment; blank lines and lines starting with "#" are
// comments. The lines may come in any order; an offset listed twice is an
// error. A line that cannot be read throws Error (kind Answers)
// "FILE:LINE: reason", `fileName` naming the plan; of several, the first.
[[nodiscard]] PlanAnswers ReadPlan(std::string_view text, const std::string& fileName);

// ReadPlan on the file `path`, read a block at a time (a plan can be much
// larger than its chunk). Throws Error (kind File, in the file) when it
// cannot be read.
[[nodiscard]] PlanAnswers ReadPlanFile(const std::filesystem::path& path);
