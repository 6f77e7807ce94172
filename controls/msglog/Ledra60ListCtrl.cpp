#include "controls/msglog/Ledra60ListCtrl.h"

#include "controls/msglog/Ledra60ListProxy.h"
#include "modkit/ModuleTexts.h"
#include "platform/automation/OutParam.h"
#include "platform/resources/EmbeddedResources.h"
#include "platform/system/OwnModule.h"
#include "platform/ui/CommonDialogs.h"

namespace mox::msglog {

// Hosts call through Ledra60ListProxy: its members travel as this class's do.
static_assert(com::proxyMatches<DLedra60List, CLedra60ListCtrl, Ledra60ListProxy>);

CLedra60ListCtrl::CLedra60ListCtrl() = default;

CLedra60ListCtrl::~CLedra60ListCtrl()
{
    // The window goes first; its records go with it.
    delete m_widget.data();
    m_model.clear();
}

com::HRESULT CLedra60ListCtrl::AddMessage(short nType, const std::string& szMessage, short nMarkLine, short nMarkChar,
                                          long hSource, long lSource, long* result)
{
    const bool added = m_model.add(nType, szMessage, nMarkLine, nMarkChar, static_cast<std::int32_t>(hSource),
                                   static_cast<std::int32_t>(lSource));
    // Callers log during long operations without letting events be
    // processed: the window paints before the call returns (at most once per
    // paint interval, so that thousands of messages keep it responsive).
    if (added && m_widget)
        m_widget->messageAdded();
    com::setOut(result, added ? 1 : 0);
    return com::S_OK;
}

com::HRESULT CLedra60ListCtrl::DelMessage(long lIndex, long* result)
{
    const std::int32_t handle = m_model.remove(static_cast<std::int32_t>(lIndex));
    if (handle != -1)
        changed(false);
    com::setOut(result, handle);
    return com::S_OK;
}

com::HRESULT CLedra60ListCtrl::DelContent()
{
    m_model.clear();
    changed(false);
    return com::S_OK;
}

com::HRESULT CLedra60ListCtrl::GetMessage(long lIndex, long* result)
{
    com::setOut(result, m_model.handleAt(static_cast<std::int32_t>(lIndex)));
    return com::S_OK;
}

com::HRESULT CLedra60ListCtrl::GetSelectedMessage(long* result)
{
    com::setOut(result, m_model.selectedHandle());
    return com::S_OK;
}

com::HRESULT CLedra60ListCtrl::AboutBox()
{
    std::string text = kit::loadModuleString(sys::OwnModulePath(), 1).value_or("Ledra60List Control");
    ui::dialogs().messageBox(m_widget.data(), text, "Ledra60", ui::MB_OK | ui::MB_ICONINFORMATION);
    return com::S_OK;
}

QWidget* CLedra60ListCtrl::CreateWidget(QWidget* parent)
{
    if (!m_widget) {
        m_widget = new CLedra60ListWidget(m_model, parent);
        m_widget->onDoubleClick = [this] { fireDoubleClick(); };
        m_widget->onClick = [this] { fireClick(); };
        // Destroying the window deletes every entry and record.
        QObject::connect(m_widget.data(), &QObject::destroyed, [model = &m_model] { model->clear(); });
    } else {
        m_widget->setParent(parent);
    }
    return m_widget.data();
}

void CLedra60ListCtrl::fireDoubleClick()
{
    const std::int32_t index = m_model.selected();
    const Msg60* record = m_model.record(index);
    if (!record)
        return;
    // A sink may delete entries during the call: the values are taken first.
    m_events.fire(DLedra60ListEvents::OwnerLButtonDblClick, static_cast<std::int32_t>(index), record->MarkLine(),
                  record->MarkChar(), record->SourceH(), record->SourceL());
}

void CLedra60ListCtrl::fireClick()
{
    const std::int32_t index = m_model.selected();
    const Msg60* record = m_model.record(index);
    if (!record)
        return;
    // A sink may delete entries during the call: the values are taken first.
    const std::string text = record->text();
    m_events.fire(DLedra60ListEvents::OwnerLButtonClick, static_cast<std::int32_t>(index), record->MarkLine(),
                  record->MarkChar(), record->SourceH(), record->SourceL(), text);
}

void CLedra60ListCtrl::changed(bool scrollToSelection)
{
    if (m_widget)
        m_widget->refresh(scrollToSelection);
}

} // namespace mox::msglog
