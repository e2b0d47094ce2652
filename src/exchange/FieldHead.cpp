/*
 * Builds a head such as "T_TPList SatID=3 ID=2 Frequency: ", with key parts in the given order and
 * NULL for one without a value.
 */
#include "FieldHead.h"

namespace vorlek::store {

std::string FieldHead(std::string_view table, std::span<const KeyPart> key,
                      std::string_view field) {
    std::string head(table);
    for (const KeyPart& part : key)
        head += " " + std::string(part.field) + "=" +
                (part.value ? std::to_string(*part.value) : "NULL");
    return head + " " + std::string(field) + ": ";
}

} // namespace vorlek::store
