/*
 * Stages a transaction's page images in memory, lets reads see them over the file, and commits
 * them through a journal. The constructor fixes the file's size once: wholePages_ counts complete
 * pages, while firstNew_ rounds up so that a trailing partial page is never handed out by NewPage.
 * Commit journals the before and after images of every existing page it overwrites, writes in
 * phases, and on failure writes the old bytes back and cuts the file to its first size.
 */
#include "PageTransaction.h"

#include "Journal.h"
#include "Messages.h"
#include "Warnings.h"

#include <algorithm>

namespace vorlek::jet {

// A 10000-byte file gives wholePages_ 2 and firstNew_ 3: the partial page 2 can be neither read
// nor allocated.
PageTransaction::PageTransaction(PageFile& file)
    : file_(file), size_(file.Size()), wholePages_(static_cast<std::uint32_t>(size_ / kPageSize)),
      firstNew_(static_cast<std::uint32_t>((size_ + kPageSize - 1) / kPageSize)) {}

std::uint32_t PageTransaction::NewPage() {
    // Summed in 64 bits so the limit check cannot wrap; the counter moves only once the page is
    // accepted.
    const std::uint64_t page = std::uint64_t{firstNew_} + added_;
    if (page >= kLastPage)
        throw JetError(msg::kDatabaseFull, "page " + std::to_string(page) +
                                               " is past the last page a row pointer can name");
    ++added_;
    return static_cast<std::uint32_t>(page);
}

Bytes PageTransaction::Read(std::uint32_t page) const {
    // A staged image wins over the file, and is the only way to read a page at or past
    // wholePages_.
    for (const auto& s : staged_)
        if (s.page == page)
            return s.bytes;
    if (page >= wholePages_)
        DamagedAt(page, "lies past the end of the file (" + std::to_string(wholePages_) +
                            " whole pages)");
    return file_.Read(page);
}

void PageTransaction::Stage(std::uint32_t page, Bytes bytes, Phase phase) {
    for (auto& s : staged_)
        if (s.page == page) {
            s.bytes = std::move(bytes);
            // Restaging replaces the bytes but keeps the later phase: a page staged for kNewCopies
            // and then kCommitPoint is written at the commit point.
            s.phase = std::max(s.phase, phase);
            return;
        }
    staged_.push_back({page, std::move(bytes), phase});
}

void PageTransaction::WritePhases() {
    std::sort(staged_.begin(), staged_.end(),
              [](const Staged& a, const Staged& b) { return a.page < b.page; });
    // A new page before the map that lists it: a map naming a page past the end of the file
    // makes the whole table unreadable.
    const auto order = [&](const Staged& s) { return s.page >= firstNew_ ? 0 : 1 + int{s.phase}; };
    for (int phase = 0; phase <= 1 + kCleanUp; ++phase) {
        bool any = false;
        for (const auto& s : staged_)
            if (order(s) == phase) {
                file_.Write(s.page, s.bytes);
                any = true;
            }
        // Syncing only after a pass that wrote something keeps each pass on disk before the next
        // begins.
        if (any)
            file_.Sync();
    }
}

bool PageTransaction::PutBack(const std::vector<JournalPage>& before) noexcept {
    try {
        // The before-images are already as stored, so they go back raw without encryption.
        for (const auto& p : before)
            file_.WriteRaw(p.page, p.bytes);
        // Removes the pages this transaction appended.
        if (file_.Size() != size_)
            file_.Truncate(size_);
        file_.Sync();
        return true;
    } catch (...) {
        return false;
    }
}

void PageTransaction::Commit(const std::function<void()>& beforeFirstWrite,
                             const WarningHandler& warn) {
    // With nothing staged, no journal is made and a read-only file is not refused.
    if (staged_.empty())
        return;
    if (file_.ReadOnly())
        throw JetError(msg::kReadOnly);
    std::vector<JournalPage> before;
    std::uint64_t sizeAfter = size_;
    for (const auto& s : staged_) {
        // Only pages that existed get a before-image; every staged page can raise the final size:
        // staging page 5 of an 8192-byte file makes sizeAfter 24576.
        if (s.page < firstNew_)
            before.push_back({s.page, file_.ReadRaw(s.page), file_.Stored(s.page, s.bytes), {}});
        sizeAfter = std::max(sizeAfter, (std::uint64_t{s.page} + 1) * kPageSize);
    }
    // Where a copy of the whole file can be made before its first change.
    if (beforeFirstWrite)
        beforeFirstWrite();
    // Built from the before-images before any page is written.
    JournalWriter journal(file_, size_, sizeAfter, before);
    try {
        WritePhases();
        journal.Retire();
    } catch (...) {
        // Put back from memory; when even that fails, the journal stays for the next opening.
        if (PutBack(before))
            journal.Remove();
        throw;
    }
    // Once the change is in, a journal that cannot be removed is a warning, not a failure.
    if (const auto why = journal.Remove())
        Warn(warn, msg::JournalNotRemoved(*why));
}

} // namespace vorlek::jet
