/*
 * Turns the text of a formula into a number. A character-driven state machine checks the syntax
 * and writes a flat row of operands and operators, each operator with a priority that includes its
 * parenthesis depth. The row is then folded in place, highest priority first, until one value is
 * left. The public calls build one scanner for each evaluation, so no parsing state survives
 * between formulas. Variables must be defined before a formula uses them: their own term is
 * evaluated once, at definition, and later formulas read only the stored number.
 */
#include "postproc/FormulaParser.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace mox::postproc {
namespace {

// The degree factor of the machine programs, kept at the precision they use.
constexpr double kDegree = 57.29577951;
// Serves as the limit for equality and for truth: in OR, AND and NOT a number whose magnitude is
// at most this counts as false.
constexpr double kTolerance = 0.0001;

enum class Op : std::uint8_t {
    None,
    Plus,
    Minus,
    Multiply,
    Divide,
    Power,
    Less,
    LessEqual,
    NotEqual,
    Equal,
    Greater,
    GreaterEqual,
    Or,
    And,
    If,
    Then,
    Else,
    Abs,
    Sin,
    Cos,
    Tan,
    Exp,
    Ln,
    Sqrt,
    Mod,
    Prec,
    ArcSin,
    ArcCos,
    ArcTan,
    Not,
};

// Priorities above the nesting base.
enum Priority {
    // The ten levels fit exactly between two nesting bases, which lie 10 apart. The weakest
    // operator inside a parenthesis gets at least 10 + 1 = 11 and so still goes before a function
    // outside it, at 10. An eleventh level would need a larger factor in Base().
    kIf = 1,
    kThenElse = 2,
    kOr = 3,
    kAnd = 4,
    kCompare = 5,
    kAdd = 6,
    kMul = 7,
    kPow = 8,
    // A sign binds tighter than a power, so -2^2 is folded as (-1*2)^2 = 4, and 2^-1 gives 0.5.
    kSign = 9,
    kFunc = 10
};

// The order is that of the columns of kCells, since the value is used directly as the index. cHash
// has no column and must stay behind the others; Scan handles it before the table is read.
enum Class { cLetter, cDigit, cSign, cOperator, cOpen, cClose, cBlank, cPoint, cEnd, cOther, cHash };

// Works on ASCII only. Other characters, the tab among them, end up in cOther, which is a syntax
// error in each state of the table.
Class classOf(unsigned char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_')
        return cLetter;
    if (c >= '0' && c <= '9')
        return cDigit;
    switch (c) {
    case '+':
    case '-':
        return cSign;
    case '*':
    case '/':
    case '<':
    case '=':
    case '>':
    case '^':
    // Has no meaning of its own in sOp, so it is reported there as kOperator where the table
    // expects an operator.
    case '|':
        return cOperator;
    case '(':
        return cOpen;
    case ')':
        return cClose;
    case ' ':
        return cBlank;
    case '.':
        return cPoint;
    case '\0':
        return cEnd;
    case '#':
        return cHash;
    default:
        return cOther;
    }
}

// sNone has to stay the zero value: cells that list fewer than three steps are filled up with
// zeros, and the step loop in Scan ends at the first sNone.
enum Step : std::uint8_t {
    sNone,
    sName,
    sInt,
    sFrac,
    sNum,
    sSign,
    sAdd,
    sOp,
    sPush,
    sOpen,
    sClose,
    sEndName,
    sFunc,
    sEnd,
    sE1
};

// The steps run from left to right. A number or name must be stored before sAdd or sOp, because
// those open a new operand slot and the stored value always goes to the last one.
struct Cell {
    Step steps[3];
    int next; // -1: stop
};

// Rows: states 0 to 5; columns: the classes letter .. other.
constexpr Cell kCells[6][10] = {
    // 0: after a sign or a parenthesis
    {{{sName}, 4},
     {{sInt}, 3},
     {{sSign}, 3},
     {{sE1}, -1},
     {{sOpen}, 1},
     {{sE1}, -1},
     {{sNone}, 1},
     {{sNone}, 5},
     {{sE1, sEnd}, -1},
     {{sE1}, -1}},
    // 1: operand expected
    {{{sName}, 4},
     {{sInt}, 3},
     {{sSign}, 0},
     {{sE1}, -1},
     {{sOpen}, 0},
     {{sE1}, -1},
     {{sNone}, 1},
     {{sNone}, 5},
     {{sE1, sEnd}, -1},
     {{sE1}, -1}},
    // 2: after an operand
    {{{sName}, 1},
     {{sE1}, -1},
     {{sAdd, sPush}, 1},
     {{sOp, sPush}, 1},
     {{sE1}, -1},
     {{sClose}, 2},
     {{sNone}, 2},
     {{sE1}, -1},
     {{sEnd}, -1},
     {{sE1}, -1}},
    // 3: integer part
    {{{sE1}, -1},
     {{sInt}, 3},
     {{sNum, sAdd, sPush}, 1},
     {{sNum, sOp, sPush}, 1},
     {{sE1}, -1},
     {{sClose, sNum}, 2},
     {{sNum}, 2},
     {{sNone}, 5},
     {{sNum, sEnd}, -1},
     {{sE1}, -1}},
    // 4: name
    {{{sName}, 4},
     {{sName}, 4},
     {{sEndName, sAdd, sPush}, 1},
     {{sEndName, sOp, sPush}, 1},
     {{sFunc}, 1},
     {{sEndName, sClose}, 2},
     {{sEndName}, 2},
     {{sName}, 4},
     {{sEndName, sEnd}, -1},
     {{sE1}, -1}},
    // 5: fraction
    {{{sE1}, -1},
     {{sFrac}, 5},
     {{sNum, sAdd, sPush}, 1},
     {{sNum, sOp, sPush}, 1},
     {{sE1}, -1},
     {{sClose, sNum}, 2},
     {{sNum}, 2},
     {{sE1}, -1},
     {{sNum, sEnd}, -1},
     {{sE1}, -1}},
};

struct Function {
    const char* name;
    Op op;
};
// Looked up only for a name directly before "(", in exactly this spelling; lower-case names do not
// match. Without the parenthesis the same name is searched among the variables.
constexpr Function kFunctions[] = {
    {"ABS", Op::Abs},       {"SIN", Op::Sin},       {"COS", Op::Cos}, {"TAN", Op::Tan},   {"EXP", Op::Exp},
    {"LN", Op::Ln},         {"SQRT", Op::Sqrt},     {"MOD", Op::Mod}, {"PREC", Op::Prec}, {"ARCSIN", Op::ArcSin},
    {"ARCCOS", Op::ArcCos}, {"ARCTAN", Op::ArcTan}, {"NOT", Op::Not}};

// One scan of a text into the row, with the evaluation of the row.
class Scanner {
public:
    // Text and variables are only referred to, so both must outlive the scanner. The row starts
    // with one operand slot, and each operator adds one more, so there is always one value more
    // than there are operators. An operator uses up at least one character, hence text.size() + 1
    // is enough room for the whole row.
    Scanner(std::string_view text, const std::vector<std::unique_ptr<CFormulaVariable>>& variables)
        : m_text(text), m_variables(variables)
    {
        const std::size_t n = text.size() + 1;
        m_values.reserve(n);
        m_ops.reserve(n);
        m_prios.reserve(n);
        m_values.push_back(0.0);
    }

