/*
 * Builds the column lists and the first rows of the system tables for a new database. CatalogRows
 * makes the MSysObjects rows: three containers under the root, MSysDb under Databases, then one
 * row per table, using the table's tdefPage as its object id. PermissionRows makes the MSysACEs
 * rows from the same table list and the same ids. CatalogRow sizes every row from
 * SystemTableColumns, so CatalogField's positions must follow that column order.
 */
#include "NewCatalog.h"

#include "Text.h"

namespace vorlek::jet {

namespace {

using namespace catalog;

// The catalog's Flags value of a system object.
constexpr std::int64_t kSystemObjectFlags = static_cast<std::int32_t>(kSystemObject);

// Security ids of the built-in accounts of Jet's default workgroup.
const std::vector<std::uint8_t> kEngineSid{0xD2, 0xD4};
const std::vector<std::uint8_t> kAdminSid{0xD3, 0xD6};
const std::vector<std::uint8_t> kUsersSid{0xD2, 0xD6};
const std::vector<std::uint8_t> kCreatorSid{0xD2, 0xD3};

// Only the name and type are set; every other Column field keeps its default.
Column Col(const char* name, ColumnType type) {
    Column c;
    c.name = name;
    c.type = type;
    return c;
}

// MSysObjects' fields as SystemTableColumns lists them, as far as a new database fills them.
enum CatalogField { kId, kParentId, kName, kType, kDateCreate, kDateUpdate, kOwner, kFlags };

// A row of MSysObjects; the fields after Flags stay NULL.
std::vector<Value> CatalogRow(std::int64_t id, std::int64_t parent, const std::string& name,
                              std::int64_t type, std::int64_t flags, double now,
                              const std::vector<std::uint8_t>& owner) {
    // The row width is computed once, on the first call. For the MSysObjects list it comes to 17
    // values.
    static const std::size_t fields = SystemTableColumns(kSystemTables[0]).size();
    // The values are default-constructed, so every field not set below stays empty.
    std::vector<Value> v(fields);
    v[kId] = id;
    v[kParentId] = parent;
    // The name is stored as UTF-16; invalid UTF-8 is replaced rather than rejected.
    v[kName] = Utf8ToUtf16OrReplace(name);
    v[kType] = type;
    v[kDateCreate] = now;
    v[kDateUpdate] = now;
    v[kOwner] = owner;
    v[kFlags] = flags;
    return v;
}

// The values are in MSysACEs' column order: ObjectId, SID, ACM, FInheritable.
std::vector<Value> Ace(std::int64_t object, const std::vector<std::uint8_t>& sid, std::int64_t acm,
                       bool inheritable) {
    return {object, sid, acm, inheritable};
}

} // namespace

// Any name other than the three tested here gets the relationships column list, not an error.
std::vector<Column> SystemTableColumns(const std::string& table) {
    using T = ColumnType;
    if (table == "MSysObjects")
        return {Col("Id", T::Long),
                Col("ParentId", T::Long),
                Col("Name", T::Text),
                Col("Type", T::Integer),
                Col("DateCreate", T::DateTime),
                Col("DateUpdate", T::DateTime),
                Col("Owner", T::Binary),
                Col("Flags", T::Long),
                Col("Database", T::Memo),
                Col("Connect", T::Memo),
                Col("ForeignName", T::Text),
                Col("RmtInfoShort", T::Binary),
                Col("RmtInfoLong", T::OLE),
                Col("Lv", T::OLE),
                Col("LvProp", T::OLE),
                Col("LvModule", T::OLE),
                Col("LvExtra", T::OLE)};
    if (table == "MSysACEs")
        return {Col("ObjectId", T::Long), Col("SID", T::Binary), Col("ACM", T::Long),
                Col("FInheritable", T::Boolean)};
    if (table == "MSysQueries")
        return {Col("ObjectId", T::Long), Col("Attribute", T::Byte), Col("Order", T::Binary),
                Col("Name1", T::Text),    Col("Name2", T::Text),     Col("Expression", T::Memo),
                Col("Flag", T::Integer),  Col("LvExtra", T::Long)};
    return {Col("szRelationship", T::Text),
            Col("grbit", T::Long),
            Col("ccolumn", T::Long),
            Col("icolumn", T::Long),
            Col("szObject", T::Text),
            Col("szColumn", T::Text),
            Col("szReferencedObject", T::Text),
            Col("szReferencedColumn", T::Text)};
}

std::vector<std::vector<Value>> CatalogRows(const std::vector<CatalogTable>& tables, double now) {
    // The container and MSysDb rows come first, because the table rows below use kTablesId as
    // their parent.
    std::vector<std::vector<Value>> rows{
        CatalogRow(kTablesId, kRootId, "Tables", kTypeContainer, kSystemObjectFlags, now,
                   kEngineSid),
        CatalogRow(kDatabasesId, kRootId, "Databases", kTypeContainer, kSystemObjectFlags, now,
                   kEngineSid),
        CatalogRow(kRelationshipsId, kRootId, "Relationships", kTypeContainer, kSystemObjectFlags,
                   now, kEngineSid),
        CatalogRow(kMSysDbId, kDatabasesId, "MSysDb", kTypeDatabase, kSystemObjectFlags, now,
                   kAdminSid)};
    // System tables get the system-object flags and the engine owner; all other tables get flags 0
    // and the admin owner.
    for (const auto& t : tables)
        rows.push_back(CatalogRow(t.tdefPage, kTablesId, t.name, kTypeTable,
                                  t.system ? kSystemObjectFlags : 0, now,
                                  t.system ? kEngineSid : kAdminSid));
    return rows;
}

// Works in three passes: entries for system tables, fixed entries for the containers and MSysDb,
// then entries for user tables.
std::vector<std::vector<Value>> PermissionRows(const std::vector<CatalogTable>& tables) {
    using namespace rights;
    std::vector<std::vector<Value>> rows;
    for (const auto& t : tables) {
        if (!t.system)
            continue;
        // Only the relationships may change owner; everyone reads all but the permissions.
        const bool relationships = t.name == "MSysRelationships";
        rows.push_back(
            Ace(t.tdefPage, kAdminSid, relationships ? kPermissionsAndOwner : kPermissions, false));
        // MSysACEs is left without a Users read entry, which keeps the permissions table out of
        // general reading.
        if (t.name != "MSysACEs")
            rows.push_back(Ace(t.tdefPage, kUsersSid, kReadData, false));
    }
    // The container entries are inheritable, except the admin entries on Relationships and
    // Databases.
    rows.push_back(Ace(kTablesId, kCreatorSid, kCreatorOfAContainer, true));
    rows.push_back(Ace(kTablesId, kAdminSid, kAllOfATable, true));
    rows.push_back(Ace(kTablesId, kUsersSid, kAllOfATable, true));
    rows.push_back(Ace(kRelationshipsId, kCreatorSid, kCreatorOfAContainer, true));
    rows.push_back(Ace(kRelationshipsId, kAdminSid, kPermissions | kCreate, false));
    rows.push_back(Ace(kRelationshipsId, kUsersSid, kFullAccess, true));
    rows.push_back(Ace(kDatabasesId, kAdminSid, kPermissions, false));
    rows.push_back(Ace(kMSysDbId, kAdminSid, kPermissions | kOpenDatabase, false));
    rows.push_back(Ace(kMSysDbId, kUsersSid, kOpenDatabase, false));
    // Each user table gives both admin and users every table right, with no inheritance.
    for (const auto& t : tables) {
        if (t.system)
            continue;
        rows.push_back(Ace(t.tdefPage, kAdminSid, kAllOfATable, false));
        rows.push_back(Ace(t.tdefPage, kUsersSid, kAllOfATable, false));
    }
    return rows;
}

} // namespace vorlek::jet
