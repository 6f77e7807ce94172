/*
 * Rebuilds the list from scratch, then looks the default context's name up in it with
 * FindContextEntry and moves the selection there.
 */
#include "postproc/ContextCombo.h"

#include "postproc/ContextSettings.h"
#include "postproc/ModuleResources.h"
#include "postproc/MoxIf60Ids.h"

#include <QComboBox>

namespace mox::postproc {

void FillContextCombo(QComboBox* combo)
{
    combo->clear();
    combo->addItem(
        QString::fromStdString(ModuleResources::Instance().LoadString(IDS_EDCTX_DEFAULT_ENTRY).value_or("")));
    for (const std::string& name : CContextSettings::ListNames())
        combo->addItem(QString::fromStdString(name));
    combo->setCurrentIndex(0);
    const QString defaultName = QString::fromStdString(CContextSettings::ReadDefaultName());
    // Entry 0 is selected beforehand, so a default name that is not listed (-1), or that only
    // matches the fixed first entry (0), leaves it selected.
    if (!defaultName.isEmpty())
        if (const int i = FindContextEntry(combo, defaultName); i > 0)
            combo->setCurrentIndex(i);
}

int FindContextEntry(const QComboBox* combo, const QString& name)
{
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace mox::postproc
