#pragma once
// Tab stops of a list box: a text's parts between tab characters stand in
// columns. The stops are in dialog units of the list's font; one stop repeats
// at every multiple of itself, several stops are taken as given (later tabs
// then fall on multiples of the last stop's distance from the one before).

#include <vector>

class QListWidget;

namespace mox::ui {

// Installs the stops on the list (replaces earlier ones); an empty list or
// stops that are not positive give the default of every 32 dialog units.
void setListTabStops(QListWidget* list, std::vector<int> dialogUnits);
// One stop in pixels (a width the caller measured in the list's font), at
// every multiple of itself; replaces earlier stops. Not positive: the default.
void setListTabStopPixels(QListWidget* list, int pixels);
// The stops in pixels of the list's font, as far as they reach `width`.
std::vector<int> listTabStopPixels(const QListWidget* list, int width);

} // namespace mox::ui