    int Scan();
    int Evaluate(double& result);
    bool ReadVariable() const { return m_readVariable; }
    int ErrorPos() const { return m_errorPos; }

private:
    // Past the end it gives 0, which classOf turns into cEnd. That drives the closing steps of the
    // table and also lets sOp look one character ahead at the last one.
    unsigned char At(std::size_t i) const { return i < m_text.size() ? static_cast<unsigned char>(m_text[i]) : 0; }
    int Base() const { return 10 * m_nesting; }
    // Only the first error is kept. Cells such as {sE1, sEnd} rely on it, as does the position
    // shown to the user.
    void SetError(int code, std::size_t pos)
    {
        if (m_error == 0) {
            m_error = code;
            m_errorPos = static_cast<int>(pos);
        }
    }
    // Closes the current operand and opens the next: the left operand must already be in
    // m_values.back(), and the new slot holds 0 until it is filled.
    void Append(Op op, int prio)
    {
        m_ops.push_back(op);
        m_prios.push_back(prio);
        m_maxPrio = std::max(m_maxPrio, prio);
        m_values.push_back(0.0);
    }
    // True when the name was a keyword (the character is then read again in state 1).
    bool EndName();
    bool Keyword(std::size_t nameStart);
    void Func(std::size_t i);

    std::string_view m_text;
    const std::vector<std::unique_ptr<CFormulaVariable>>& m_variables;
    std::vector<double> m_values;
    std::vector<Op> m_ops;
    std::vector<int> m_prios;
    int m_maxPrio = 0;
    // State 1 expects an operand, so an empty or blank text ends in a syntax error here.
    int m_state = 1;
    int m_nesting = 0;
    bool m_if = false, m_then = false, m_else = false;
    double m_number = 0.0;
    double m_factor = 1.0;
    std::string m_name;
    std::size_t m_nameStart = 0;
    // A name that begins right after an operand may only be a keyword.
    bool m_nameAfterOperand = false;
    // Tells a formula that depends on variables from a constant one.
    bool m_readVariable = false;
    int m_error = 0;
    int m_errorPos = 0;
};

// The result says whether the name is a keyword, even if its use was refused; the caller must
// check m_error for that. Keywords are tested before variables, so they win over a variable of the
// same name.
bool Scanner::Keyword(std::size_t nameStart)
{
    const std::string& n = m_name;
    if (n == "OR")
        Append(Op::Or, Base() + kOr);
    else if (n == "AND")
        Append(Op::And, Base() + kAnd);
    else if (n == "IF") {
        if (m_if)
            SetError(CFormulaParser::kSecondIf, nameStart);
        else {
            m_if = true;
            Append(Op::If, Base() + kIf);
        }
    } else if (n == "THEN") {
        // IF, THEN and ELSE are accepted once each in a formula, in this order; the flags hold for
        // the whole text and not for one parenthesis.
        if (!m_if)
            SetError(CFormulaParser::kNoIf, nameStart);
        else if (m_then)
            SetError(CFormulaParser::kSecondThen, nameStart);
        else if (m_else)
            SetError(CFormulaParser::kThenAfterElse, nameStart);
        else {
            m_then = true;
            Append(Op::Then, Base() + kThenElse);
        }
    } else if (n == "ELSE") {
        if (!m_if)
            SetError(CFormulaParser::kNoIf, nameStart);
        else if (m_else)
            SetError(CFormulaParser::kSecondElse, nameStart);
        else {
            m_else = true;
            Append(Op::Else, Base() + kThenElse);
        }
    } else
        return false;
    return true;
}

bool Scanner::EndName()
{
    // Both marks are taken before the flag is reset, so the next name starts afresh.
    const std::size_t start = m_nameStart;
    const bool afterOperand = m_nameAfterOperand;
    m_nameAfterOperand = false;
    const bool keyword = Keyword(start);
    if (!keyword) {
        if (afterOperand)
            SetError(CFormulaParser::kSyntax, start);
        else if (const CFormulaVariable* v = [&]() -> const CFormulaVariable* {
                     for (const auto& var : m_variables)
                         if (var->Name() == m_name)
                             return var.get();
                     return nullptr;
                 }()) {
            // The number is copied into the row now, so a later change of the variable does not
            // affect this scan.
            m_values.back() = v->Value();
            m_readVariable = true;
        } else
            SetError(CFormulaParser::kUnknownVariable, start);
    }
    m_name.clear();
    return keyword;
}

// A function is stored as an operator with an unused left operand of 0: SIN(30) becomes the values
// 0 and 30 with Sin between them. Its priority is taken before the nesting is raised, so
// everything in the argument ranks higher: in SIN(10+20) the plus has 16, the sine 10, and the sum
// is made first.
void Scanner::Func(std::size_t i)
{
    Op op = Op::None;
    for (const Function& f : kFunctions)
        if (m_name == f.name)
            op = f.op;
    m_name.clear();
    if (op == Op::None) {
        // The position is that of the "(", not of the name as for an unknown variable.
        SetError(CFormulaParser::kUnknownFunction, i);
        return;
    }
    m_values.back() = 0.0;
    const int prio = Base() + kFunc;
    ++m_nesting;
    Append(op, prio);
}

int Scanner::Scan()
{
    std::size_t i = 0;
    const std::size_t end = m_text.size();
    while (m_error == 0) {
        const unsigned char c = At(i);
        const Class cls = classOf(c);
        // Skipped wherever it stands, even inside a number: 1#2 is read as 12.
        if (cls == cHash) {
            if (m_state == 0)
                m_state = 1;
            ++i;
            continue;
        }
        // A single-letter name after an operand that is not followed by more of it.
        if (m_state == 1 && !m_name.empty() && cls != cLetter) {
            SetError(CFormulaParser::kSyntax, m_nameStart);
            break;
        }
        const Cell& cell = kCells[m_state][cls];
        // Kept because m_state is overwritten before the steps run, and sName has to know whether
        // the name began behind an operand.
        const int from = m_state;
        if (cell.next >= 0)
            m_state = cell.next;
        // Set when a keyword ended the name: its operator is in the row, and the same character
        // must be judged again where an operand is expected. In "3 OR 4" the blank after OR is
        // first read in state 4 and then in state 1.
        bool reread = false;
        for (Step s : cell.steps) {
            if (s == sNone || m_error != 0 || reread)
                break;
            switch (s) {
            case sName:
                if (m_name.empty()) {
                    m_nameStart = i;
                    m_nameAfterOperand = from == 2;
                }
                m_name.push_back(static_cast<char>(c));
                break;
            case sInt:
                m_number = m_number * 10.0 + (c - '0');
                break;
            case sFrac:
                // For 2.25 the factor goes to 0.1 and then 0.01, giving 2 + 0.2 + 0.05. sNum sets
                // it back to 1 for the next number.
                m_factor /= 10.0;
                m_number += (c - '0') * m_factor;
                break;
            case sNum:
                m_values.back() = m_number;
                m_number = 0.0;
                m_factor = 1.0;
                break;
            case sSign:
                if (c == '-') {
                    // A minus sign becomes a multiplication by -1 with the sign's priority; a plus
                    // sign leaves no trace in the row.
                    m_values.back() = -1.0;
                    Append(Op::Multiply, Base() + kSign);
                } else if (c != '+')
                    SetError(CFormulaParser::kOperatorInternal, i);
                break;
            case sAdd:
                Append(c == '-' ? Op::Minus : Op::Plus, Base() + kAdd);
                break;
            case sOp: {
                // Two-character comparisons are taken in either order, so <= and =< mean the same,
                // as do <> and ><.
                const unsigned char d = At(i + 1);
                Op op = Op::None;
                bool two = false;
                switch (c) {
                case '*':
                    op = Op::Multiply;
                    break;
                case '/':
                    op = Op::Divide;
                    break;
                case '^':
                    op = Op::Power;
                    break;
                case '<':
                    if (d == '=')
                        op = Op::LessEqual, two = true;
                    else if (d == '>')
                        op = Op::NotEqual, two = true;
                    else
                        op = Op::Less;
                    break;
                case '>':
                    if (d == '=')
                        op = Op::GreaterEqual, two = true;
                    else if (d == '<')
                        op = Op::NotEqual, two = true;
                    else
                        op = Op::Greater;
                    break;
                case '=':
                    if (d == '<')
                        op = Op::LessEqual, two = true;
                    else if (d == '>')
                        op = Op::GreaterEqual, two = true;
                    else
                        op = Op::Equal;
                    break;
                default:
                    SetError(CFormulaParser::kOperator, i);
                    break;
                }
                if (op == Op::None)
                    break;
                const int prio = Base()
                                 + (op == Op::Multiply || op == Op::Divide ? kMul
                                    : op == Op::Power                      ? kPow
                                                                           : kCompare);
                Append(op, prio);
                // Steps over the second character; the increment at the end of the loop only
                // covers the first.
                if (two)
                    ++i;
                break;
            }
            case sPush:
                // SetOp and Append already closed the entry.
                break;
            case sOpen:
                ++m_nesting;
                break;
            case sClose:
                // Checked at each closing parenthesis, so that ")(" fails although its count would
                // come out even.
                if (--m_nesting < 0)
                    SetError(CFormulaParser::kCloseParen, i);
                break;
            case sEndName:
                if (EndName()) {
                    m_state = 1;
                    reread = true;
                }
                break;
            case sFunc:
                // A keyword before "(" is a keyword; the "(" is read again.
                if (m_nameAfterOperand || m_name == "OR" || m_name == "AND" || m_name == "IF" || m_name == "THEN"
                    || m_name == "ELSE") {
                    if (EndName()) {
                        m_state = 1;
                        reread = true;
                    }
                } else
                    Func(i);
                break;
            case sEnd:
                if (m_nesting > 0)
                    SetError(CFormulaParser::kOpenParen, i);
                else if (m_if && !(m_then && m_else))
                    SetError(CFormulaParser::kIfIncomplete, i);
                break;
            case sE1:
                SetError(CFormulaParser::kSyntax, i);
                break;
            default:
                SetError(CFormulaParser::kCellWithoutStep, i);
                break;
            }
        }
        // Leaves i alone: after an error the loop condition ends the scan, after a keyword the
        // character is read again.
        if (m_error != 0 || reread)
            continue;
        if (cell.next < 0 || i >= end)
            break;
        ++i;
    }
    return m_error;
}

// One operation; an error keeps the left value, a result that is no finite
// number is refused.
double Apply(Op op, double l, double r, int& error)
{
    double v = l;
    switch (op) {
    case Op::Plus:
        v = l + r;
        break;
    case Op::Minus:
        v = l - r;
        break;
    case Op::Multiply:
        v = l * r;
        break;
    case Op::Divide:
        if (r == 0.0) {
            error = CFormulaParser::kDivision;
            return l;
        }
        v = l / r;
        break;
    case Op::Power:
        v = std::pow(l, r);
        break;
    case Op::Equal:
        // Equality has a tolerance, while the order comparisons are exact: for 1.00005 and 1, both
        // = and > give 1.
        v = std::fabs(l - r) < kTolerance ? 1 : 0;
        break;
    case Op::NotEqual:
        v = std::fabs(l - r) > kTolerance ? 1 : 0;
        break;
    case Op::Greater:
        v = l > r ? 1 : 0;
        break;
    case Op::GreaterEqual:
        v = l >= r ? 1 : 0;
        break;
    case Op::Less:
        v = l < r ? 1 : 0;
        break;
    case Op::LessEqual:
        v = l <= r ? 1 : 0;
        break;
    case Op::Sin:
        // Angles are in degrees on the way in, and ArcSin and ArcCos give degrees back.
        v = std::sin(r / kDegree);
        break;
    case Op::Cos:
        v = std::cos(r / kDegree);
        break;
    case Op::Tan:
        if (std::cos(r / kDegree) == 0.0) {
            error = CFormulaParser::kTan;
            return l;
        }
        v = std::tan(r / kDegree);
        break;
    case Op::Exp:
        v = std::exp(r);
        break;
    case Op::Ln:
        if (r <= 0) {
            error = CFormulaParser::kLog;
            return l;
        }
        v = std::log(r);
        break;
    case Op::Sqrt:
        if (r < 0) {
            error = CFormulaParser::kSqrt;
            return l;
        }
        v = std::sqrt(r);
        break;
    case Op::Mod:
        // Cuts off the fraction towards zero: 2.7 gives 2 and -2.7 gives -2.
        v = r < 0 ? std::ceil(r) : std::floor(r);
        break;
    case Op::ArcSin:
        v = std::asin(r) * kDegree;
        break;
    case Op::ArcCos:
        v = std::acos(r) * kDegree;
        break;
    case Op::Or:
        v = (std::fabs(l) > kTolerance || std::fabs(r) > kTolerance) ? 1 : 0;
        break;
    case Op::And:
        v = (std::fabs(l) > kTolerance && std::fabs(r) > kTolerance) ? 1 : 0;
        break;
    case Op::Not:
        v = std::fabs(r) <= kTolerance ? 1 : 0;
        break;
    default:
        error = CFormulaParser::kNoEvaluationRule;
        return l;
    }
    // Catches what the cases above let through, such as an overflow, a negative base with a
    // fractional exponent or ArcSin(2), so that no infinity or NaN reaches the next operation.
    if (!std::isfinite(v)) {
        error = CFormulaParser::kNotFinite;
        return std::isfinite(l) ? l : 0.0;
    }
    return v;
}

// Uses up the row while folding it, so it can run only once after a successful Scan. An error does
// not stop the sweep: 1/0+2 reports kDivision, yet the result is 1 + 2 = 3. If several operations
// fail, the last one sets the code.
int Scanner::Evaluate(double& result)
{
    int error = 0;
    for (double& v : m_values)
        if (!std::isfinite(v)) { // a literal of more than 308 digits
            error = CFormulaParser::kNotFinite;
            v = 0.0;
        }
    // Only the priorities that occur are swept, highest first.
    std::vector<int> prios(m_prios);
    // A sorted copy is needed, since the sweeps below overwrite m_prios.
    std::sort(prios.begin(), prios.end(), std::greater<int>());
    prios.erase(std::unique(prios.begin(), prios.end()), prios.end());
    std::size_t n = m_ops.size();
    for (int p : prios) {
        std::size_t j = 0;
        // Operators of equal priority are applied from left to right. j marks the value being
        // built, and untouched operators move down behind it. For 2+3*4, priority 7 turns 2, 3, 4
        // into 2, 12 with the plus left over; priority 6 then gives 14.
        for (std::size_t i = 0; i < n; ++i) {
            if (m_prios[i] == p)
                m_values[j] = Apply(m_ops[i], m_values[j], m_values[i + 1], error);
            else {
                m_ops[j] = m_ops[i];
                m_prios[j] = m_prios[i];
                m_values[j + 1] = m_values[i + 1];
                ++j;
            }
        }
        // The operators not yet applied now fill the first j places, with j + 1 values.
        n = j;
    }
    result = m_values[0];
    if (result < -1e39)
        result = -1e38;
    else if (result > 1e39)
        result = 1e38;
    return error;
}

} // namespace

