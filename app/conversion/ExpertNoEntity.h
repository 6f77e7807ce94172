#pragma once
// The expert of the profile's free macros without entity (pass 3): one macro
// per free macro, placed with the other macros by priority, or copied in
// front of or behind every group of macros that uses its tool.

#include "app/conversion/Expert.h"

class CMacroNoEntity : public CMacro {
public:
    CMacroNoEntity(std::int32_t number, std::int32_t priority, std::int32_t tool) : CMacro(number, priority), tool(tool)
    {}
    std::int32_t tool;
};

class CExpertNoEntity : public CExpert {
public:
    explicit CExpertNoEntity(CDocConnection& connection);
    ~CExpertNoEntity() override;

    void Reset() override;
    bool PrepareVariants(std::int32_t&, std::int32_t, std::int32_t) override { return false; }
    void Build(CNodeList&, std::int32_t, std::int32_t, std::int32_t) override {}

    // One free macro of pass 3 (its template is the rule query's current one).
    void AddMacro(std::int32_t code, std::int32_t value);
    void HandOver(CMacroList& collection) override;
    // A copy with the number, priority, tool and parameter block of the macro.
    CMacroNoEntity* Clone(const CMacro& macro);

    CNodeList& Unplaced() { return unplaced_; }
    CNodeList& AfterTool() { return afterTool_; }
    CNodeList& BeforeTool() { return beforeTool_; }

private:
    CNodeList unplaced_;
    CNodeList afterTool_;
    CNodeList beforeTool_;
};
