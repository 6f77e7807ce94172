#pragma once
// The checker's dialogs, built from the templates in its own resources. List
// boxes with owner-drawn entries become owner-draw list boxes; the others
// draw their texts at tab stops (mox::ui::setListTabStops).

#include <cstdint>
#include <memory>

class QWidget;

namespace mox::ui {
class TemplateDialog;
}

std::unique_ptr<mox::ui::TemplateDialog> BuildCheckerDialog(std::uint16_t id, QWidget* parent);
