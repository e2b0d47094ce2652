// Damage: the file contradicts itself. Raised where a check on the file's bytes fails, with
// that check's words; the page being read is added on the way out (OnPage), and the database
// turns it into Jet's "Unrecognized database format" with this as the developer's detail.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace vorlek::jet {

class FormatError : public std::exception {
public:
    explicit FormatError(std::string check) : check_(std::move(check)) { Compose(); }
    // "page 46: owner 1279350348 is not a table definition".
    const char* what() const noexcept override { return detail_.c_str(); }
    const std::string& Detail() const { return detail_; }
    // The page whose bytes failed the check; the innermost page stands.
    void AtPage(std::uint32_t page) {
        if (page_)
            return;
        page_ = page;
        Compose();
    }
    // The row of that page, when the check was on a row.
    void AtRow(std::uint16_t row) {
        if (row_ || page_)
            return;
        row_ = row;
        Compose();
    }

private:
    void Compose() {
        std::string where;
        if (page_)
            where = "page " + std::to_string(*page_);
        if (row_)
            where += (where.empty() ? "row " : ", row ") + std::to_string(*row_);
        detail_ = where.empty() ? check_ : where + ": " + check_;
    }
    std::string check_;
    std::optional<std::uint32_t> page_;
    std::optional<std::uint16_t> row_;
    std::string detail_;
};

[[noreturn]] inline void Damaged(std::string check) {
    throw FormatError(std::move(check));
}

[[noreturn]] inline void DamagedAt(std::uint32_t page, std::string check) {
    FormatError e(std::move(check));
    e.AtPage(page);
    throw e;
}

inline void Need(bool ok, const char* check) {
    if (!ok)
        Damaged(check);
}

// Runs `f`; damage found inside it gets `mark`ed on its way out.
template <typename Mark, typename F> auto Marking(Mark&& mark, F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (FormatError& e) {
        mark(e);
        throw;
    }
}

// Runs `f`, which reads `page`: damage found inside it is damage of that page, unless a page
// it led to was named already.
template <typename F> auto OnPage(std::uint32_t page, F&& f) -> decltype(f()) {
    return Marking([page](FormatError& e) { e.AtPage(page); }, f);
}

// The same for `f` reading row `row` of the page OnPage names around it.
template <typename F> auto OnRow(std::uint16_t row, F&& f) -> decltype(f()) {
    return Marking([row](FormatError& e) { e.AtRow(row); }, f);
}

} // namespace vorlek::jet
