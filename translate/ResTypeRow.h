#pragma once
// A resource type of one language below a module row, with its resource rows.

#include "translate/ResNode.h"

#include <memory>
#include <vector>

namespace mox::translate {

class CModuleRow;

class CResourceRow;

class CResTypeRow : public CResNode {
public:
    CResTypeRow(CModuleRow* owner, std::uint16_t type, std::uint16_t language)
        : owner_(owner), type_(type), language_(language)
    {}
    std::uint16_t Language() const override { return language_; }
    std::uint16_t ResourceType() const override { return type_; }
    int ItemType() const override { return kResTypeRowType; }
    // The type's name, then " [%08x: LANGUAGE/SUBLANGUAGE]".
    std::string DisplayText() const override;
    CModuleRow* Owner() const { return owner_; }

    std::vector<std::unique_ptr<CResourceRow>> resources;

private:
    CModuleRow* owner_;
    std::uint16_t type_;
    std::uint16_t language_;
};

// A dialog, menu or string-block row: a resource id and its texts.
class CResourceRow : public CResNode {
public:
    CResourceRow(CResTypeRow* owner, res::ResId id) : owner_(owner), id_(std::move(id)) {}
    std::uint16_t Language() const override { return owner_->Language(); }
    std::uint16_t ResourceType() const override { return owner_->ResourceType(); }
    CResTypeRow* Owner() const { return owner_; }
    const res::ResId& Id() const { return id_; }
    ResKey Key() const { return {ResourceType(), id_, Language()}; }
    // The module's resources (the owning module row's).
    const res::ResourceFile& Module() const;

protected:
    CResTypeRow* owner_;
    res::ResId id_;
};

} // namespace mox::translate