// All three outputs may be null and are reset first. Without value only the scan runs, so errors
// of calculation such as a division by zero are not noticed. They carry no position either:
// errorPos stays 0 for them.
int CFormulaParser::Evaluate(std::string_view text, double* value, int* errorPos, bool* isConstant) const
{
    if (value)
        *value = 0.0;
    if (errorPos)
        *errorPos = 0;
    if (isConstant)
        *isConstant = false;
    // A text with an embedded NUL ends there; without one, find gives npos and min keeps the full
    // length.
    text = text.substr(0, std::min(text.size(), text.find('\0')));
    if (text.empty())
        return kEmpty;
    try {
        Scanner scan(text, m_variables);
        int error = scan.Scan();
        if (error != 0) {
            if (errorPos)
                *errorPos = scan.ErrorPos();
            return error;
        }
        if (value)
            error = scan.Evaluate(*value);
        if (isConstant)
            *isConstant = error == 0 && !scan.ReadVariable();
        return error;
    } catch (const std::bad_alloc&) {
        // An answer for want of memory, not for the formula: the process's
        // record learns of it, so that no program is made from it.
        sys::NoteShortOfMemory();
        return kNoMemory;
    }
}

// Compares names exactly, including upper and lower case.
const CFormulaVariable* CFormulaParser::Find(std::string_view name) const
{
    for (const auto& v : m_variables)
        if (v->Name() == name)
            return v.get();
    return nullptr;
}

