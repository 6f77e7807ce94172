#pragma once
// The formula evaluator of parameter values and machine-program variables:
// numbers without exponent, + - * / ^, comparisons, AND, OR, NOT and the
// functions ABS SIN COS TAN EXP LN SQRT MOD PREC ARCSIN ARCCOS ARCTAN (angles
// in degrees), IF/THEN/ELSE keywords, and named variables. An expression is
// read into a row "value op value op ... value" with a priority per operation
// (each open parenthesis adds 10) and evaluated by sweeping the row from the
// highest priority down, equal priorities left to right, so 2^3^2 is 64.
//
// Texts come from profiles and drawings of anyone: scanning stays inside the
// text, nothing recurses, and every result that is not a finite number is an
// error (kNotFinite), never a value.

#include "platform/handles/HandleTable.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace mox::postproc {

class CFormulaVariable {
public:
    CFormulaVariable(std::string name, std::string term) : m_name(std::move(name)), m_term(std::move(term)) {}
    const std::string& Name() const { return m_name; }
    const std::string& Term() const { return m_term; }
    double Value() const { return m_value; }
    void SetValue(double v) { m_value = v; }
    Handle32 Handle() const { return m_handle; }
    void SetHandle(Handle32 h) { m_handle = h; }

private:
    std::string m_name;
    std::string m_term;
    double m_value = 0.0;
    Handle32 m_handle = 0;
};

class CFormulaParser {
public:
    // Error codes; kNotFinite is ours: a result that is no finite number.
    enum Error {
        kOperatorInternal = -4,
        kNoEvaluationRule = -3,
        kCellWithoutStep = -2,
        kNoMemory = -1,
        kNoError = 0,
        kSyntax = 1,
        kOperator = 2,
        kCloseParen = 3,
        kOpenParen = 4,
        kUnknownVariable = 5,
        kNameCharacter = 6,
        kEmpty = 7,
        kDivision = 8,
        kLog = 9,
        kSqrt = 10,
        kTan = 11,
        kUnknownFunction = 12,
        kSecondIf = 13,
        kIfIncomplete = 14,
        kNoIf = 15,
        kSecondThen = 16,
        kSecondElse = 17,
        kThenAfterElse = 18,
        kThenElse = 19,
        kNotFinite = 20,
    };

    // Results of AddVariable; kDuplicate is ours: a name already defined.
    enum AddResult { kAdded = 0, kTermError = 1, kRejected = 2, kDuplicate = 3 };

    // Names of variables hold at most this many characters.
    static constexpr int kMaxNameLength = 8;

    CFormulaParser() = default;
    CFormulaParser(const CFormulaParser&) = delete;
    CFormulaParser& operator=(const CFormulaParser&) = delete;

    // Scans (and, with a value pointer, evaluates) the single-byte text, which
    // ends at its end or at a NUL. Returns the error code. The value is 0
    // after a syntax error; the position is that of a syntax error, else 0;
    // the constant flag is set when there is no error and no variable was read.
    int Evaluate(std::string_view text, double* value = nullptr, int* errorPos = nullptr,
                 bool* isConstant = nullptr) const;

    // A definition "name = term". Result kAdded, kTermError (the variable stays
    // with value 0; position = index of the fault in the definition),
    // kRejected (nothing added; position of the fault or -1) or kDuplicate
    // (nothing added; position of the name). termError receives the term's error code.
    int AddVariable(std::string_view definition, int* errorPos, int* termError = nullptr);

    // The variables in the order they were added.
    const std::vector<std::unique_ptr<CFormulaVariable>>& Variables() const { return m_variables; }
    // The variable of a handle, or null for 0, a stale or a foreign handle.
    const CFormulaVariable* Variable(Handle32 h) const { return m_handles.get(h); }
    // The handle of the variable after h (the first for 0); 0 at the end or for a stale handle.
    Handle32 NextVariable(Handle32 h) const;
    void DeleteAllVariables();

    // The string id of the message of an error code (0 for kNoError).
    static std::uint32_t MessageId(int error);

private:
    const CFormulaVariable* Find(std::string_view name) const;

    std::vector<std::unique_ptr<CFormulaVariable>> m_variables;
    HandleTable<CFormulaVariable> m_handles;
};

} // namespace mox::postproc
