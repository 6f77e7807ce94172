/*
 * Chooses one of three fixed component lists by testing the main program's version against blocks
 * that include their lower end and exclude their upper one. A version that no block takes falls
 * through to the empty list at the end.
 */
#include "install/checker/ComponentTable.h"

std::vector<CExpectedComponent> BuildComponentTable(const CVersion4& v)
{
    const CVersion4 none;
    if (!v.IsSet())
        return {};
    if (v >= CVersion4(5, 0, 1, 0) && v < CVersion4(5, 0, 2, 0))
        return {
            {"MoxIf60.so", "MoxIf60.Context", CVersion4(1, 0, 1, 0), CVersion4(1, 1, 0, 0)},
            {"Figura60.so", "Figura60.CadDoc60", CVersion4(1, 0, 1, 0), CVersion4(1, 1, 0, 0)},
            {"Arbor60.so", "ARBOR60.Arbor60Ctrl.1", CVersion4(1, 1, 2, 0), none},
            {"Ledra60.so", "Ledra60.MsgLog", CVersion4(1, 0, 1, 0), none},
        };
    if (v >= CVersion4(5, 0, 2, 0) && v < CVersion4(5, 1, 0, 0))
        return {
            {"MoxIf60.so", "MoxIf60.Context", CVersion4(1, 0, 3, 0), CVersion4(1, 1, 0, 0)},
            {"Figura60.so", "Figura60.CadDoc60", CVersion4(1, 0, 2, 0), CVersion4(1, 1, 0, 0)},
            {"Arbor60.so", "ARBOR60.Arbor60Ctrl.1", CVersion4(1, 1, 2, 0), none},
            {"Ledra60.so", "Ledra60.MsgLog", CVersion4(1, 0, 1, 0), none},
        };
    if (v >= CVersion4(5, 1, 1, 0))
        return {
            {"MoxIf60.so", "MoxIf60.Context", CVersion4(1, 1, 1, 0), none},
            {"Tarvelo4.so", nullptr, CVersion4(1, 0, 1, 0), none}, // the outside macro-dialog control
            {"Figura60.so", "Figura60.CadDoc60", CVersion4(1, 1, 1, 0), none},
            {"Arbor60.so", "ARBOR60.Arbor60Ctrl.1", CVersion4(1, 1, 2, 0), none},
            {"Ledra60.so", "Ledra60.MsgLog", CVersion4(1, 0, 1, 0), none},
        };
    return {};
}