// Expects name = term, with white space allowed before the name and around the equals sign. The
// position is -1 on success, otherwise it points into the definition as passed in.
int CFormulaParser::AddVariable(std::string_view definition, int* errorPos, int* termError)
{
    if (termError)
        *termError = 0;
    int dummy = 0;
    int& pos = errorPos ? *errorPos : dummy;
    pos = -1;
    definition = definition.substr(0, std::min(definition.size(), definition.find('\0')));
    const std::size_t n = definition.size();
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = 0;
    while (i < n && isSpace(definition[i]))
        ++i;
    if (i == n) {
        pos = static_cast<int>(i);
        return kRejected;
    }
    if (!isLetter(definition[i])) {
        pos = static_cast<int>(i);
        return kRejected;
    }
    const std::size_t nameStart = i;
    while (i < n && (isLetter(definition[i]) || isDigit(definition[i])))
        ++i;
    if (i - nameStart > static_cast<std::size_t>(kMaxNameLength)) {
        // Points at the first character too many.
        pos = static_cast<int>(nameStart + kMaxNameLength);
        return kRejected;
    }
    const std::string name(definition.substr(nameStart, i - nameStart));
    while (i < n && isSpace(definition[i]))
        ++i;
    if (i == n || definition[i] != '=') {
        pos = static_cast<int>(i);
        return kRejected;
    }
    ++i;
    while (i < n && isSpace(definition[i]))
        ++i;
    if (i == n) {
        pos = static_cast<int>(i);
        return kRejected;
    }
    // The whole definition is counted, blanks included: "A=1" with its 3 characters is refused,
    // "A= 1" is accepted.
    if (n < 4) {
        pos = -1;
        return kRejected;
    }
    // A second definition of a name would stand behind the first, where no
    // look-up ever finds it.
    if (Find(name)) {
        pos = static_cast<int>(nameStart);
        return kDuplicate;
    }
    const std::size_t termStart = i;
    auto variable = std::make_unique<CFormulaVariable>(name, std::string(definition.substr(termStart)));
    // The plain pointer stays valid after the move and when the vector grows, because the object
    // itself does not move.
    CFormulaVariable* v = variable.get();
    m_variables.push_back(std::move(variable));
    v->SetHandle(m_handles.add(v));
    double value = 0.0;
    int termPos = 0;
    // The variable is already in the list at this point and stays there if its term fails, so
    // another definition of the same name then gives kDuplicate.
    const int error = Evaluate(v->Term(), &value, &termPos);
    if (error != 0) {
        if (termError)
            *termError = error;
        // Shifts the position from the term to the whole definition: in "A=2+B" with B unknown,
        // the term starts at 2 and the error is at 2 within it, giving 4.
        pos = static_cast<int>(termStart) + termPos;
        return kTermError;
    }
    v->SetValue(value);
    return kAdded;
}

