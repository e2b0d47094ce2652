// The pages one transaction writes: staged first, then journaled and written in phases, each
// synced before the next, so that a page is on the disk before anything that points at it.
#pragma once

#include "EngineTypes.h"
#include "PageFile.h"

#include <functional>
#include <vector>

namespace vorlek::jet {

struct JournalPage;

class PageTransaction final : public PageSource {
public:
    // Pages past the file's end are written first of all; then, in this order:
    enum Phase {
        kNewCopies = 0,   // what the change will point at: moved rows, page maps
        kCommitPoint = 1, // the page that makes the change visible
        kCleanUp = 2,     // what the change leaves behind: old copies, released long values
    };

    // Under the file's exclusive lock: what it reads is what the transaction builds on.
    explicit PageTransaction(PageFile& file);

    // A page past the end of the file, for this transaction to fill.
    std::uint32_t NewPage();

    // The page as it will be once the staged changes are written.
    Bytes Read(std::uint32_t page) const override;
    std::uint32_t PageCount() const override { return added_ ? firstNew_ + added_ : wholePages_; }

    void Stage(std::uint32_t page, Bytes bytes, Phase phase = kNewCopies);

    // Journals the pages about to be overwritten, writes the phases and retires the journal:
    // all of it or, after any failure or a crash, none of it. `beforeFirstWrite` runs before
    // the journal is written (a throw refuses the write with the file unchanged); a failure
    // once the change is in (the journal cannot be removed) goes to `warn`.
    void Commit(const std::function<void()>& beforeFirstWrite, const WarningHandler& warn);

private:
    struct Staged {
        std::uint32_t page;
        Bytes bytes;
        Phase phase;
    };
    void WritePhases();
    bool PutBack(const std::vector<JournalPage>& before) noexcept;

    PageFile& file_;
    std::uint64_t size_;
    std::uint32_t wholePages_;
    std::uint32_t firstNew_; // after a last page cut short, which keeps its bytes
    std::uint32_t added_ = 0;
    std::vector<Staged> staged_;
};

} // namespace vorlek::jet
