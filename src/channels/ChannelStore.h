// What the channel list needs of its file: its tables' definitions, their rows read together,
// one transaction of row changes, and whether it may be written. The program's file is the
// engine's Database; a test may hand the list a file of its own.
#pragma once

#include "jet/Database.h"

#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace vorlek::channels {

class ChannelStore {
public:
    virtual ~ChannelStore() = default;
    // Throws JetError for a table the file lacks.
    virtual const jet::TableDef& Table(std::string_view name) const = 0;
    // The tables' rows under one shared lock.
    virtual std::vector<std::vector<jet::Row>>
    ReadTables(std::span<const jet::TableDef* const> tables) const = 0;
    // All rows or none; throws JetError with the file as it was.
    virtual void UpdateRows(const std::vector<jet::RowChange>& changes) = 0;
    // The file or its folder cannot be written.
    virtual bool ReadOnly() const = 0;
};

// The engine's database file as the channel list's store.
class DatabaseStore final : public ChannelStore {
public:
    explicit DatabaseStore(std::unique_ptr<jet::Database> db) : db_(std::move(db)) {}
    jet::Database& Database() { return *db_; }
    const jet::TableDef& Table(std::string_view name) const override { return db_->Table(name); }
    std::vector<std::vector<jet::Row>>
    ReadTables(std::span<const jet::TableDef* const> tables) const override {
        return db_->ReadTables(tables);
    }
    void UpdateRows(const std::vector<jet::RowChange>& changes) override {
        db_->UpdateRows(changes);
    }
    bool ReadOnly() const override { return db_->ReadOnly(); }

private:
    std::unique_ptr<jet::Database> db_;
};

} // namespace vorlek::channels
