#pragma once
// Letter case of names that users compare without regard to it (layer and
// block names in rule texts): every capital letter folds to its small letter,
// whatever the drawing's code page (Ä -> ä, Ø -> ø, É -> é, Š -> š, Ж -> ж).

namespace mox::text {

// The simple case folding of Unicode: one character stays one character
// (ẞ -> ß, while ß stays ß; İ keeps its dot and stays as it is).
char32_t foldCase(char32_t c);

} // namespace mox::text