// Walks the variables in the order of their definition: 0 asks for the first, and 0 comes back
// after the last, for an empty list and for an unknown handle.
Handle32 CFormulaParser::NextVariable(Handle32 h) const
{
    if (h == 0)
        return m_variables.empty() ? 0 : m_variables.front()->Handle();
    for (std::size_t i = 0; i < m_variables.size(); ++i)
        if (m_variables[i]->Handle() == h)
            return i + 1 < m_variables.size() ? m_variables[i + 1]->Handle() : 0;
    return 0;
}

void CFormulaParser::DeleteAllVariables()
{
    // Both are emptied together, since the handles were registered for objects that m_variables
    // owns; handles given out earlier must no longer be used.
    m_variables.clear();
    m_handles.clear();
}

// The codes listed singly have message numbers of their own; the others up to kThenElse follow in
// sequence from 180. A result of 0 means there is no message for the code.
std::uint32_t CFormulaParser::MessageId(int error)
{
    switch (error) {
    case kOperatorInternal:
        return 178;
    case kNoEvaluationRule:
        return 179;
    case kCellWithoutStep:
        return 180;
    case kNoMemory:
        return 200;
    case kNotFinite:
        return 290;
    default:
        return error >= kSyntax && error <= kThenElse ? static_cast<std::uint32_t>(180 + error) : 0;
    }
}

} // namespace mox::postproc
