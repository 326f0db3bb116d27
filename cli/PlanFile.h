#pragma once

#include "TPromptAnswer.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A walk over a plan's answers in ascending offset order.
class PlanCursor {
public:
    virtual ~PlanCursor() = default;
    // The next offset and its answer; false after the last. A plan read from
    // its file again throws Error (kind Answers, "FILE:LINE: reason") for a
    // line that no longer reads, and Error (kind File) when it cannot be read.
    virtual bool Next(std::size_t& offset, TPromptAnswer& answer) = 0;
};

// The answers of a plan by the candidate's input offset. A plan file in
// ascending order, as `plan` writes it, is read again from its file a block
// at a time for every walk: nothing is kept per line. Any other plan is kept
// compactly: the offsets about a byte each where they are dense, the
// answers two bits each.
class PlanAnswers {
public:
    class Held; // the compact copy

    PlanAnswers(); // no answers
    explicit PlanAnswers(std::shared_ptr<const Held> held);
    explicit PlanAnswers(std::filesystem::path file);

    [[nodiscard]] std::unique_ptr<PlanCursor> Walk() const;
    // Every answer, for tests.
    [[nodiscard]] std::vector<std::pair<std::size_t, TPromptAnswer>> Entries() const;

private:
    std::shared_ptr<const Held> held_;
    std::filesystem::path file_;
};

// Reads a plan: per line an offset (0x hex or decimal), y, n or c, then
// optionally "#" and a comment; blank lines and lines starting with "#" are
// comments. The lines may come in any order; an offset listed twice is an
// error. A line that cannot be read throws Error (kind Answers)
// "FILE:LINE: reason", `fileName` naming the plan; of several, the first.
[[nodiscard]] PlanAnswers ReadPlan(std::string_view text, const std::string& fileName);

// ReadPlan on the file `path`, read a block at a time (a plan can be much
// larger than its chunk), every line checked. Throws Error (kind File, in
// the file) when it cannot be read.
[[nodiscard]] PlanAnswers ReadPlanFile(const std::filesystem::path& path);
