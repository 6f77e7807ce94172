#pragma once
// One input through the readers of rule texts that profiles and drawings
// carry: the result-text parser of the macro template (with the add-on's
// variant and variable texts) and the formula evaluator. Aborts when a text
// is refused without a message, a message has a position outside the text,
// or a value that is not a finite number comes out.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mox::fuzz {

void RunResultTextInput(const std::uint8_t* data, std::size_t size);
void RunFormulaInput(const std::uint8_t* data, std::size_t size);

// Valid texts the mutations start from.
std::vector<std::string> ResultTextStartInputs();
std::vector<std::string> FormulaStartInputs();

} // namespace mox::fuzz
