#pragma once
// The combo box of context names that the context editor and the import of
// old INI profiles share: entry 0 "Default Verhalten", then the names of the
// local machine and those of the current user not listed yet; the default
// context's entry selected (entry 0 when it has none).

class QComboBox;
class QString;

namespace mox::postproc {

void FillContextCombo(QComboBox* combo);
// The entry whose text equals name without regard to case, -1 for none.
int FindContextEntry(const QComboBox* combo, const QString& name);

} // namespace mox::postproc
